# Sourced by the run scripts: configures (release with debug info) and builds into build/.
# ORB_UNITY_BUILD=ON compiles the sources in unity batches: a build from scratch takes half the
# time (CI sets it), an incremental one recompiles a whole batch for one file.
build_orb() {
    local root="$1"
    shift
    cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_UNITY_BUILD="${ORB_UNITY_BUILD:-OFF}" >/dev/null
    cmake --build "$root/build" "$@"
}
