#!/usr/bin/env bash
# Whole frames of the render benchmark scene at 1280x720 through orb-capture --stats: median
# frame time and the per-pass table (draw calls, instances, triangles, GPU time); then the CPU
# side of a frame with Mesa's no-op driver, which makes every GL call but rasterises nothing.
set -euo pipefail
cmake --build "$ORB_BENCH_BUILD" --target orb-capture >/dev/null
capture=("$ORB_BENCH_BUILD/bin/orb-capture" --scene scenes/bench/render_bench.xml --size 1280x720 --frames 41 --stats)
json="$("${capture[@]}" --out "$ORB_BENCH_BUILD/render_bench.png" | grep '^{')"
echo "$json"
python3 bench/capture_stats.py render "$json"
noop="$(GALLIUM_NOOP=1 "${capture[@]}" | grep '^{')"
python3 bench/capture_stats.py --cpu-only render "$noop"
