# Sourced by the run scripts: start_xvfb starts a virtual display on a free number when none is
# available and exports DISPLAY; stop_xvfb stops only a display that start_xvfb started.
XVFB_PID=""

start_xvfb() {
    local size="${1:-1280x720x24}"
    if [ -n "${DISPLAY:-}" ]; then
        return 0
    fi
    local fifo
    fifo="$(mktemp -u)"
    mkfifo "$fifo"
    # -noreset: by default the server resets when its last client leaves, and connections made
    # during the reset fail ("Failed to init GLFW" in a test that starts at that moment).
    Xvfb -displayfd 3 -screen 0 "$size" -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
    XVFB_PID=$!
    local number
    read -r -t 10 number <"$fifo" || true
    rm -f "$fifo"
    if [ -z "$number" ]; then
        echo "could not start Xvfb" >&2
        return 1
    fi
    export DISPLAY=":$number"
}

stop_xvfb() {
    if [ -n "$XVFB_PID" ]; then
        kill "$XVFB_PID" 2>/dev/null || true
        wait "$XVFB_PID" 2>/dev/null || true
        XVFB_PID=""
    fi
}
