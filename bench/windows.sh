#!/bin/sh
# How late the on comes at second 00 in the Windows build under Wine, against the Linux build in
# the same run, and the programs' memory. N headless programs of each build (each on a settings
# store of its own, both channels on an MQTT device of the built-in library at the coming
# minute) against one mosquitto on 127.0.0.1; a subscriber stamps every on with the wall clock
# as it arrives, so both builds are measured through the same broker and the same stamping.
#   bench/windows.sh [N]        (default 10: 2N switchings of each build)
# Needs build/ (scripts/build) and build-windows/ (scripts/windows).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
count=${1:-10}
linux=$root/build/bin
windows=$root/build-windows/Brisolva
[ -x "$linux/brisolva-headless" ] || { echo "error: run scripts/build first" >&2; exit 1; }
[ -f "$windows/brisolva-headless.exe" ] || { echo "error: run scripts/windows first" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/brisolva-windows-bench.XXXXXX")
pids=""
prefixes=""
finish() {
    for prefix in $prefixes; do WINEPREFIX=$prefix wineserver -k 2>/dev/null || true; done
    for pid in $pids; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap finish EXIT
trap 'exit 143' TERM INT
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
printf 'user root\nlog_dest stderr\nlistener %s 127.0.0.1\nallow_anonymous true\n' "$port" \
    >"$work/mosquitto.conf"
/usr/sbin/mosquitto -c "$work/mosquitto.conf" >"$work/broker.log" 2>&1 &
pids="$pids $!"
for _ in $(seq 50); do
    grep -q " running" "$work/broker.log" && break
    sleep 0.1
done
mosquitto_sub -h 127.0.0.1 -p "$port" -t 'bench/#' -F '%U %t %p' >"$work/ons.log" 2>&1 &
pids="$pids $!"

devices() { # devices BUILD INSTANCE
    # A client id of each program's own: Wine numbers each prefix's processes alike, so the
    # default ids (host and PID) would be the same and the broker would drop one for the other.
    printf '[broker]\nhost = 127.0.0.1\nport = %s\nclient_id = bench-%s-%s\n' "$port" "$1" "$2"
    for channel in 1 2; do
        printf '[device Enhet %s]\ncommand_topic = bench/%s/%s/%s\npayload_on = 1\npayload_off = 0\n' \
            "$channel" "$1" "$2" "$channel"
    done
}

# One prefix made once, copied for each program: a prefix has one registry, so one store.
echo "Making the Wine prefixes ($count)"
sh "$root/tests/windows/wineprefix.sh" make "$work/template" >/dev/null
# Two minutes on: the prefixes are made and every program is up and waiting well before, so
# that each on is the planned one, not one caught up after a late start.
minute=$(date -d '+2 minute' +%M)
boundary=$(date -d "$(date -d '+2 minute' '+%F %H:%M:00')" +%s)
for i in $(seq "$count"); do
    home=$work/linux$i
    mkdir -p "$home/config/Brisolva"
    devices linux "$i" >"$home/config/Brisolva/devices.ini"
    printf '[Settings1]\nDevice=Enhet 1\nMinutes=%s\nSeconds=2\n[Settings2]\nDevice=Enhet 2\nMinutes=%s\nSeconds=2\n' \
        "$minute" "$minute" >"$home/config/Brisolva/Brisolva.ini"

    prefix=$work/wine$i/prefix
    sh "$root/tests/windows/wineprefix.sh" copy "$work/template" "$prefix"
    prefixes="$prefixes $prefix"
    user=$(WINEPREFIX=$prefix wine cmd /c 'echo %USERNAME%' 2>/dev/null | tr -d '\r')
    appdata=$prefix/drive_c/users/$user/AppData/Roaming/Brisolva
    mkdir -p "$appdata"
    devices windows "$i" >"$appdata/devices.ini"
    for channel in 1 2; do
        key="HKCU\\Software\\VB and VBA Program Settings\\Brisolva\\Settings$channel"
        WINEPREFIX=$prefix wine reg add "$key" /v Device /t REG_SZ /d "Enhet $channel" /f >/dev/null
        WINEPREFIX=$prefix wine reg add "$key" /v Minutes /t REG_SZ /d "$minute" /f >/dev/null
        WINEPREFIX=$prefix wine reg add "$key" /v Seconds /t REG_SZ /d 2 /f >/dev/null
    done
done
for i in $(seq "$count"); do
    home=$work/linux$i
    HOME=$home XDG_CONFIG_HOME=$home/config XDG_STATE_HOME=$home/state XDG_RUNTIME_DIR=$home \
        "$linux/brisolva-headless" >"$home/program.log" 2>&1 &
    pids="$pids $!"
    (cd "$work/wine$i" && WINEPREFIX=$work/wine$i/prefix HOME=$work/wine$i \
        wine "$windows/brisolva-headless.exe" >"$work/wine$i/program.log" 2>&1) &
    pids="$pids $!"
done
sleep 15
up=$(cat "$work"/linux*/program.log "$work"/wine*/program.log | grep -c "Tillslag 1: Enhet 1 (id [0-9]*), minut" || true)
[ "$(date +%s)" -lt $((boundary - 5)) ] && [ "$up" -eq $((2 * count)) ] ||
    echo "warning: $up of $((2 * count)) programs were up at $(date +%T), before $(date -d "@$boundary" +%T)"
echo "Switching at $(date -d "@$boundary" '+%H:%M:%S')"
wait_for=$((boundary - $(date +%s) + 5))
[ "$wait_for" -gt 0 ] && sleep "$wait_for"

# Memory once switched: each Linux program, and each Windows one as the process Wine runs it in.
ps -eo rss=,args= >"$work/ps.txt"
rss_linux=$(grep " $linux/brisolva-headless" "$work/ps.txt" | awk '{print $1}')
rss_windows=$(grep -i 'brisolva-headless.exe' "$work/ps.txt" | grep -v ' wine \| start.exe' | awk '{print $1}')
sleep 3
# The stamps and the programs' logs, kept where asked.
if [ -n "${BRISOLVA_BENCH_KEEP:-}" ]; then
    mkdir -p "$BRISOLVA_BENCH_KEEP"
    cp "$work/ons.log" "$BRISOLVA_BENCH_KEEP/"
    for log in "$work"/*/program.log; do
        cp "$log" "$BRISOLVA_BENCH_KEEP/$(basename "$(dirname "$log")").log"
    done
fi

python3 - "$boundary" "$count" "$work/ons.log" "$rss_linux" "$rss_windows" <<'PY'
import statistics, sys
boundary, count = int(sys.argv[1]), int(sys.argv[2])
late = {"linux": [], "windows": []}
for line in open(sys.argv[3]):
    stamp, topic, payload = line.split()
    if payload == "1":
        late[topic.split("/")[1]].append((float(stamp) - boundary) * 1000)
def show(name, values):
    values.sort()
    print(f"{name:8} {len(values):3} ons  median {statistics.median(values):7.2f} ms  "
          f"min {values[0]:7.2f}  max {values[-1]:7.2f}")
for name in ("linux", "windows"):
    if len(late[name]) != 2 * count:
        print(f"warning: {len(late[name])} ons of {name}, not {2 * count}")
    show(name, late[name])
ratio = statistics.median(late["windows"]) / statistics.median(late["linux"])
print(f"median ratio Windows under Wine / Linux: {ratio:.2f}")
def rss(text):
    values = [int(v) for v in text.split()]
    return f"{statistics.median(values) / 1024:.1f} MiB median of {len(values)}" if values else "none seen"
print(f"RSS  linux {rss(sys.argv[4])};  windows (the Wine process) {rss(sys.argv[5])}")
PY
