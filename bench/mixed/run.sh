#!/usr/bin/env bash
# Whole frames of the mixed benchmark scene (pillars, spheres of many sizes, 24 point and 12 spot
# lights, animated characters; tools/scenes/make_mixed_bench.py) at 1280x720 through orb-capture
# --stats, with the per-pass table; then the CPU side of a frame with Mesa's no-op driver, which
# makes every GL call but rasterises nothing.
set -euo pipefail
cmake --build "$ORB_BENCH_BUILD" --target orb-capture >/dev/null
capture=("$ORB_BENCH_BUILD/bin/orb-capture" --scene scenes/bench/mixed_bench.xml --size 1280x720 --frames 41 --stats)
json="$("${capture[@]}" --out "$ORB_BENCH_BUILD/mixed_bench.png" | grep '^{')"
echo "$json"
python3 bench/capture_stats.py mixed "$json"
noop="$(GALLIUM_NOOP=1 "${capture[@]}" | grep '^{')"
python3 bench/capture_stats.py --cpu-only mixed "$noop"
