#!/usr/bin/env bash
# Runs a GoogleTest executable under Wine for ctest.
#
# Under load a Wine process very rarely hangs before the program's main() runs, or after the
# program has finished. Those two hangs, and only they, are handled here:
#   - no GoogleTest output within the start limit, or an exit with an error before any
#     GoogleTest output: the process never started; it is ended and started once more;
#   - the closing "[==========] ... ran." line printed, but no exit within the exit limit: the
#     process is ended and the result is the one GoogleTest printed.
# A test that fails is never run again: its exit code is passed on as it is.
set -u

# The tests run in the build's own Wine prefix, which ./run sets up; without one Wine would make
# and use ~/.wine (and menu entries in the home folder).
if [ -z "${WINEPREFIX:-}" ]; then
    echo "wine_run.sh: no WINEPREFIX; run the tests with ./run test [ctest arguments]" >&2
    exit 2
fi

start_limit=${SVT_WINE_START_LIMIT:-90}
exit_limit=${SVT_WINE_EXIT_LIMIT:-30}
out=$(mktemp "${TMPDIR:-/tmp}/svt-wine-run.XXXXXX")
trap 'rm -f "$out"' EXIT

started() { grep -q -E '^(Running main\(\) from|\[==========\]|Note: Google Test filter)|^[A-Za-z_][A-Za-z0-9_/]*\.$' "$out"; }
finished() { grep -q -E '^\[==========\] [0-9]+ tests? from .* ran\.' "$out"; }

now_ms() { local t=${EPOCHREALTIME/./}; echo $((t / 1000)); }

# One attempt; sets `status` and returns 0 unless the start hung.
attempt() {
    : >"$out"
    wine "$@" > >(tee -a "$out") 2> >(tee -a "$out" >&2) &
    local pid=$! begin deadline seen_end= pause=0.01
    begin=$(now_ms)
    deadline=$((begin + start_limit * 1000))
    while kill -0 "$pid" 2>/dev/null; do
        sleep "$pause"
        # Short pauses first: most test programs end within a second.
        [ $(($(now_ms) - begin)) -gt 1000 ] && pause=0.2
        if [ -z "$seen_end" ] && finished; then
            seen_end=1 deadline=$(($(now_ms) + exit_limit * 1000))
        fi
        [ "$(now_ms)" -lt "$deadline" ] && continue
        if [ -n "$seen_end" ]; then
            kill -9 "$pid" 2>/dev/null
            wait "$pid" 2>/dev/null
            echo "wine_run: $1 finished but did not exit within ${exit_limit} s; ended it" >&2
            grep -q '^\[  FAILED  \]' "$out" && status=1 || status=0
            return 0
        fi
        if ! started; then
            kill -9 "$pid" 2>/dev/null
            wait "$pid" 2>/dev/null
            echo "wine_run: no output from $1 within ${start_limit} s: the start hung" >&2
            return 1
        fi
        deadline=$((deadline + 3600 * 1000))  # started: its own limits are ctest's
    done
    wait "$pid"
    status=$?
    if [ "$status" -ne 0 ] && ! started; then
        echo "wine_run: $1 ended with $status before GoogleTest printed a line: the start failed" >&2
        return 1
    fi
    return 0
}

status=1
if ! attempt "$@"; then
    echo "wine_run: starting $1 once more" >&2
    status=1
    attempt "$@" || :
fi
exit "$status"
