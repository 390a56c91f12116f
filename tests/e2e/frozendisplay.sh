#!/bin/sh
# Runs the built program on its own Xvfb and freezes the X server (SIGSTOP, as a stalled ssh -X
# link or a hung display server does) across a switching: the device must still go on at :00
# and off at its due second, with its lines on time, and the window must carry on once the
# display is back.
#   frozendisplay.sh <brisolva> <fake device library>
set -eu

program=$1
fake_library=$2
. "$(dirname "$0")/session.sh"
find_faketime
install_program "$program" "$fake_library"
start_xvfb

cat >"$work/config/Brisolva/Brisolva.ini" <<'INI'
[Settings1]
Device=Pump
Minutes=05
Seconds=3
INI

start_window_at "2026-12-18 14:04:57"

wait_for "grep -q 'Tillslag 2: ingen enhet' '$work/output'" 10 || fail "the program did not start"
sleep 1
kill -STOP "$xvfb_pid"
wait_for "grep -qx 'off 7' '$work/calls'" 15 || {
    kill -CONT "$xvfb_pid"
    fail "the device was not switched off while the display was frozen"
}
kill -CONT "$xvfb_pid"
grep -Eq '^2026-12-18 14:05:00\.0[0-9]{2} Tillslag 1: Pump \(id 7\) på$' "$work/output" ||
    fail "the switch-on was not logged at 14:05:00"
grep -Eq '^2026-12-18 14:05:04\.0[0-9]{2} Tillslag 1: Pump \(id 7\) av efter 4 s$' "$work/output" ||
    fail "the switch-off was not logged at its due second"

# The window is alive again and closes as usual.
sleep 1
alive "$program_pid" || fail "the program ended when the display came back"
kill -TERM "$program_pid"
status=0
wait "$program_pid" || status=$?
program_pid=""
[ "$status" -eq 0 ] || fail "exit status $status after SIGTERM"
grep -qxF 'Minutes=05' "$work/config/Brisolva/Brisolva.ini" || fail "the settings were not saved"
echo "PASS: on at :05:00 and off at :05:04 while the display was frozen; closed as usual after"
