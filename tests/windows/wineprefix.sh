#!/bin/sh
# The Wine prefix that the Windows tests copy, made once per test run:
#   wineprefix.sh make DIR     a new prefix in DIR (the first start of a prefix takes ~15 s)
#   wineprefix.sh remove DIR   its Wine server stopped, and DIR gone
set -eu
dir=$2
export WINEPREFIX="$dir/prefix" WINEDEBUG=-all WINEARCH=win64
# No Mono or Gecko installer: the tests need neither, and it would ask.
export WINEDLLOVERRIDES="mscoree,mshtml="
case $1 in
make)
    if [ -d "$dir" ]; then
        WINEPREFIX="$dir/prefix" wineserver -k 2>/dev/null || true
        rm -rf "$dir"
    fi
    mkdir -p "$dir/home"
    HOME="$dir/home" wineboot -i >"$dir/wineboot.log" 2>&1
    # The prefix is written out when its server ends; the tests start servers of their own.
    wineserver -w
    ;;
remove)
    wineserver -k 2>/dev/null || true
    rm -rf "$dir"
    ;;
esac
