# shellcheck shell=bash
# Helpers for driving the real program on a private X display.
# Sourced by run-e2e and scripts/run; bash only.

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

# Openbox honours maximise and draws the title bar the tests click; it is ready once it has set its theme.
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

# Prints the id of the visible window whose title is exactly $1.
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

window_is_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }

# True while the process $1 shows a menu popup (a drop-down from the menu bar or a context menu), which a key for
# one of its items needs to find open.
menu_shown() {
    local id type
    for id in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
        type=$(xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null)
        [[ $type == *_NET_WM_WINDOW_TYPE_DROPDOWN_MENU* || $type == *_NET_WM_WINDOW_TYPE_POPUP_MENU* ]] && return 0
    done
    return 1
}

window_gone() { [ -z "$(visible_window "$1")" ]; }

# Sets CLIENT_X CLIENT_Y CLIENT_W CLIENT_H (screen coordinates of the window proper),
# EXT_L EXT_R EXT_T EXT_B (the frame openbox puts around it) and FRAME_X FRAME_Y FRAME_W FRAME_H.
# xdotool getwindowgeometry counts the title bar twice under a reparenting window manager, so xwininfo it is.
read_geometry() {
    local id=$1 info extents
    info=$(xwininfo -id "$id") || return 1
    CLIENT_X=$(awk -F: '/Absolute upper-left X/ {print $2+0}' <<<"$info")
    CLIENT_Y=$(awk -F: '/Absolute upper-left Y/ {print $2+0}' <<<"$info")
    CLIENT_W=$(awk -F: '/^ *Width:/ {print $2+0}' <<<"$info")
    CLIENT_H=$(awk -F: '/^ *Height:/ {print $2+0}' <<<"$info")
    extents=$(xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ' ')
    [ -n "$extents" ] || extents=0,0,0,0
    IFS=, read -r EXT_L EXT_R EXT_T EXT_B <<<"$extents"
    FRAME_X=$((CLIENT_X - EXT_L))
    FRAME_Y=$((CLIENT_Y - EXT_T))
    FRAME_W=$((CLIENT_W + EXT_L + EXT_R))
    FRAME_H=$((CLIENT_H + EXT_T + EXT_B))
}

describe_geometry() {
    printf 'frame %dx%d at (%d,%d), client %dx%d at (%d,%d), frame extents l=%d r=%d t=%d b=%d' \
        "$FRAME_W" "$FRAME_H" "$FRAME_X" "$FRAME_Y" "$CLIENT_W" "$CLIENT_H" "$CLIENT_X" "$CLIENT_Y" \
        "$EXT_L" "$EXT_R" "$EXT_T" "$EXT_B"
}

is_maximized() {
    local state
    state=$(xprop -id "$1" _NET_WM_STATE 2>/dev/null)
    [[ $state == *_NET_WM_STATE_MAXIMIZED_VERT* && $state == *_NET_WM_STATE_MAXIMIZED_HORZ* ]]
}

is_restored() {
    local state
    state=$(xprop -id "$1" _NET_WM_STATE 2>/dev/null) || return 1
    [[ $state != *_NET_WM_STATE_MAXIMIZED_* ]]
}

# Sets WORK_X WORK_Y WORK_W WORK_H from the window manager's work area of the first desktop.
# shellcheck disable=SC2034  # read by the callers
read_workarea() {
    local area
    area=$(xprop -root _NET_WORKAREA | sed -n 's/.*= *//p' | tr -d ' ' | cut -d, -f1-4)
    IFS=, read -r WORK_X WORK_Y WORK_W WORK_H <<<"$area"
}

# Title bar button centres from the frame: openbox's theme puts 12-pixel buttons at the right,
# close outermost, 16 pixels apart, 4 pixels in from the frame (plus the border when there is one).
close_button_x() { echo $((FRAME_X + FRAME_W - 11)); }
maximize_button_x() { echo $((FRAME_X + FRAME_W - 27)); }
title_bar_y() { echo $((FRAME_Y + EXT_T / 2)); }

