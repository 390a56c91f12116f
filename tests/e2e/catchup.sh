#!/bin/sh
# Runs the built headless program against the fake device library with a faked wall clock: a
# run killed before its switching, a start after it that makes the switching up (CatchUp), and
# a pause written into the file and read at SIGHUP, which keeps the next switching from coming
# while the other channel switches.
#   catchup.sh <brisolva-headless> <fake device library>
set -eu

program=$1
fake_library=$2
. "$(dirname "$0")/session.sh"
find_faketime
mkdir -p "$work/bin"
cp "$program" "$work/bin/brisolva-headless"
cp "$fake_library" "$work/bin/libTellUsbD101.so"
ini="$work/config/Brisolva/Brisolva.ini"

# Starts the headless program with its wall clock at $1; output to $work/output.
start_headless_at() {
    TZ=UTC BRISOLVA_FAKE_DEVICES='7=Pump;3=Fläkt' BRISOLVA_FAKE_LOG="$work/calls" \
        LD_PRELOAD="$faketime_library" FAKETIME="@$1" FAKETIME_DONT_FAKE_MONOTONIC=1 \
        setsid setpriv --pdeathsig KILL "$work/bin/brisolva-headless" >"$work/output" 2>&1 \
        </dev/null &
    program_pid=$!
}

# $1: the CatchUp line of channel 1, or nothing.
write_settings() {
    printf '[Settings1]\nDevice=Pump\nMinutes=05\nSeconds=3\nEvery=1\n%s\n' "$1" >"$ini"
    printf '[Settings2]\nDevice=Fläkt\nMinutes=06\nSeconds=1\n' >>"$ini"
}

# A run that is killed ten seconds before its switching. It has no CatchUp: a first start makes
# up what CatchUp asks, since no run is known to have switched.
write_settings ""
start_headless_at "2026-12-18 14:04:50"
wait_for "grep -q 'Tillslag 2: .*nästa tillslag' '$work/output'" 20 || fail "the first run did not start"
kill -KILL "$program_pid"
wait "$program_pid" 2>/dev/null || true
program_pid=""
! grep -q '^on ' "$work/calls" 2>/dev/null || fail "the first run switched before it was killed"

# Started again 50 s after the switching of 14:05:00: within CatchUp, so it is made up.
write_settings "CatchUp=60"
start_headless_at "2026-12-18 14:05:50"
wait_for "grep -qx 'on 7' '$work/calls'" 20 || fail "the missed switching was not made up"
grep -q 'Tillslag 1: tillslaget 2026-12-18 14:05:00 missades; det görs nu, med full tid (CatchUp 60 s)' \
    "$work/output" || fail "no line tells of the made-up switching"

# Paused in the file, read at SIGHUP while the made-up count runs: the count runs on.
write_settings "CatchUp=60
Paused=yes"
kill -HUP "$program_pid"
wait_for "grep -q 'nästa tillslag aldrig (pausat tills vidare' '$work/output'" 20 ||
    fail "the pause was not read at SIGHUP"
wait_for "grep -qx 'off 7' '$work/calls'" 20 || fail "the made-up count did not end"
# Channel 2 switches at 14:06:00 and off at 14:06:02; channel 1 would have at 14:06:00.
wait_for "grep -qx 'off 3' '$work/calls'" 30 || fail "channel 2 did not switch at 14:06"
[ "$(grep -c '^on 7$' "$work/calls")" -eq 1 ] || fail "the paused channel switched"

kill -TERM "$program_pid"
status=0
wait "$program_pid" || status=$?
program_pid=""
[ "$status" -eq 0 ] || fail "exit status $status after SIGTERM"
grep -qxF 'Paused=yes' "$ini" || fail "the file's pause was not left as written"
echo "PASS: a switching missed while killed made up at the next start; a pause read at SIGHUP"
