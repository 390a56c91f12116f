#!/bin/sh
# Runs the built program on an Xvfb of its own, with the built-in demo devices and a home of its
# own, and checks that its window carries an icon for the desktop (_NET_WM_ICON).
#   windowicon.sh <brisolva>
set -eu

program=$1
. "$(dirname "$0")/../e2e/session.sh"

mkdir -p "$work/home" "$work/config" "$work/runtime"
chmod 700 "$work/runtime"

start_xvfb

cd "$work/home"
env -u WAYLAND_DISPLAY -u LD_LIBRARY_PATH DISPLAY="$display" QT_QPA_PLATFORM=xcb \
    HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" \
    setsid setpriv --pdeathsig KILL "$program" >"$work/output" 2>&1 </dev/null &
program_pid=$!

wait_for "xprop -display '$display' -name Brisolva WM_NAME" 20 || fail "no window named Brisolva"
# The icon is set while the display maps the window, a moment after its name.
wait_for "xprop -display '$display' -name Brisolva _NET_WM_ICON | grep -q '^_NET_WM_ICON(CARDINAL) = '" 5 || true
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
