#!/usr/bin/env bash
# A whole game session, scripted through orb-capture's input file: the start screen, PLAY, the
# maze until the ghosts have taken every life, the lost screen, and out through its EXIT button.
# Checks the scenes come in that order and that EXIT ends the program normally, long before the
# frame limit. Usage: session.sh <orb-capture> [runner...]
# (runner: what starts a program built for another system, e.g. scripts/wine-run)
set -euo pipefail
capture=("${@:2}" "$1")
work="$(mktemp -d)"
source "$(dirname "${BASH_SOURCE[0]}")/../support/hold_display.sh"
trap 'release_display; rm -rf "$work"' EXIT
hold_display

W=480 H=270 frames=3000 dt=0.033333
# PLAY (50vw, 42vh) once; then, as tools/soak/make-input plays, W held from the start towards the
# ghost house door, where the ghosts catch the player, every 7.5 s. A click every half second at
# EXIT's place on the lost screen (50vw, 69vh): in the maze it fires, on the lost screen it exits.
awk -v w=$W -v h=$H 'BEGIN {
    printf "0.5 move %d %d\n1.0 button click left\n", w * 0.5, h * 0.42;
    printf "1.5 move %d %d\n", w * 0.5, h * 0.69;
    for (c = 5.0; c < 95; c += 7.5)
        printf "%.2f key down W\n%.2f key up W\n", c, c + 1.45;
    for (t = 2.0; t < 95; t += 0.5)
        printf "%.2f button click left\n", t;
}' | sort -s -n -k1,1 >"$work/session.txt"

status=0
"${capture[@]}" --scene scenes/start_scene.xml --size ${W}x${H} --frames $frames --dt $dt --seed 1 \
    --draw-every 10 --report-memory 100000 --input "$work/session.txt" >"$work/log.txt" 2>&1 </dev/null ||
    status=$?
fail() {
    echo "FAIL: $*"
    echo "--- log"
    cat "$work/log.txt"
    exit 1
}
[ "$status" -eq 0 ] || fail "orb-capture ended with status $status"
scenes="$(sed -n 's/^scene frame=[0-9]* \([^[:space:]]*\).*/\1/p' "$work/log.txt" | tr '\n' ' ')"
[ "$scenes" = "assets/game/scenes/start_scene.xml assets/game/scenes/game_scene.xml assets/game/scenes/lost_scene.xml " ] ||
    fail "scenes in order: '$scenes', expected the start, game and lost scenes"
last="$(sed -n 's/^memory frame=\([0-9]*\).*/\1/p' "$work/log.txt" | tail -n 1)"
[ -n "$last" ] && [ "$last" -lt "$frames" ] || fail "EXIT did not end the run (last frame $last of $frames)"
tail -n 1 "$work/log.txt" | grep -q '\[info\]: Shutting Down!' || fail "the last line is not Shutting Down!"
echo "ok   start screen, PLAY, the maze until every life is lost, the lost screen and EXIT (frame $last of $frames)"
