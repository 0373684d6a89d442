# Sourced by ./play when no display is available: plays a short scripted session of the real
# game on a virtual display with xdotool (the start screen, the controls legend, the options
# screen changed by keys, the game, the pause screen), saves a screenshot of each screen under
# screenshots/ and ends on the lost screen by play (a fixed seed, and the player standing where the ghosts'
# patrols meet), then through its Exit button.
# Expects DISPLAY set, build/bin/orb built, and the helpers of scripts/orb-x11.sh.

play_session() {
    local root="$1" W=1280 H=720 work stamp shots pid window
    work="$(mktemp -d)"
    stamp="$(date +%Y%m%d-%H%M%S)"
    shots="$root/screenshots/$stamp"
    mkdir -p "$shots"
    # The virtual display has no GPU behind it: the settings a player on a slow machine would
    # pick (the 3D picture at half the window's width and height, a 1024-texel shadow map) keep
    # the game near real time at the full window size.
    local quality=(render_scale=0.5 shadow_map_resolution=1024)
    orb_sandbox "$work/sandbox" "$W" "$H" scenes/start_scene.xml "${quality[@]}"
    # A fixed seed: the ghosts make the same choices every run. The player's folder is the
    # session's own: the options it saves stay out of the user's, and theirs do not change it.
    (cd "$work/sandbox" && XDG_CONFIG_HOME="$work/config" ORB_SEED=1 ORB_FRAME_STATS="$work/frames.txt" \
        exec "$root/build/bin/orb" </dev/null) &
    pid=$!
    window="$(orb_window "$pid")" || { echo "play: the game window did not appear" >&2; return 1; }
    xdotool windowfocus --sync "$window"

    px() { echo $(($1 * W / 100)) $(($2 * H / 100)); }
    shot() { orb_shot "$window" "$shots/$1.png" && echo "screenshot: $shots/$1.png"; }
    # Waits (up to $3 seconds) until the mean colour of a region satisfies an awk condition. The
    # frames it polls are uncompressed (PPM): encoding and decoding a PNG twice a second took a
    # quarter of one of the two cores from the game being measured.
    until_region() {
        local region="$1" condition="$2" limit="${3:-60}"
        for _ in $(seq 1 $((limit * 2))); do
            orb_shot "$window" "$work/now.ppm"
            orb_region "$work/now.ppm" $region | awk "{ r=\$1; g=\$2; b=\$3; exit !($condition) }" && return 0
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
    local playX playY controlsX controlsY optionsX optionsY exitX exitY
    read -r playX playY <<<"$(px 50 42)"
    read -r controlsX controlsY <<<"$(px 50 55)"
    read -r optionsX optionsY <<<"$(px 50 67)"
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

    echo "play: options"
    orb_click "$window" "$optionsX" "$optionsY"
    sleep 1.5
    # By keys: down to MOUSE SENSITIVITY, one step up, then Escape saves and goes back.
    xdotool key Down Down Down
    sleep 0.3
    xdotool key Right
    sleep 1
    shot 03-options
    xdotool key Escape
    sleep 1
    local saved="$work/config/orb-maze/settings.ini"
    if grep -q '^mouse_sensitivity = 1.10' "$saved" 2>/dev/null; then
        echo "play: options saved: $(grep '^mouse_sensitivity' "$saved")"
    else
        echo "play: the options were not saved to $saved" >&2
        return 1
    fi

    echo "play: game"
    # Game time runs slower than the clock when frames take longer than four fixed steps (a
    # software rasteriser): the countdown's three seconds of game time, timed on the clock, give
    # the ratio, and every walk below is timed with it.
    countdown_on() {
        local x y
        read -r x y <<<"$(px 42 28)"
        until_region "$x $y $((W / 6)) $((H / 20))" "r > g + 0.15" "${1:-1}"
    }
    # The round is on: "START IN" has gone and the crosshair shows (up to $1 seconds).
    round_started() {
        local limit=$((SECONDS + ${1:-60}))
        while [ "$SECONDS" -lt "$limit" ]; do
            ! countdown_on 1 && round_on 1 && return 0
            sleep 0.3
        done
        return 1
    }
    orb_click "$window" "$playX" "$playY"
    countdown_on 120 || { echo "play: the game did not start" >&2; return 1; }
    local countdownStart=$SECONDS
    shot 04-countdown
    round_started 90
    local gameRate
    gameRate="$(awk -v s=$((SECONDS - countdownStart)) 'BEGIN { r = s > 0 ? 3 / s : 1; print (r > 1 ? 1 : r) }')"
    # Seconds on the clock for t seconds of game time.
    clock() { awk -v t="$1" -v r="$gameRate" 'BEGIN { printf "%.2f", t / r }'; }
    echo "play: game time runs at $gameRate of the clock"

    # Lives left: the red circles at the top left.
    lives() {
        local n=0 k x y
        orb_shot "$window" "$work/now.ppm"
        for k in 0 1 2 3; do
            x=$(((50 + 43 * k) * H / 1000 - 2))
            y=$((55 * H / 1000 - 2))
            orb_region "$work/now.ppm" "$x" "$y" 4 4 | awk '{ exit !($1 > 0.6 && $2 < 0.4) }' && n=$((n + 1))
        done
        echo "$n"
    }
    # Two units backwards from the start point, onto waypoint 9 where the corridors of the
    # ghosts' patrols meet (anything from one to three units does): the ghosts that reach the
    # corridor see the player down it and come straight at it.
    into_the_ghosts_way() {
        xdotool keydown s
        sleep "$(clock 0.26)"
        xdotool keyup s
    }

    # Back onto the crossing, shooting on the way; the mouse stays still, so the view keeps
    # facing the ghost house.
    xdotool keydown s
    xdotool click 1
    sleep "$(clock 0.26)"
    xdotool keyup s
    xdotool click 1
    sleep 0.5
    shot 05-playing
    xdotool key Escape
    sleep 1.5
    shot 06-paused
    xdotool key Escape
    sleep 0.5
    xdotool key v
    xdotool keydown v
    sleep 1.5
    shot 07-rear-view
    xdotool keyup v

    echo "play: standing in the ghosts' way until they have taken every life"
    local left=4 now deadline=$((SECONDS + 300))
    while [ "$SECONDS" -lt "$deadline" ] && ! lost_screen 1; do
        now="$(lives)"
        if [ "$now" -lt "$left" ] && [ "$now" -gt 0 ]; then
            echo "play: a ghost caught the player ($now lives left)"
            left=$now
            # Back at the start after the countdown: onto the crossing again.
            sleep "$(clock 2)"
            round_started 60 && into_the_ghosts_way
        fi
        sleep 1
    done
    local ended=1
    if lost_screen 10; then
        sleep 2
        shot 08-lost
        read -r exitX exitY <<<"$(px 50 69)"
        xdotool mousemove --window "$window" "$exitX" "$exitY"
        sleep 0.5
        xdotool click 1
    else
        ended=0
        echo "play: the ghosts did not catch the player in time; closing the window instead"
        "$root/build/bin/orb-wm-close" "$pid" || kill "$pid"
    fi
    local status=0
    wait "$pid" || status=$?
    if [ -f "$work/frames.txt" ]; then
        echo "play: $(grep -E 'frames|median_fps' "$work/frames.txt" | tr '\n' ' ')at ${W}x${H} (${quality[*]})"
    fi
    rm -rf "$work"
    if [ "$ended" -eq 0 ]; then
        echo "play: failed: no end screen came within the session's limit (the game was closed)" >&2
        return 1
    fi
    return "$status"
}
