#!/usr/bin/env bash
# UI benchmarks: a frame of 5,000 rectangles and 200 texts on one z-index (layout, submission,
# upload and draw calls), and re-laying out 200 texts after a resize. Needs a GL context.
set -euo pipefail
cmake --build "$ORB_BENCH_BUILD" --target orb-bench-ui >/dev/null
"$ORB_BENCH_BUILD/bin/orb-bench-ui" --benchmark_repetitions=9 --benchmark_report_aggregates_only=true \
    --benchmark_min_time=0.2
