# shellcheck shell=bash
# Helpers for running the program on a private X display with a window manager, for scripts/run and
# scripts/leakcheck; sourced, never run. The end-to-end tests have their own, in Python.

# Every wait ends as soon as its condition holds; the bound only stops a run that is broken, so it is set far
# above what a machine with every core busy needs.
E2E_TIMEOUT=${E2E_TIMEOUT:-30}

XVFB_PID=""
WM_PID=""
E2E_DISPLAY_FILE=""

log() { printf '%s\n' "$*" >&2; }

# Repeats a command every 0.1 s until it succeeds or $1 seconds have passed.
wait_until() {
    local seconds=$1
    shift
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
}

# Starts Xvfb on a free display it picks itself and exports DISPLAY.
start_xvfb() {
    local workdir=$1 size=${2:-1280x1024x24}
    E2E_DISPLAY_FILE="$workdir/display"
    : >"$E2E_DISPLAY_FILE"
    Xvfb -displayfd 3 -screen 0 "$size" -nolisten tcp 3>"$E2E_DISPLAY_FILE" \
        </dev/null >"$workdir/xvfb.log" 2>&1 &
    XVFB_PID=$!
    if ! wait_until "$E2E_TIMEOUT" grep -q '[0-9]' "$E2E_DISPLAY_FILE"; then
        log "Xvfb did not start; its log:"
        cat "$workdir/xvfb.log" >&2
        return 1
    fi
    DISPLAY=":$(tr -dc 0-9 <"$E2E_DISPLAY_FILE")"
    export DISPLAY
    # The program must not pick up a platform meant for the unit tests.
    export QT_QPA_PLATFORM=xcb
    unset WAYLAND_DISPLAY
}

ob_ready() { xprop -root _OB_THEME 2>/dev/null | grep -q '='; }

# Openbox honours maximise and stay-on-top; it is ready once it has set its theme: on its first start a window
# mapped earlier can stay unmapped.
start_openbox() {
    local workdir=$1
    openbox --sm-disable </dev/null >"$workdir/openbox.log" 2>&1 &
    WM_PID=$!
    if ! wait_until "$E2E_TIMEOUT" ob_ready; then
        log "openbox did not come up; its log:"
        cat "$workdir/openbox.log" >&2
        return 1
    fi
}

# Ends a process we started and reaps it, forcibly if it does not go within two seconds.
stop_pid() {
    local pid=$1
    [ -n "$pid" ] || return 0
    if kill -0 "$pid" 2>/dev/null; then
        kill "$pid" 2>/dev/null || true
        wait_until 2 eval "! kill -0 $pid 2>/dev/null" || kill -9 "$pid" 2>/dev/null || true
    fi
    wait "$pid" 2>/dev/null || true
}

stop_display() {
    stop_pid "$WM_PID"
    WM_PID=""
    stop_pid "$XVFB_PID"
    XVFB_PID=""
}

# Prints the id of the visible window whose title is exactly $1 (a hidden window is found without --onlyvisible).
visible_window() {
    xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1
}

# True once the window manager has framed the window $1: until then a request to it may be lost.
is_framed() { xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '='; }

# Waits for the window titled $1 to be visible and framed and prints its id.
wait_window() {
    local title=$1 deadline=$((SECONDS + E2E_TIMEOUT)) id
    while :; do
        id=$(visible_window "$title")
        if [ -n "$id" ] && is_framed "$id"; then
            printf '%s\n' "$id"
            return 0
        fi
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
}

window_gone() { [ -z "$(visible_window "$1")" ]; }

# True while a menu has dropped down from a menu bar: until it is mapped, a key meant for it reaches the window.
menu_shown() {
    local id
    for id in $(xwininfo -root -children 2>/dev/null | awk '/^ +0x/ {print $1}'); do
        xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' || continue
        xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -Eq '_NET_WM_WINDOW_TYPE_(DROPDOWN|POPUP)_MENU' &&
            return 0
    done
    return 1
}

window_is_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }

is_maximized() {
    local state
    state=$(xprop -id "$1" _NET_WM_STATE 2>/dev/null)
    [[ $state == *_NET_WM_STATE_MAXIMIZED_VERT* && $state == *_NET_WM_STATE_MAXIMIZED_HORZ* ]]
}

# ImageMagick's import: xwd shows some windows black.
screenshot() {
    import -window root "$1"
}
