#!/bin/sh
# The window under Wine on a virtual display, with a 32-bit library of the vendor's form (stdcall,
# plain export names, names as a BSTR of ANSI bytes): the values come from the registry, the
# device named "Fläkt" is switched on at second 00 and off after its seconds, and the values are
# in the registry again after the window is closed. Then the same program without a library
# shows its box and ends with status 1.
#   window.sh PROGRAM VENDOR_LIBRARY
set -eu
program=$1
library=$2
here=$(dirname "$0")
display_pid=""
finish() {
    wineserver -k 2>/dev/null || true
    [ -n "$display_pid" ] && kill "$display_pid" 2>/dev/null || true
    rm -rf "$work"
}
test_name=window
. "$here/winetest.sh"

start_display

# The program beside the vendor's library, as a user installs it: on the prefix's own drive C:,
# since the folders above the work folder may be any (Z:\tmp, which every user may write to,
# makes the program refuse the library beside it, as it should).
drive_c="$WINEPREFIX/drive_c"
mkdir -p "$drive_c/with" "$drive_c/without"
cp "$program" "$drive_c/with/brisolva.exe"
cp "$library" "$drive_c/with/TellUsbD101.dll"
cp "$program" "$drive_c/without/brisolva.exe"

# Late in a minute the switching would fall into the next one: start at its beginning.
while [ "$(date +%S)" -gt 45 ]; do sleep 1; done
minute=$(date -d '+1 minute' +%M)
key='HKCU\Software\VB and VBA Program Settings\Brisolva\Settings1'
wine reg add "$key" /v Device /t REG_SZ /d "Fläkt" /f >/dev/null
wine reg add "$key" /v Minutes /t REG_SZ /d "$minute" /f >/dev/null
wine reg add "$key" /v Seconds /t REG_SZ /d 3 /f >/dev/null

export BRISOLVA_FAKE_DEVICES="4=Pump;7=Fläkt" BRISOLVA_FAKE_LOG="Z:$work/calls.log"
run() {
    status=0
    (cd "$work" && wine "$@") || status=$?
    echo "$status" >"$work/status"
}
run 'C:\with\brisolva.exe' >"$work/program.log" 2>&1 &
# The on at second 00 of the coming minute, then the off 4 s later (3 s counted down, then AV).
for _ in $(seq 90); do
    grep -q "off 7" "$work/calls.log" 2>/dev/null && break
    sleep 1
done
grep -q "on 7" "$work/calls.log" 2>/dev/null || fail "Fläkt was never switched on"
grep -q "off 7" "$work/calls.log" || fail "Fläkt was never switched off"
grep -q "Tillslag 1: Fläkt (id 7) på" "$work/program.log" || fail "no line for the on"
grep -q "Tillslag 1: Fläkt (id 7) av efter 4 s" "$work/program.log" || fail "no line for the off"
on=$(sed -n 's/^\([0-9-]* [0-9:.]*\) Tillslag 1: Fläkt (id 7) på$/\1/p' "$work/program.log")
case $on in
*":$minute:00."*) ;;
*) fail "the on came at $on, not at second 00 of minute $minute" ;;
esac
echo "on at $on"

# Closing the window saves the values; the device list's name goes back in the ANSI code page.
close() {
    # taskkill without /f asks each top-level window to close; one asked while Qt was busy
    # may be missed, so it is asked again.
    for _ in $(seq 10); do
        wine taskkill /im brisolva.exe >>"$work/taskkill.log" 2>&1 || true
        for _ in $(seq 6); do
            [ -s "$work/status" ] && return
            sleep 0.5
        done
    done
}
close
windows_left() {
    xwininfo -root -tree 2>/dev/null | grep -c '"Brisolva"' || true
}
[ "$(windows_left)" = 0 ] || fail "the window is still there after it was asked to close"
if [ -s "$work/status" ]; then
    [ "$(cat "$work/status")" = 0 ] || fail "the window ended with status $(cat "$work/status")"
else
    # Seen under Wine 8 now and then: the window has closed and saved, every thread of the
    # process has ended, and Wine's own exit waits on its server. The server's end below ends it.
    echo "note: the process outlived its window under Wine; ended with its Wine server"
fi
wineserver -k 2>/dev/null || true
wineserver -w
grep -a -A5 '^\[Software\\\\VB and VBA Program Settings\\\\Brisolva\\\\Settings1\]' \
    "$WINEPREFIX/user.reg" >"$work/settings1.log"
grep -q '^"Device"="Fl\\xe4kt"' "$work/settings1.log" || fail "Device not saved as Fläkt"
grep -q "^\"Minutes\"=\"$minute\"" "$work/settings1.log" || fail "Minutes not saved"
grep -q '^"Seconds"="3"' "$work/settings1.log" || fail "Seconds not saved"
rm -f "$work/settings1.log" "$work/status"

# Without a library: the start-up box, then status 1 once it is closed.
run 'C:\without\brisolva.exe' >"$work/missing.log" 2>&1 &
for _ in $(seq 60); do
    xwininfo -root -tree 2>/dev/null | grep -q '"Brisolva"' && break
    sleep 0.5
done
xwininfo -root -tree | grep -q '"Brisolva"' || fail "no box for the missing library"
grep -q "Enhetsbiblioteket kan inte användas" "$work/missing.log" || fail "no reason given"
grep -q "TellUsbD101.dll" "$work/missing.log" || fail "the library is not named"
close
[ "$(cat "$work/status" 2>/dev/null)" = 1 ] || fail "a missing library did not end with status 1"
echo "missing library: box shown, status 1"
