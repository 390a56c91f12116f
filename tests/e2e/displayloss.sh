#!/bin/sh
# Takes the display away from the running window, as a dropped ssh -X or a restarted display
# server does: Qt then ends the program without a close, and the device that a channel has on
# must still be switched off and the settings saved.
#   displayloss.sh <brisolva> <fake device library>
set -eu

program=$1
fake_library=$2
. "$(dirname "$0")/session.sh"
find_faketime
# The program loads the device library beside itself.
install_program "$program" "$fake_library"
start_xvfb

printf '[Settings1]\nDevice=Pump\nMinutes=05\nSeconds=60\n' >"$work/config/Brisolva/Brisolva.ini"

start_window_at "2026-12-18 14:04:59"

wait_for "grep -qx 'on 7' '$work/calls'" 20 || fail "channel 1 did not switch on"
# The user changes a value in the window's settings file's place: the save must write it.
rm "$work/config/Brisolva/Brisolva.ini"
stop "$xvfb_pid"
xvfb_pid=""

status=0
wait "$program_pid" || status=$?
program_pid=""
[ "$status" -ne 0 ] || fail "the program ended with status 0 without its display"
[ "$(tail -n 1 "$work/calls")" = "off 7" ] || fail "the device left on was not switched off"
grep -q 'av efter .* s; vid avslut' "$work/output" || fail "the switch-off was not logged"
ini="$work/config/Brisolva/Brisolva.ini"
for line in '[Settings1]' 'Device=Pump' 'Minutes=05' 'Seconds=60'; do
    grep -qxF "$line" "$ini" || fail "settings file lacks '$line' after the display went away"
done
echo "PASS: with the display gone the device was switched off and the settings saved"
