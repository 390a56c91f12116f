#!/bin/sh
# Runs the built program on an Xvfb of its own, with the built-in demo devices and a home of its
# own, and checks that its window carries an icon for the desktop (_NET_WM_ICON).
#   windowicon.sh <brisolva>
set -eu

program=$1
work=$(mktemp -d)
xvfb_pid=""
program_pid=""
cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

fail() {
    echo "FAIL: $*" >&2
    echo "--- program output:" >&2; cat "$work/output" >&2 2>/dev/null || true
    exit 1
}

# Waits up to $2 seconds for the command $1 to succeed.
wait_for() {
    tries=$(($2 * 10))
    while ! sh -c "$1" >/dev/null 2>&1; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.1
    done
}

mkdir -p "$work/home" "$work/config" "$work/runtime"
chmod 700 "$work/runtime"

Xvfb -displayfd 3 -nolisten tcp -screen 0 640x480x24 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
wait_for "test -s '$work/display'" 10 || fail "Xvfb did not start"
display=":$(cat "$work/display")"

cd "$work/home"
env -u WAYLAND_DISPLAY -u LD_LIBRARY_PATH DISPLAY="$display" QT_QPA_PLATFORM=xcb \
    HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" \
    "$program" >"$work/output" 2>&1 &
program_pid=$!

wait_for "xprop -display '$display' -name Brisolva WM_NAME" 20 || fail "no window named Brisolva"
icon=$(xprop -display "$display" -name Brisolva _NET_WM_ICON | head -c 200)
case $icon in
"_NET_WM_ICON(CARDINAL) = "*) ;;
*) fail "the window has no icon: $icon" ;;
esac

kill -TERM "$program_pid"
status=0
wait "$program_pid" || status=$?
program_pid=""
[ "$status" -eq 0 ] || fail "exit status $status after SIGTERM"
echo "PASS: the window carries an icon (${icon%%,*}, ...)"
