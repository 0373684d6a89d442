#!/usr/bin/env bash
# The Windows check must fail on a POSIX-only header and on a POSIX-only call, printing each
# failing file with the compiler's error, and pass on a source that has neither.
set -euo pipefail
check="$1"
tree="$(mktemp -d)"
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/engine/core" "$tree/build"
echo '[]' > "$tree/build/compile_commands.json"
printf '#include <cstdlib>\nconst char* home() { return std::getenv("HOME"); }\n' > "$tree/engine/core/Fine.cpp"
set +e
"$check" --root "$tree" "$tree/build" > "$tree/out.txt"
status=$?
set -e
if [ "$status" -eq 77 ]; then
    echo "skipped: no MinGW-w64 cross compiler"; exit 77
fi
[ "$status" -eq 0 ] || { echo "a portable source failed:"; cat "$tree/out.txt"; exit 1; }

printf '#include <unistd.h>\nint id() { return getpid(); }\n' > "$tree/engine/core/Pid.cpp"
printf '#include <cstdlib>\nvoid set() { setenv("A", "1", 1); }\n' > "$tree/engine/core/Env.cpp"
if "$check" --root "$tree" "$tree/build" > "$tree/out.txt"; then
    echo "POSIX-only sources passed:"; cat "$tree/out.txt"; exit 1
fi
out="$(cat "$tree/out.txt")"
grep -q "^FAIL engine/core/Pid.cpp" <<<"$out" && grep -q "<unistd.h> is POSIX" <<<"$out" \
    || { echo "the POSIX header was not named:"; echo "$out"; exit 1; }
grep -q "^FAIL engine/core/Env.cpp" <<<"$out" && grep -q "setenv.* was not declared" <<<"$out" \
    || { echo "the POSIX call was not named:"; echo "$out"; exit 1; }
grep -q "^FAIL engine/core/Fine.cpp" <<<"$out" && { echo "the portable source failed:"; echo "$out"; exit 1; }
echo "the Windows check names the POSIX-only header and call"
