#!/usr/bin/env bash
# Time of deriving the game sky's cube maps (each run in a fresh process, so nothing is cached).
set -euo pipefail
cmake --build "$ORB_BENCH_BUILD" --target orb-bench-environment >/dev/null
"$ORB_BENCH_BUILD/bin/orb-bench-environment" "${ORB_ENVIRONMENT_RUNS:-5}"
