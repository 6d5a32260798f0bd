#!/usr/bin/env bash
# A valid ticket on a system whose language is Chinese: the patcher ends by itself at once and
# shows nothing; the same ticket on a Korean system shows the main window.
#
# Wine takes the locale from the environment of the process it starts, so this runs from a
# shell rather than from a test executable. Usage: chinese_system.sh BUILD_DIR
set -uo pipefail

build=$1
patcher="$build/app/patcher.exe"
ticket=$(wine "$build/tools/svt-ticket.exe" 12 "a b c d e f g @PEL" | tr -d '\r')
[ -n "$ticket" ] || { echo "no ticket from svt-ticket.exe"; exit 1; }

# Visible windows of the patcher started last (its main window, a message box, anything).
patcher_windows() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l; }

# Starts the patcher under `locale`; leaves its pid in $pid.
start_patcher() { LC_ALL=$1 wine "$patcher" "$ticket" >/dev/null 2>&1 & pid=$!; }

fail() { echo "FAIL: $*"; kill "$pid" 2>/dev/null; exit 1; }

start_patcher zh_CN.UTF-8
for _ in $(seq 600); do
    kill -0 "$pid" 2>/dev/null || break
    [ "$(patcher_windows)" -eq 0 ] || fail "a window appeared on the Chinese system"
    sleep 0.05
done
kill -0 "$pid" 2>/dev/null && fail "the patcher did not end on the Chinese system"
wait "$pid"
code=$?
[ "$code" -eq 0 ] || fail "exit code $code on the Chinese system"
echo "Chinese system: ended without a window"

start_patcher ko_KR.UTF-8
shown=
for _ in $(seq 600); do
    [ "$(patcher_windows)" -gt 0 ] && { shown=1; break; }
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
done
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
[ -n "$shown" ] || { echo "FAIL: no main window on the Korean system"; exit 1; }
echo "Korean system: the main window showed"
