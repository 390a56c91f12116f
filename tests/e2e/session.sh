# Sourced by the scripts that run the built program on a display of their own: a work folder,
# an Xvfb, and every background process ended with the script however it ends.

work=$(mktemp -d)
# A home of the script's own for everything it starts: Qt's fontconfig keeps a cache under
# ~/.cache, and the program its settings under ~/.config; none of it may touch the user's.
mkdir -p "$work/home" "$work/config/Brisolva" "$work/config-dirs" "$work/data" "$work/cache" \
    "$work/state" "$work/runtime"
chmod 700 "$work/runtime"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_CONFIG_DIRS="$work/config-dirs" \
    XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" XDG_STATE_HOME="$work/state" \
    XDG_RUNTIME_DIR="$work/runtime"
xvfb_pid=""
program_pid=""
# Each background process leads a process group of its own (setsid), so that the end takes all
# of it and a Ctrl-C reaches only this script, which then ends them.
alive() {
    [ -r "/proc/$1/stat" ] && [ "$(cut -d ' ' -f 3 "/proc/$1/stat")" != Z ]
}
# Ends a background process group, by force after 5 s, and reaps its leader. (dash's kill takes
# no "--".)
stop() {
    [ -n "$1" ] || return 0
    kill -TERM "-$1" 2>/dev/null || true
    tries=50
    while alive "$1" && [ "$tries" -gt 0 ]; do
        sleep 0.1
        tries=$((tries - 1))
    done
    kill -KILL "-$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}
cleanup() {
    stop "$program_pid"
    stop "$xvfb_pid"
    rm -rf "$work"
}
# However the test ends; a kill that no trap sees (ctest's time-out) ends the children through
# their parent-death signal.
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

fail() {
    echo "FAIL: $*" >&2
    if [ -f "$work/calls" ]; then
        echo "--- device calls:" >&2
        cat "$work/calls" >&2
    fi
    echo "--- program output:" >&2; cat "$work/output" >&2 2>/dev/null || true
    exit 1
}

# Waits up to $2 seconds for the command $1 to succeed.
wait_for() {
    tries=$(($2 * 10))
    while ! sh -c "$1" >/dev/null 2>&1; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.1
    done
}

# Starts an Xvfb of the script's own and sets display to it.
start_xvfb() {
    setsid setpriv --pdeathsig KILL Xvfb -displayfd 3 -nolisten tcp -screen 0 640x480x24 \
        3>"$work/display" 2>/dev/null </dev/null &
    xvfb_pid=$!
    wait_for "test -s '$work/display'" 10 || fail "Xvfb did not start"
    display=":$(cat "$work/display")"
}

# Sets faketime_library to libfaketime, which starts a program's wall clock at a given time.
find_faketime() {
    faketime_library=$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -n 1)
    [ -n "$faketime_library" ] || fail "libfaketime is not installed"
}

# Starts the installed program's window on the display, on the fake device library with the
# devices 7 Pump and 3 Fläkt, with its wall clock starting at $1 ("2026-12-18 14:04:57"); its
# output goes to $work/output, its device calls to $work/calls.
start_window_at() {
    DISPLAY=$display QT_QPA_PLATFORM=xcb TZ=UTC \
        BRISOLVA_FAKE_DEVICES='7=Pump;3=Fläkt' BRISOLVA_FAKE_LOG="$work/calls" \
        LD_PRELOAD="$faketime_library" FAKETIME="@$1" FAKETIME_DONT_FAKE_MONOTONIC=1 \
        setsid setpriv --pdeathsig KILL "$work/bin/brisolva" >"$work/output" 2>&1 </dev/null &
    program_pid=$!
}

# Copies the program and a device library into $work/bin, where the program finds the library.
install_program() {
    mkdir -p "$work/bin"
    cp "$1" "$work/bin/brisolva"
    cp "$2" "$work/bin/libTellUsbD101.so"
}
