#!/bin/sh
# Runs one Windows test program under Wine, in a prefix of its own copied from the run's
# (BRISOLVA_WINE_TEMPLATE, see wineprefix.sh). Its Wine server is stopped and the copy removed
# at the end, whatever the outcome.
set -eu
template=${BRISOLVA_WINE_TEMPLATE:?}
own=$(mktemp -d "$template.run.XXXXXX")
export WINEPREFIX="$own/prefix" WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml="
export HOME="$own/home" XDG_CONFIG_HOME="$own/config" XDG_DATA_HOME="$own/data"
export XDG_CACHE_HOME="$own/cache" XDG_RUNTIME_DIR="$own/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
sh "$(dirname "$0")/wineprefix.sh" copy "$template" "$WINEPREFIX"
finish() {
    wineserver -k 2>/dev/null || true
    rm -rf "$own"
}
trap finish EXIT
trap 'exit 143' TERM INT
status=0
if [ -n "${BRISOLVA_WINE_QTEST:-}" ]; then
    # A Qt Test program: its log through a file, which reaches the caller whole under Wine;
    # the test functions named in BRISOLVA_WINE_LEAVE_OUT (each with its reason in CMakeLists.txt)
    # are left out, and said so.
    program=$1
    shift
    set -- "$program" -o "Z:$own/log.txt,txt" "$@"
    if [ -n "${BRISOLVA_WINE_LEAVE_OUT:-}" ]; then
        given=$#
        for function in $(wine "$program" -functions | tr -d '\r' | sed 's/()$//'); do
            case " $BRISOLVA_WINE_LEAVE_OUT " in
            *" $function "*) echo "Left out on Windows: $function" ;;
            *) set -- "$@" "$function" ;;
            esac
        done
        # With every function left out, Qt Test would run them all.
        if [ $# -eq "$given" ]; then
            echo "every test function is left out" >&2
            exit 1
        fi
    fi
    (
        code=0
        wine "$@" || code=$?
        echo "$code" >"$own/status"
    ) &
    # Seen under Wine 8 now and then: the program has run to its end, every thread of it has
    # ended, and Wine's own exit waits on its server. Once the log is finished the program is
    # given 10 s, then its server is ended and the log's totals decide.
    finished=0
    while [ ! -s "$own/status" ]; do
        if grep -q '^\*\*\*\*\*\*\*\*\* Finished testing' "$own/log.txt" 2>/dev/null; then
            finished=$((finished + 1))
            if [ "$finished" -gt 100 ]; then
                echo "note: the test program outlived its end under Wine; ended with its server"
                wineserver -k 2>/dev/null || true
                wait
                grep -q '^Totals: [0-9]* passed, 0 failed' "$own/log.txt" && echo 0 >"$own/status" ||
                    echo 1 >"$own/status"
                break
            fi
        fi
        sleep 0.1
    done
    wait
    status=$(cat "$own/status")
    cat "$own/log.txt" 2>/dev/null || true
else
    wine "$@" || status=$?
fi
exit $status