screenshot() {
    import -window root "$1"
}

# Prints "r g b" (0-255) for each x,y pair given, one line per pair, with one decode of the image.
pixels() {
    local image=$1 format="" point x y
    shift
    for point in "$@"; do
        x=${point%,*}
        y=${point#*,}
        format+="%[fx:round(255*p{$x,$y}.r)] %[fx:round(255*p{$x,$y}.g)] %[fx:round(255*p{$x,$y}.b)]\n"
    done
    convert "$image" -format "$format" info:
}

# Prints the pixels of one column (x=$2, rows $3 ... $3+$4-1) as "r g b" lines.
column_pixels() {
    convert "$1" -crop "1x$4+$2+$3" +repage -depth 8 txt:- |
        sed -n 's/^[0-9]*,[0-9]*: *(\([0-9]*\),\([0-9]*\),\([0-9]*\)).*/\1 \2 \3/p'
}

# Prints the pixels of one row (y=$2, columns $3 ... $3+$4-1) as "r g b" lines.
row_pixels() {
    convert "$1" -crop "$4x1+$3+$2" +repage -depth 8 txt:- |
        sed -n 's/^[0-9]*,[0-9]*: *(\([0-9]*\),\([0-9]*\),\([0-9]*\)).*/\1 \2 \3/p'
}

# True when two "r g b" triples differ by at most $3 in every channel.
same_colour() {
    local -a a b
    local tolerance=$3 i d
    read -r -a a <<<"$1"
    read -r -a b <<<"$2"
    ((${#a[@]} == 3 && ${#b[@]} == 3)) || return 1
    for i in 0 1 2; do
        d=$((a[i] - b[i]))
        ((d < 0)) && d=$((-d))
        ((d <= tolerance)) || return 1
    done
}

# Prints "object.property value" for each property of each object in the form definition $1
# (for a value running over several lines, its first line).
form_properties() {
    awk '$1 == "object" {sub(":", "", $2); stack[++depth] = $2; next}
         $1 == "end" {depth--; next}
         depth && $2 == "=" {name = $1; sub(/^[^=]*= */, ""); print stack[depth] "." name, $0}' "$1"
}

# Fills the global associative array FORM[object.property] from the form definition $1.
declare -A FORM=()
read_form() {
    local key value
    while read -r key value; do
        FORM[$key]=$value
    done < <(form_properties "$1")
}

# Of the "r g b" lines of column_pixels or row_pixels, prints the index of the first white one.
first_white() { awk '$0 == "255 255 255" {print NR - 1; exit}'; }

# Reads lines "base_r base_g base_b column row width height strength hot ring_r ring_g ring_b" and prints for
# each the "r g b" that a highlight ring of that size, strength, variant (hot 0 or 1) and colour makes of the
# base pixel at that column and row. Double precision stands in for the program's single precision, so allow
# one unit per channel.
ring_pixels() {
    awk '{
        split($1 " " $2 " " $3, b, " ")
        c = $4; r = $5; w = $6; h = $7; s = $8; hot = $9
        x = c * 2 / (w - 1) - 1; y = r * 2 / (h - 1) - 1; d = x * x + y * y
        if (d >= 1) { print b[1], b[2], b[3]; next }
        if (d < 0.5929) t = 0.16
        else {
            t = 1 - (sqrt(d) > 0.875 ? sqrt(d) - 0.875 : 0.875 - sqrt(d)) * 8
            if (hot) { t *= 2; if (t > 1) { b[1] = b[2] = b[3] = 255; t = 2 - t } }
        }
        a = t * s
        # printf rounds halves to even, as the program does.
        printf "%.0f %.0f %.0f\n", (1 - a) * b[1] + a * $10, (1 - a) * b[2] + a * $11, (1 - a) * b[3] + a * $12
    }'
}
