#!/bin/sh
# A Brisolva program stopped under Wine while the built-in library's simulated device is on, as
# Windows stops it: the device is switched off and its line, written by the library just before
# the process ends, is in the log under %LOCALAPPDATA%, beside the program's own line for it.
#   stop.sh ctrlc PROGRAM LIBRARY SESSIONEND       the headless program, Ctrl+C typed on the
#                                                  terminal Wine gives it as its console
#   stop.sh close PROGRAM LIBRARY SESSIONEND       the window, asked to close (taskkill without /f)
#   stop.sh endsession PROGRAM LIBRARY SESSIONEND  the window at a log-off: the session's end
#                                                  messages, then its process ended at once
set -eu
mode=$1
program=$2
library=$3
sessionend=$4
here=$(dirname "$0")
display_pid=""
finish() {
    wineserver -k 2>/dev/null || true
    [ -n "$display_pid" ] && kill "$display_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
test_name=stop-$mode
. "$here/winetest.sh"

case $mode in
ctrlc) ;;
close | endsession)
    start_display
    ;;
*)
    echo "usage: stop.sh ctrlc|close|endsession PROGRAM LIBRARY SESSIONEND" >&2
    exit 2
    ;;
esac

# The program beside the built-in library, as installed, on the prefix's own drive C: (the
# folders above the work folder may be any, as Z:\tmp, which every user may write to).
mkdir -p "$WINEPREFIX/drive_c/Brisolva"
cp "$program" "$library" "$sessionend" "$WINEPREFIX/drive_c/Brisolva/"
name=$(basename "$program")
user=$(wine_user)
log="$WINEPREFIX/drive_c/users/$user/AppData/Local/Brisolva/brisolva.log"

# Late in a minute the switching would fall into the next one: start at its beginning. On for
# 59 s, so that the stop comes while the device is on.
while [ "$(date +%S)" -gt 45 ]; do sleep 1; done
minute=$(date -d '+1 minute' +%M)
key='HKCU\Software\VB and VBA Program Settings\Brisolva\Settings1'
wine reg add "$key" /v Device /t REG_SZ /d Akvariepump /f >/dev/null
wine reg add "$key" /v Minutes /t REG_SZ /d "$minute" /f >/dev/null
wine reg add "$key" /v Seconds /t REG_SZ /d 59 /f >/dev/null

run() {
    status=0
    (cd "$work" && "$@") || status=$?
    echo "$status" >"$work/status"
}
if [ "$mode" = ctrlc ]; then
    # On a terminal of its own, where Wine gives the program a console, and Ctrl+C is typed.
    run python3 "$here/onterminal.py" "$work/stop-now" "$work/program.log" \
        wine "C:\\Brisolva\\$name" </dev/null &
else
    run wine "C:\\Brisolva\\$name" >"$work/program.log" 2>&1 &
fi
for _ in $(seq 90); do
    grep -q " id 1 Akvariepump på$" "$log" 2>/dev/null && break
    sleep 1
done
grep -q " id 1 Akvariepump på$" "$log" 2>/dev/null || fail "Akvariepump was never switched on"
grep -q " id 1 Akvariepump av$" "$log" && fail "Akvariepump went off before the stop"

case $mode in
ctrlc) touch "$work/stop-now" ;;
close)
    # A window asked while Qt was busy may miss it: it is asked again.
    for _ in $(seq 10); do
        wine taskkill /im "$name" >>"$work/taskkill.log" 2>&1 || true
        for _ in $(seq 6); do
            [ -s "$work/status" ] && break 2
            sleep 0.5
        done
    done
    ;;
endsession)
    wine 'C:\Brisolva\sessionend.exe' Brisolva >"$work/sessionend.log" 2>&1 ||
        fail "the session's end did not reach the window"
    ;;
esac
for _ in $(seq 60); do
    [ -s "$work/status" ] && break
    sleep 0.5
done
if [ ! -s "$work/status" ]; then
    [ "$mode" = close ] || fail "the program did not end"
    # Seen under Wine 8 now and then (see window.sh): the window has closed, every thread of the
    # process has ended, and Wine's own exit waits on its server.
    xwininfo -root -tree 2>/dev/null | grep -q '"Brisolva"' && fail "the window did not close"
    echo "note: the process outlived its window under Wine; ended with its Wine server"
    wineserver -k 2>/dev/null || true
fi
cp "$log" "$work/brisolva.log"
grep -q " id 1 Akvariepump av$" "$log" || fail "the library's line for the off is not in the log"
grep -q "Tillslag 1: Akvariepump (id 1) av efter [0-9]* s" "$log" ||
    fail "the program's line for the off is not in the log"
echo "$mode: Akvariepump switched off, and both lines for it in the log"
