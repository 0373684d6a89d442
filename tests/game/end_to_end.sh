#!/usr/bin/env bash
# End to end: the real orb executable in a window under X, driven with xdotool (pointer moves,
# clicks, key presses) and read back through screenshots. Usage: end_to_end.sh <bin dir>
set -euo pipefail
bin="$(cd "$1" && pwd)"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$root/scripts/orb-x11.sh"
work="$(mktemp -d)"
pid=""
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
W=480 H=270

fail() {
    echo "FAIL: $*"
    [ -f "$work/now.png" ] && cp "$work/now.png" "${TMPDIR:-/tmp}/orb-end-to-end-failure.png" && echo "last screenshot: ${TMPDIR:-/tmp}/orb-end-to-end-failure.png"
    echo "--- log"
    cat "$work/log.txt" || true
    exit 1
}

# at X% Y% -> window pixels
px() { echo $(($1 * W / 100)) $(($2 * H / 100)); }

start_orb() {
    orb_sandbox "$work/sandbox" "$W" "$H" "$1"
    # The player's folder is the test's own (nothing the user saved changes the run).
    (cd "$work/sandbox" && XDG_CONFIG_HOME="$work/config" exec "$bin/orb" >"$work/log.txt" 2>&1 </dev/null) &
    pid=$!
    window="$(orb_window "$pid")" || fail "no window"
    # Keys go to the focused window; after earlier windows closed, the focus may be nowhere.
    xdotool windowfocus --sync "$window"
}

# Waits until a region's mean colour satisfies an awk condition on r, g, b (up to $4 seconds).
wait_for() {
    local region="$1" condition="$2" what="$3" limit="${4:-60}"
    for _ in $(seq 1 $((limit * 2))); do
        orb_shot "$window" "$work/now.png"
        if orb_region "$work/now.png" $region | awk "{ r=\$1; g=\$2; b=\$3; exit !($condition) }"; then
            return 0
        fi
        sleep 0.5
    done
    fail "$what"
}

echo "== start screen"
start_orb scenes/start_scene.xml
# The PLAY button's label (centre of the screen, 42% down): black text on white when idle.
read -r playX playY <<<"$(px 50 42)"
wait_for "$((playX - 20)) $((playY - 4)) 40 8" "r > 0.5 && g > 0.5" "the start screen did not appear"
orb_shot "$window" "$work/idle.png"
# Away first: a pointer already resting on the button (from an earlier run) moves nowhere.
xdotool mousemove --window "$window" 2 2
sleep 0.3
xdotool mousemove --window "$window" "$playX" "$playY"
wait_for "$((playX - 20)) $((playY - 4)) 40 8" "r > g + 0.08" "hovering PLAY does not turn its label red"
echo "ok   hover highlights the button"

read -r controlsX controlsY <<<"$(px 50 55)"
orb_click "$window" "$controlsX" "$controlsY"
# The overlay is a translucent white panel over the whole middle of the screen.
read -r sideX sideY <<<"$(px 20 30)"
wait_for "$sideX $sideY 10 10" "r > 0.75 && g > 0.75 && b > 0.75" "Controls does not open the overlay"
orb_click "$window" 5 5
wait_for "$sideX $sideY 10 10" "!(r > 0.75 && g > 0.75 && b > 0.75)" "a click does not close the overlay"
echo "ok   Controls opens the overlay and a click closes it"

orb_click "$window" "$playX" "$playY"
# The countdown: "START IN" in red above the middle.
read -r startX startY <<<"$(px 42 28)"
wait_for "$startX $startY $((W / 6)) $((H / 20))" "r > g + 0.15" "Play does not reach the countdown" 120
echo "ok   Play reaches the game and its countdown"

# After the countdown the crosshair shows; walk and compare the views.
wait_for "$((W / 2 - 3)) $((H / 2 - 3)) 6 6" "r < 0.45 && g < 0.45" "the round does not start" 120
orb_shot "$window" "$work/before.png"
# Backwards, away from the ghost house: a ghost that touches the player restarts the countdown,
# during which it cannot shoot.
xdotool keydown s
sleep 3
xdotool keyup s
sleep 1
orb_shot "$window" "$work/after.png"
difference="$(orb_difference "$work/before.png" "$work/after.png")"
awk "BEGIN { exit !($difference > 0.02) }" || fail "walking does not change the view ($difference)"
echo "ok   walking changes the view ($difference)"

