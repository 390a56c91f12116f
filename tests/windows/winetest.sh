# What the end-to-end tests under Wine share, sourced after they set `here`, `test_name` and a
# `finish` that ends what they start: a work folder of their own beside the run's prefix (made
# here, and the only one `finish` may remove), a prefix copied into it, and `fail`, which shows
# its logs.
work=$(mktemp -d "${BRISOLVA_WINE_TEMPLATE:?}.${test_name:?}.XXXXXX")
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8
export HOME="$work/home"
mkdir -p "$HOME"
trap finish EXIT
trap 'exit 143' TERM INT
# The user's profile folder in the prefix. Not asked of `wine cmd`, whose answer now and then was
# not that folder's name, so that a log written in its place was looked for elsewhere.
wine_user() {
    ls "$WINEPREFIX/drive_c/users" | grep -vx Public | head -n 1
}
# An X display of the test's own, for a window; its server's PID in display_pid, for finish.
start_display() {
    Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
    display_pid=$!
    for _ in $(seq 50); do
        [ -s "$work/display" ] && break
        sleep 0.1
    done
    DISPLAY=:$(cat "$work/display")
    export DISPLAY
}
fail() {
    echo "FAIL: $*" >&2
    for log in "$work"/*.log; do
        [ -f "$log" ] && { echo "--- $log" >&2; cat "$log" >&2; }
    done
    exit 1
}
sh "$here/wineprefix.sh" copy "$BRISOLVA_WINE_TEMPLATE" "$WINEPREFIX"
