#!/usr/bin/env bash
# Animation update with bone matrices, and the import time of the game's model.
set -euo pipefail
cmake --build "$ORB_BENCH_BUILD" --target orb-bench-animation >/dev/null
"$ORB_BENCH_BUILD/bin/orb-bench-animation" --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
