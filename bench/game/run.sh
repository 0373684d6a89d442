#!/usr/bin/env bash
# Frames of the game scene mid-play at 1280x720 through orb-capture --stats with scripted input:
# after the countdown the player walks, turns and shoots while the ghosts leave their house (one
# every three seconds). Frames from 7 s of game time on are measured (30 frames a second of game
# time, so the run stays short on a software rasteriser), then the CPU side of those frames.
set -euo pipefail
cmake --build "$ORB_BENCH_BUILD" --target orb-capture >/dev/null
input="$(mktemp)"
trap 'rm -f "$input"' EXIT
{
    echo "3.1 key down W"
    for i in $(seq 0 15); do
        t=$(python3 -c "print(f'{3.2 + $i * 0.5:.1f}')")
        echo "$t button click left"
        echo "$t move $((640 + (i % 4 - 1) * 40)) 360"
    done
    echo "6.0 key up W"
    echo "6.0 key down A"
    echo "8.0 key up A"
    echo "8.0 key down S"
} >"$input"
capture=("$ORB_BENCH_BUILD/bin/orb-capture" --scene scenes/game_scene.xml --size 1280x720 --dt 0.033333
    --frames 330 --stats --stats-from 210 --seed 1 --input "$input")
json="$("${capture[@]}" --out "$ORB_BENCH_BUILD/game_bench.png" | grep '^{')"
echo "$json"
python3 bench/capture_stats.py game "$json"
# The CPU side of the same frames: Mesa's no-op driver makes every GL call, rasterises nothing.
noop="$(GALLIUM_NOOP=1 "${capture[@]}" | grep '^{')"
python3 bench/capture_stats.py --cpu-only game "$noop"
