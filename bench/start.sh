#!/usr/bin/env bash
# Start benchmark: how long patcher.exe (under Wine, on a display of its own) takes from its start
# to its first requests to the patch server, for a client of 30,000 extra files in 300 folders
# beside the same client without them. The start must not grow with the client.
#
#   bench/start.sh BUILD_DIR      (run by ./run bench start, which exports the Wine prefix)
#
# The client is at the server's newest build and starts the game by itself, so a run ends on its
# own. Two figures per run, from the server's log (each request's arrival to the millisecond; the
# notice page, which the browser control asks for whenever it likes, does not count): the first
# request, which goes out before the window is made, and the second, the first one the window's
# run makes itself (after its start-up steps). The first start of a client sweeps its folders
# once for what older versions left; that start is printed apart from the later ones.
#
# SVT_BENCH_ROUNDS sets the number of later starts per client (default 7; the best is
# reported), SVT_BENCH_FILES and SVT_BENCH_FOLDERS the extra files and folders (30000, 300).
set -euo pipefail

BUILD_DIR=$(cd "${1:?usage: start.sh BUILD_DIR}" && pwd)
SOURCE_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
ROUNDS=${SVT_BENCH_ROUNDS:-7}
FILES=${SVT_BENCH_FILES:-30000}
FOLDERS=${SVT_BENCH_FOLDERS:-300}
PATCHER_TIMEOUT=120

BENCH_NAME=start
# shellcheck source=bench/lib/patch_bench.sh
. "$SOURCE_DIR/bench/lib/patch_bench.sh"

require_built app/patcher.exe tools/svt-publish.exe tools/svt-ticket.exe tools/Sorvanta.exe

patch_server_port

WORK=$(mktemp -d "$BUILD_DIR/tmp/svt-bench-start.XXXXXX")
HISTORY=$WORK/history
remember_shortcut
trap bench_cleanup EXIT
trap 'exit 130' INT TERM

publish() {
    python3 "$SOURCE_DIR/tools/make_sample_history.py" "$HISTORY" "$BUILD_DIR/tools/Sorvanta.exe" >/dev/null
    wine "$BUILD_DIR/tools/svt-publish.exe" --output "$(winpath "$WORK/www")" \
        --patcher "$(winpath "$BUILD_DIR/app/patcher.exe")" --patcher-version 1 \
        "$(winpath "$HISTORY")" >"$WORK/publish.log" 2>&1 || {
        cat "$WORK/publish.log" >&2
        fail "publishing failed"
    }
    NEWEST=$(ls "$HISTORY" | sort -n | tail -1)
}

# install_client FOLDER EXTRA_FILES: the newest build, with EXTRA_FILES more in FOLDERS folders.
install_client() {
    local folder=$1 extra=$2
    rm -rf "$folder" && mkdir -p "$folder"
    cp -a "$HISTORY/$NEWEST/." "$folder/"
    cp "$BUILD_DIR/app/patcher.exe" "$folder/patcher.exe"
    [ "$extra" -gt 0 ] || return 0
    python3 - "$folder" "$extra" "$FOLDERS" <<'PY'
import os, sys
root, files, folders = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
for i in range(files):
    folder = os.path.join(root, "DATA", "pack%03d" % (i % folders))
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "f%05d.dat" % i), "wb") as f:
        f.write(b"x" * 64)
PY
}

# register_client FOLDER [fresh]: the client key names FOLDER; "fresh" drops what earlier starts
# kept in the key first.
register_client() {
    local folder=$1 value
    [ "${2:-}" = fresh ] && { wine reg delete "$REGISTRY" /f >/dev/null 2>&1 || true; }
    wine reg add "$REGISTRY" /v PATH /t REG_SZ /d "$(winpath "$folder")\\Sorvanta.exe" /f >/dev/null 2>&1
    for value in VERSION:"$NEWEST" PatcherVersion:1 AUTOSTART:1 CHECKVERSION:"$NEWEST"; do
        wine reg add "$REGISTRY" /v "${value%%:*}" /t REG_DWORD /d "${value##*:}" /f >/dev/null 2>&1
    done
}

