#!/usr/bin/env bash
# Scene benchmarks: transform hierarchy, component lookup, script updates.
set -euo pipefail
cmake --build "$ORB_BENCH_BUILD" --target orb-bench-scene >/dev/null
"$ORB_BENCH_BUILD/bin/orb-bench-scene" --benchmark_repetitions=9 --benchmark_report_aggregates_only=true \
    --benchmark_min_time=0.2
