#!/usr/bin/env bash
# Physics benchmark: median fixed step of the game-like world, engine layer against raw Bullet.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
cmake --build "$ORB_BENCH_BUILD" --target orb-bench-physics >/dev/null
"$ORB_BENCH_BUILD/bin/orb-bench-physics"