# The ammunition bar (bottom left, 2..17% of the width): full blue before a shot, shorter by
# a sixth (2.5% of the width) after it. A ghost touching the player restarts the countdown, in
# which nothing fires, so a few attempts are allowed.
read -r barX barY <<<"$(px 16 90)"
fired=0
for attempt in 1 2 3 4; do
    wait_for "$((W / 2 - 3)) $((H / 2 - 3)) 6 6" "r < 0.45 && g < 0.45" "the round does not go on" 120
    wait_for "$barX $barY 4 3" "b > 0.7 && r < 0.4" "the ammunition bar is not full"
    # A motion first: the grab of the disabled cursor takes effect with it.
    xdotool mousemove --window "$window" $((W / 2 + 30)) $((H / 2))
    sleep 0.3
    xdotool click 1
    # The bar's blue end gives way to its grey track; refills come every 5 seconds.
    for _ in 1 2 3 4 5 6; do
        sleep 0.2
        orb_shot "$window" "$work/now.png"
        if orb_region "$work/now.png" "$barX" "$barY" 4 3 | awk '{ exit !($3 < 0.85 && $1 > 0.4) }'; then
            fired=1
            break 2
        fi
    done
    echo "     (attempt $attempt: no shot, the round may have restarted)"
done
[ "$fired" -eq 1 ] || fail "a click does not use a projectile"
echo "ok   a click fires a projectile (the bar shrinks)"

# Escape pauses: "PAUSED" in the title's yellow on a navy panel, over a world that stands still
# (ghosts, shots, animations); Escape again continues the round.
read -r pausedX pausedY <<<"$(px 44 27)"
paused_title="r > b + 0.1 && g > b + 0.05"
xdotool key Escape
wait_for "$pausedX $pausedY $((W * 12 / 100)) $((H * 4 / 100))" "$paused_title" "Escape does not pause" 30
orb_shot "$window" "$work/paused-1.png"
sleep 2
orb_shot "$window" "$work/paused-2.png"
difference="$(orb_difference "$work/paused-1.png" "$work/paused-2.png")"
awk "BEGIN { exit !($difference < 0.001) }" || fail "the world moves while paused ($difference)"
echo "ok   Escape pauses and the world stands still ($difference)"
xdotool key Escape
wait_for "$pausedX $pausedY $((W * 12 / 100)) $((H * 4 / 100))" "!($paused_title)" "Escape does not resume" 30
orb_shot "$window" "$work/resumed-1.png"
# Frames come slowly while other tests share the processors: look for movement for up to 12 s.
# The player takes a step sideways each time, so the view moves even when every ghost has left
# it. Another test's window may take the keyboard focus meanwhile, which pauses the game as it
# should: it is resumed again and the wait goes on.
for _ in 1 2 3 4 5 6; do
    xdotool keydown a
    sleep 0.3
    xdotool keyup a
    sleep 1.7
    orb_shot "$window" "$work/resumed-2.png"
    if orb_region "$work/resumed-2.png" $pausedX $pausedY $((W * 12 / 100)) $((H * 4 / 100)) |
        awk "{ r=\$1; g=\$2; b=\$3; exit !($paused_title) }"; then
        echo "     (paused again by a change of focus; resuming)"
        xdotool windowfocus --sync "$window" 2>/dev/null || true
        xdotool key Escape
        sleep 1
        orb_shot "$window" "$work/resumed-1.png"
        continue
    fi
    difference="$(orb_difference "$work/resumed-1.png" "$work/resumed-2.png")"
    awk "BEGIN { exit !($difference > 0.001) }" && break
done
awk "BEGIN { exit !($difference > 0.001) }" || fail "the game does not go on after the pause ($difference)"
echo "ok   Escape resumes the game ($difference)"

kill "$pid"
wait "$pid" 2>/dev/null || true
pid=""

echo "== end screen"
start_orb scenes/lost_scene.xml
read -r exitX exitY <<<"$(px 50 69)"
wait_for "$((exitX - 20)) $((exitY - 4)) 40 8" "r > 0.5 && g > 0.5" "the lost screen did not appear"
orb_click "$window" "$exitX" "$exitY"
status=0
for _ in $(seq 1 200); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "Exit does not end the program"
wait "$pid" || status=$?
pid=""
[ "$status" -eq 0 ] || fail "exit status $status"
tail -n 1 "$work/log.txt" | grep -q '\[info\]: Shutting Down!' || fail "the last line is not Shutting Down!"
head -n 1 "$work/log.txt" | grep -q '\[info\]: Starting Application' || fail "the first line is not Starting Application"
echo "ok   Exit on the end screen ends the program with status 0 after Shutting Down!"
