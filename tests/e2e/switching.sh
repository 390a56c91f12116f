#!/bin/sh
# Runs the built program under its own Xvfb against the fake device library, with a faked wall
# clock that starts just before a channel's minute: one switching, then a close by SIGTERM that
# saves the settings and switches off the device still on.
#   switching.sh <brisolva> <fake device library>
set -eu

program=$1
fake_library=$2

faketime_library=$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -n 1)
[ -n "$faketime_library" ] || { echo "libfaketime is not installed" >&2; exit 1; }

work=$(mktemp -d)
xvfb_pid=""
program_pid=""
# Each background process leads a process group of its own (setsid), so that the end takes all
# of it and a Ctrl-C reaches only this script, which then ends them.
alive() {
    [ -r "/proc/$1/stat" ] && [ "$(cut -d ' ' -f 3 "/proc/$1/stat")" != Z ]
}
# Ends a background process group, by force after 5 s, and reaps its leader.
stop() {
    [ -n "$1" ] || return 0
    kill -TERM "-$1" 2>/dev/null || true
    tries=50
    while alive "$1" && [ "$tries" -gt 0 ]; do
        sleep 0.1
        tries=$((tries - 1))
    done
    kill -KILL "-$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}
cleanup() {
    stop "$program_pid"
    stop "$xvfb_pid"
    rm -rf "$work"
}
# However the test ends; a kill that no trap sees (ctest's time-out) ends the children through
# their parent-death signal.
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

fail() {
    echo "FAIL: $*" >&2
    echo "--- device calls:" >&2; cat "$work/calls" >&2 2>/dev/null || true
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

# The program loads the device library beside itself.
mkdir -p "$work/bin" "$work/config/Brisolva"
cp "$program" "$work/bin/brisolva"
cp "$fake_library" "$work/bin/libTellUsbD101.so"

setsid setpriv --pdeathsig KILL Xvfb -displayfd 3 -nolisten tcp -screen 0 640x480x24 \
    3>"$work/display" 2>/dev/null </dev/null &
xvfb_pid=$!
wait_for "test -s '$work/display'" 10 || fail "Xvfb did not start"
display=":$(cat "$work/display")"

cat >"$work/config/Brisolva/Brisolva.ini" <<'INI'
[Settings1]
Device=Pump
Minutes=05
Seconds=3

[Settings2]
Device=Fläkt
Minutes=05
Seconds=60
INI

DISPLAY=$display QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$work/config" TZ=UTC \
    BRISOLVA_FAKE_DEVICES='7=Pump;3=Fläkt' BRISOLVA_FAKE_LOG="$work/calls" \
    LD_PRELOAD="$faketime_library" FAKETIME='@2026-12-18 14:04:57' FAKETIME_DONT_FAKE_MONOTONIC=1 \
    setsid setpriv --pdeathsig KILL "$work/bin/brisolva" >"$work/output" 2>&1 </dev/null &
program_pid=$!

wait_for "grep -qx 'off 7' '$work/calls'" 20 || fail "channel 1 did not switch off"
[ "$(grep -c '^on ' "$work/calls")" -eq 2 ] || fail "expected one switch-on per channel"
grep -qx 'on 7' "$work/calls" || fail "channel 1 did not switch device 7 on"
grep -qx 'on 3' "$work/calls" || fail "channel 2 did not switch device 3 on"
! grep -qx 'off 3' "$work/calls" || fail "channel 2 switched off before its time"

kill -TERM "$program_pid"
status=0
wait "$program_pid" || status=$?
program_pid=""
[ "$status" -eq 0 ] || fail "exit status $status after SIGTERM"

[ "$(tail -n 1 "$work/calls")" = "off 3" ] || fail "the device still on was not switched off at close"
ini="$work/config/Brisolva/Brisolva.ini"
for line in '[Settings1]' 'Device=Pump' 'Minutes=05' 'Seconds=3' '[Settings2]' 'Device=Fläkt' \
    'Seconds=60'; do
    grep -qxF "$line" "$ini" || fail "settings file lacks '$line'"
done
echo "PASS: switched on at :05:00, off after 3 s, closed by SIGTERM with the settings saved"
