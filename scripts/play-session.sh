# Sourced by ./play when no display is available: plays a short scripted session of the real
# game on a virtual display with xdotool, saves a screenshot of each screen under screenshots/
# and ends through the Exit button of the end screen.
# Expects DISPLAY set, build/bin/orb built, and the helpers of scripts/orb-x11.sh.

play_session() {
    local root="$1" W=640 H=360 work stamp shots pid window
    work="$(mktemp -d)"
    stamp="$(date +%Y%m%d-%H%M%S)"
    shots="$root/screenshots/$stamp"
    mkdir -p "$shots"
    orb_sandbox "$work/sandbox" "$W" "$H" scenes/start_scene.xml
    (cd "$work/sandbox" && ORB_FRAME_STATS="$work/frames.txt" exec "$root/build/bin/orb" </dev/null) &
    pid=$!
    window="$(orb_window "$pid")" || { echo "play: the game window did not appear" >&2; return 1; }
    xdotool windowfocus --sync "$window"

    px() { echo $(($1 * W / 100)) $(($2 * H / 100)); }
    shot() { orb_shot "$window" "$shots/$1.png" && echo "screenshot: $shots/$1.png"; }
    # Waits (up to $3 seconds) until the mean colour of a region satisfies an awk condition.
    until_region() {
        local region="$1" condition="$2" limit="${3:-60}"
        for _ in $(seq 1 $((limit * 2))); do
            orb_shot "$window" "$work/now.png"
            orb_region "$work/now.png" $region | awk "{ r=\$1; g=\$2; b=\$3; exit !($condition) }" && return 0
            sleep 0.5
        done
        return 1
    }
    round_on() { until_region "$((W / 2 - 3)) $((H / 2 - 3)) 6 6" "r < 0.45 && g < 0.45" "${1:-90}"; }
    lost_screen() {
        local x y
        read -r x y <<<"$(px 40 15)"
        until_region "$x $y $((W / 5)) $((H / 12))" "r > g + 0.15 && r > b + 0.1" "${1:-1}"
    }

    echo "play: start screen"
    local playX playY controlsX controlsY exitX exitY
    read -r playX playY <<<"$(px 50 47)"
    read -r controlsX controlsY <<<"$(px 50 61)"
    until_region "$((playX - 20)) $((playY - 4)) 40 8" "r > 0.5 && g > 0.5" 60
    xdotool mousemove --window "$window" 2 2
    sleep 0.3
    xdotool mousemove --window "$window" "$playX" "$playY"
    sleep 1.5
    shot 01-start
    orb_click "$window" "$controlsX" "$controlsY"
    sleep 2
    shot 02-controls
    orb_click "$window" 5 5
    sleep 1

    echo "play: game"
    orb_click "$window" "$playX" "$playY"
    sleep 6
    shot 03-countdown
    round_on
    # Back into the corridor behind the start and sideways along its coins, shooting. The mouse
    # stays still, so the view keeps facing the ghost house.
    xdotool keydown s
    sleep 2.5
    xdotool keyup s
    xdotool keydown d
    for _ in 1 2 3; do
        xdotool click 1
        sleep 1.2
    done
    xdotool keyup d
    sleep 0.5
    shot 04-playing
    xdotool key v
    xdotool keydown v
    sleep 1.5
    shot 05-rear-view
    xdotool keyup v

    echo "play: waiting in the ghosts' way until they have taken every life"
    # Short steps towards the ghost house until its pink front fills the view above the
    # crosshair: there the player stands on the corridor the ghosts patrol, and they chase it.
    # After each touch the player starts again at the plaza, after the countdown.
    door_close() { until_region "$((W / 2 - 20)) $((H * 30 / 100)) 40 6" "r > g + 0.1 && b > g + 0.1" 1; }
    local deadline=$((SECONDS + 120))
    while [ "$SECONDS" -lt "$deadline" ] && ! lost_screen 1; do
        round_on 30 || continue
        for _ in $(seq 1 40); do
            door_close && break
            xdotool keydown w
            sleep 0.3
            xdotool keyup w
        done
        sleep 3
    done
    if lost_screen 5; then
        sleep 2
        shot 06-lost
        read -r exitX exitY <<<"$(px 50 69)"
        xdotool mousemove --window "$window" "$exitX" "$exitY"
        sleep 0.5
        xdotool click 1
    else
        echo "play: the ghosts did not catch the player in time; closing the window instead"
        "$root/build/bin/orb-wm-close" "$pid" || kill "$pid"
    fi
    local status=0
    wait "$pid" || status=$?
    if [ -f "$work/frames.txt" ]; then
        echo "play: $(grep -E 'frames|median_fps' "$work/frames.txt" | tr '\n' ' ')"
    fi
    rm -rf "$work"
    return "$status"
}
