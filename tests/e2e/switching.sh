#!/bin/sh
# Runs the built program under its own Xvfb against the fake device library, with a faked wall
# clock that starts just before a channel's minute: one switching, then a close by SIGTERM that
# saves the settings and switches off the device still on.
#   switching.sh <brisolva> <fake device library>
set -eu

program=$1
fake_library=$2
. "$(dirname "$0")/session.sh"
find_faketime
# The program loads the device library beside itself.
install_program "$program" "$fake_library"
start_xvfb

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

start_window_at "2026-12-18 14:04:57"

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
