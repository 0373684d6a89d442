# Sourced by the run scripts: configures (release with debug info) and builds into build/.
build_orb() {
    local root="$1"
    shift
    cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$root/build" "$@"
}
