# Sourced by the test scripts that start programs on the X display. An X server started without
# -noreset (xvfb-run's default) resets when its last client leaves, and a program that connects
# at that moment fails to open the display: hold_display keeps one connection open (xprop waiting
# on the root window) until release_display, retrying while the server resets. Without DISPLAY
# (Wine's own display handling aside) it does nothing.
_display_holder=""

hold_display() {
    [ -n "${DISPLAY:-}" ] && command -v xprop >/dev/null || return 0
    local attempt
    for attempt in $(seq 50); do
        xprop -root -spy >/dev/null 2>&1 &
        _display_holder=$!
        sleep 0.1
        kill -0 "$_display_holder" 2>/dev/null && return 0
        _display_holder=""
    done
}

release_display() {
    [ -n "$_display_holder" ] && kill "$_display_holder" 2>/dev/null
    _display_holder=""
    return 0
}
