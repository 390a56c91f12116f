#!/bin/sh
# The headless program under Wine with the built-in library and a devices file in %APPDATA%
# naming an MQTT device and asking for Home Assistant, against a broker on this machine's
# loopback: the device's command topic gets the on at second 00 and the off after its seconds,
# and both channels are announced to Home Assistant, with the instance id made beside the file.
#   mqtt.sh HEADLESS_PROGRAM DEVICE_LIBRARY MQTT_PLUGIN HOME_ASSISTANT_PLUGIN LIBMOSQUITTO
set -eu
program=$1
here=$(dirname "$0")
broker_pid=""
subscriber_pid=""
finish() {
    wineserver -k 2>/dev/null || true
    [ -n "$subscriber_pid" ] && kill "$subscriber_pid" 2>/dev/null || true
    [ -n "$broker_pid" ] && kill "$broker_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
test_name=mqtt
. "$here/winetest.sh"

# A port nobody listens on, for a broker of this test's own.
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
printf 'user root\nlog_dest stderr\nlistener %s 127.0.0.1\nallow_anonymous true\n' "$port" \
    >"$work/mosquitto.conf"
/usr/sbin/mosquitto -c "$work/mosquitto.conf" >"$work/broker.log" 2>&1 &
broker_pid=$!
for _ in $(seq 50); do
    grep -q " running" "$work/broker.log" && break
    sleep 0.1
done
grep -q " running" "$work/broker.log" || fail "mosquitto did not start"
mosquitto_sub -h 127.0.0.1 -p "$port" -t 'hem/#' -t 'homeassistant/#' -v >"$work/payloads.log" 2>&1 &
subscriber_pid=$!

# The program beside the built-in library, the plugins and libmosquitto, as installed, on the
# prefix's own drive C: (the folders above the work folder may be any, as Z:\tmp).
mkdir -p "$WINEPREFIX/drive_c/Brisolva"
cp "$@" "$WINEPREFIX/drive_c/Brisolva/"
user=$(wine_user)
appdata="$WINEPREFIX/drive_c/users/$user/AppData/Roaming/Brisolva"
mkdir -p "$appdata"
printf '[broker]\nhost = 127.0.0.1\nport = %s\n[device Fläkt]\ncommand_topic = hem/flakt\npayload_on = 1\npayload_off = 0\n[homeassistant]\n' \
    "$port" >"$appdata/devices.ini"

# Late in a minute the switching would fall into the next one: start at its beginning.
while [ "$(date +%S)" -gt 45 ]; do sleep 1; done
minute=$(date -d '+1 minute' +%M)
key='HKCU\Software\VB and VBA Program Settings\Brisolva\Settings1'
wine reg add "$key" /v Device /t REG_SZ /d "Fläkt" /f >/dev/null
wine reg add "$key" /v Minutes /t REG_SZ /d "$minute" /f >/dev/null
wine reg add "$key" /v Seconds /t REG_SZ /d 2 /f >/dev/null

(cd "$work" && wine "C:\\Brisolva\\$(basename "$program")" >"$work/program.log" 2>&1) &
for _ in $(seq 90); do
    grep -q "hem/flakt 0" "$work/payloads.log" 2>/dev/null && break
    sleep 1
done
grep -q "hem/flakt 1" "$work/payloads.log" || fail "the on never reached the broker"
grep -q "hem/flakt 0" "$work/payloads.log" || fail "the off never reached the broker"
[ "$(sed -n 's/^hem\/flakt //p' "$work/payloads.log" | tr '\n' ' ')" = "1 0 " ] ||
    fail "the device got more than its on and off"
on=$(sed -n 's/^\([0-9-]* [0-9:.]*\) Tillslag 1: Fläkt (id [0-9]*) på$/\1/p' "$work/program.log")
case $on in
*":$minute:00."*) ;;
*) fail "the on came at '$on', not at second 00 of minute $minute" ;;
esac
grep -q '^[0-9a-f]\{16\}$' "$appdata/instance-id" || fail "no instance id beside the devices file"
id=$(cat "$appdata/instance-id")
grep "^homeassistant/device/brisolva_$id/config {" "$work/payloads.log" >"$work/discovery" ||
    fail "nothing announced to Home Assistant"
for channel in channel1 channel2; do
    grep -q "brisolva_${id}_$channel" "$work/discovery" || fail "$channel not announced"
done
echo "on at $on, and off, through the broker; announced to Home Assistant as $id"