# Sets FIRST and SECOND to the seconds from the patcher's start to its first and second request.
run_patcher() {
    local client=$1 t0 skip waited=0
    rm -f "$client/game_started.txt"
    skip=$(wc -l <"$WORK/nginx/timed.log")
    t0=$(date +%s.%N)
    (cd "$client" && exec wine "$client/patcher.exe" "$TICKET" >/dev/null 2>&1) &
    PATCHER_PID=$!
    while kill -0 "$PATCHER_PID" 2>/dev/null; do
        sleep 0.05
        waited=$((waited + 1))
        [ "$waited" -lt $((PATCHER_TIMEOUT * 20)) ] || fail "the patcher did not end in $PATCHER_TIMEOUT s"
    done
    wait "$PATCHER_PID" || fail "the patcher ended with an error"
    PATCHER_PID=
    read -r FIRST SECOND < <(tail -n +"$((skip + 1))" "$WORK/nginx/timed.log" |
        grep -v ' "GET /svtpatch/Notice/' |
        awk -v t0="$t0" 'NR <= 2 { printf "%.3f ", $1 - $2 - t0 } END { print "" }')
    [ -n "${SECOND:-}" ] || fail "the server saw fewer than two requests of the patcher"
}

# first_start NAME EXTRA_FILES: installs the client and starts it once with a fresh client key.
first_start() {
    local name=$1 extra=$2 client=$WORK/client-$1
    install_client "$client" "$extra"
    register_client "$client" fresh
    run_patcher "$client"
    printf 'start: %-5s client, first start:  first request %.3f s, second request %.3f s\n' \
        "$name" "$FIRST" "$SECOND"
}

# later_start NAME: one more start of the client; adds its figures to NAME's lists.
later_start() {
    local name=$1
    register_client "$WORK/client-$name"
    run_patcher "$WORK/client-$name"
    eval "${name}_firsts+=($FIRST) ${name}_seconds+=($SECOND)"
}

start_xvfb 121
wine cmd /c exit >/dev/null 2>&1 </dev/null || true
publish
"$SOURCE_DIR/tools/patch_server.sh" start "$WORK/www" "$PORT" "$WORK/nginx" >/dev/null
TICKET=$(wine "$BUILD_DIR/tools/svt-ticket.exe" 12 "$TICKET_TEXT" | tr -d '\r')

first_start empty 0
first_start large "$FILES"
# The two clients take turns, so that a machine loaded by others weighs on both alike.
empty_firsts=() empty_seconds=() large_firsts=() large_seconds=()
for round in $(seq "$ROUNDS"); do
    if [ $((round % 2)) -eq 1 ]; then later_start empty; later_start large
    else later_start large; later_start empty; fi
done
# The best of the rounds: a start is never slowed by the client it starts, only by the load
# beside it; the medians are printed too.
for name in empty large; do
    eval "firsts=(\"\${${name}_firsts[@]}\") seconds=(\"\${${name}_seconds[@]}\")"
    eval "${name}_first=$(best "${firsts[@]}") ${name}_second=$(best "${seconds[@]}")"
    printf 'start: %-5s client, later starts: first request %.3f s, second request %.3f s (best of %d; medians %.3f s, %.3f s)\n' \
        "$name" "$(best "${firsts[@]}")" "$(best "${seconds[@]}")" "$ROUNDS" "$(median "${firsts[@]}")" "$(median "${seconds[@]}")"
done
printf 'start: client of %d extra files in %d folders vs. without them (later starts, best of each):\n' "$FILES" "$FOLDERS"
awk -v l="$large_first" -v e="$empty_first" 'BEGIN { printf "start: ratio first request  %.2f (wanted: at most 1.10)\n", l / e }'
awk -v l="$large_second" -v e="$empty_second" 'BEGIN { printf "start: ratio second request %.2f (wanted: at most 1.10)\n", l / e }'
