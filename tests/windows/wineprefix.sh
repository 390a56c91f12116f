#!/bin/sh
# The Wine prefix that the Windows tests copy, made once per test run:
#   wineprefix.sh make DIR [BUILD]
#                              a new prefix in DIR (the first start of a prefix takes ~15 s),
#                              with BUILD as its drive D:
#   wineprefix.sh copy DIR TO  a prefix of its own in TO, from the one in DIR, in a fraction of a
#                              second: the system's files are hard links, the user's copies
#   wineprefix.sh remove DIR   its Wine server stopped, and DIR gone
set -eu
dir=$2
export WINEPREFIX="$dir/prefix" WINEDEBUG=-all WINEARCH=win64
# No Mono or Gecko installer: the tests need neither, and it would ask.
export WINEDLLOVERRIDES="mscoree,mshtml="
case $1 in
make)
    # Only a folder this script made is ever removed: it holds the mark.
    if [ -d "$dir" ]; then
        [ -f "$dir/.brisolva-wine-prefix" ] || [ -f "$dir/wineboot.log" ] || {
            echo "$dir is there and was not made by wineprefix.sh; not touched" >&2
            exit 1
        }
        WINEPREFIX="$dir/prefix" wineserver -k 2>/dev/null || true
        rm -rf "$dir"
    fi
    mkdir -p "$dir/home"
    : >"$dir/.brisolva-wine-prefix"
    HOME="$dir/home" wineboot -i >"$dir/wineboot.log" 2>&1
    # The tests' libraries are loaded from D:, the build tree: through Z: the folders above it
    # would count too, and one of them may be /tmp, which Wine shows as writable by every user.
    if [ $# -ge 3 ]; then
        ln -sfn "$3" "$WINEPREFIX/dosdevices/d:"
    fi
    # The prefix is written out when its server ends; the tests start servers of their own.
    wineserver -w
    ;;
copy)
    to=$3
    mkdir -p "$to/drive_c"
    cp -a "$WINEPREFIX/"*.reg "$WINEPREFIX/.update-timestamp" "$WINEPREFIX/dosdevices" "$to/"
    for entry in "$WINEPREFIX/drive_c/"*; do
        case ${entry##*/} in
        users) cp -a "$entry" "$to/drive_c/" ;;
        *) cp -al "$entry" "$to/drive_c/" ;;
        esac
    done
    ;;
remove)
    [ -f "$dir/.brisolva-wine-prefix" ] || exit 0
    wineserver -k 2>/dev/null || true
    rm -rf "$dir"
    ;;
esac
