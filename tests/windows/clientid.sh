#!/bin/sh
# Two Windows programs, each in a Wine prefix of its own, as two users' programs or a program
# and its restart under Wine: the default MQTT client ids differ, though the prefixes hand out
# the same PIDs, and each has the form brisolva-HOST-PID-STARTED.
#   clientid.sh CLIENT_ID_PRINTER
set -eu
here=$(dirname "$0")
printer=$1
first=$(sh "$here/winerun.sh" "$printer" | tr -d '\r')
second=$(sh "$here/winerun.sh" "$printer" | tr -d '\r')
echo "first:  $first"
echo "second: $second"
status=0
for id in "$first" "$second"; do
    if ! echo "$id" | grep -Eq '^brisolva-.+-[0-9]+-[0-9a-f]+$'; then
        echo "FAIL: \"$id\" is not brisolva-HOST-PID-STARTED" >&2
        status=1
    fi
done
if [ "$first" = "$second" ]; then
    echo "FAIL: both programs would connect as \"$first\" and knock each other off the broker" >&2
    status=1
fi
# The same PID in both, as Wine gives it: else this test would not show what it is for.
pid_of() { echo "$1" | sed -E 's/^.*-([0-9]+)-[0-9a-f]+$/\1/'; }
if [ "$(pid_of "$first")" != "$(pid_of "$second")" ]; then
    echo "note: the two prefixes gave different PIDs this time"
fi
exit $status
