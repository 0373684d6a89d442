# Sourced by the run scripts and the end-to-end test: driving the real game window under X with
# xdotool and reading screenshots with ImageMagick.

# orb_sandbox DIR WIDTH HEIGHT START_SCENE [KEY=VALUE ...]: a working directory for build/bin/orb
# whose assets/ links to the repository's assets and has its own settings.ini (window size, start
# scene, and the value of each KEY already in the repository's settings.ini).
orb_sandbox() {
    local dir="$1" width="$2" height="$3" scene="$4" root pair
    shift 4
    root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
    mkdir -p "$dir/assets"
    ln -sfn "$root/assets/engine" "$dir/assets/engine"
    ln -sfn "$root/assets/game" "$dir/assets/game"
    local edits=(-e "s/^width *=.*/width = $width/" -e "s/^height *=.*/height = $height/"
        -e "s#^startScene *=.*#startScene = $scene#")
    for pair in "$@"; do
        edits+=(-e "s#^${pair%%=*} *=.*#${pair%%=*} = ${pair#*=}#")
    done
    sed "${edits[@]}" "$root/assets/settings.ini" >"$dir/assets/settings.ini"
}

# orb_window PID: waits (up to 60 s) for the process's window and prints its id.
orb_window() {
    local pid="$1" id=""
    for _ in $(seq 1 600); do
        # Only the visible one: the library also makes an unmapped helper window.
        id="$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n1)"
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

# orb_click WINDOW X Y [BUTTON]: moves the pointer to window pixels (X, Y) and clicks.
orb_click() {
    xdotool mousemove --window "$1" "$2" "$3"
    sleep 0.3
    xdotool click "${4:-1}"
}

# orb_shot WINDOW FILE: the window's content as a PNG.
orb_shot() {
    import -window "$1" "$2"
}

# orb_region FILE X Y W H: mean red, green and blue (0..1) of a rectangle of the image.
orb_region() {
    convert "$1" -crop "${4}x${5}+${2}+${3}" +repage -format "%[fx:mean.r] %[fx:mean.g] %[fx:mean.b]" info:
}

# orb_difference A B: mean absolute difference of two images of the same size (0..1).
orb_difference() {
    # compare exits with 1 when the images differ, which is the point here.
    { compare -metric MAE "$1" "$2" null: 2>&1 || true; } | sed -E 's/.*\(([0-9.e-]+)\).*/\1/'
}
