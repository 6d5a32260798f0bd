#!/usr/bin/env bash
# Resume benchmark: how many bytes of the patch archives the patcher fetches again after its run
# was interrupted, against the archives' sizes, on a history of three archives of about 70 MB
# each served by nginx at a limited rate per connection (a player's line, not loopback's).
#
#   bench/resume.sh BUILD_DIR      (run by ./run bench resume, which exports the Wine prefix)
#
# Cases, each from the oldest build to the newest, the second run left to end by itself:
#   kill at 60 %     the patcher's process is killed outright when about 60 % of the first
#                    archive is on disk; a second run brings the client up to date.
#   kill after apply the process is killed as soon as the first archive's step version is
#                    recorded (VERSION.CFG); a second run brings the client up to date.
#   cut at 60 %      the server's connection breaks once, at about 60 % of the first archive;
#                    the run must end without a message box.
# Bytes are those nginx logged as sent ($body_bytes_sent), so what was in flight when a process
# was killed counts as fetched. Baseline: curl killed at the same point and resumed with -C -.
# Every run's end state (files, registry version) is checked against unzip's.
#
# SVT_BENCH_ARCHIVE_MB sets the archives' total size (default 210), SVT_BENCH_RATE_MB the rate
# per connection in MB/s (default 20).
set -euo pipefail

BENCH_NAME=resume
BUILD_DIR=$(cd "${1:?usage: resume.sh BUILD_DIR}" && pwd)
SOURCE_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
ARCHIVE_MB=${SVT_BENCH_ARCHIVE_MB:-210}
RATE_MB=${SVT_BENCH_RATE_MB:-20}
PATCHER_TIMEOUT=300
# What only the patcher writes into the game folder: left out of the comparison.
OWN_FILES=(patcher.exe VERSION.CFG game_started.txt)
# shellcheck source=bench/lib/patch_bench.sh
. "$SOURCE_DIR/bench/lib/patch_bench.sh"

require_built app/patcher.exe tools/svt-publish.exe tools/svt-ticket.exe tools/Sorvanta.exe
patch_server_port

WORK=$(mktemp -d "$BUILD_DIR/tmp/svt-bench-resume.XXXXXX")
remember_shortcut
CUT_PID=

cleanup() {
    set +e
    [ -n "$CUT_PID" ] && kill "$CUT_PID" 2>/dev/null
    bench_cleanup
}
trap cleanup EXIT
trap 'exit 130' INT TERM

log_lines() { wc -l <"$WORK/nginx/timed.log"; }

# sent_since LINE ARCHIVE: the body bytes nginx sent for the archive after that log line.
sent_since() {
    tail -n +"$(($1 + 1))" "$WORK/nginx/timed.log" |
        awk -v path="/svtpatch/sorvanta/$2" '$4 == path { sum += $7 } END { printf "%d", sum }'
}

size_of() { stat -c %s "$SERVED/$1"; }

# The largest file that appeared in the client's root since it was installed.
largest_new_file() {
    { find "$1" -maxdepth 1 -type f -newer "$1/.installed" -printf '%s\n' 2>/dev/null; echo 0; } |
        sort -n | tail -1
}

install_marked() {
    install_client "$1"
    touch "$1/.installed"
    register_client "$1"
}

# The client holds the newest build, recorded, with the game started: as unzip's result.
check_result() {
    local client=$1 excludes=() name version
    for name in "${OWN_FILES[@]}" .installed; do excludes+=(-x "$name"); done
    for _ in $(seq 500); do [ -f "$client/game_started.txt" ] && break; sleep 0.02; done
    [ -f "$client/game_started.txt" ] || fail "$2: the game was not started"
    version=$(registry_version)
    [ "$version" = "$NEWEST" ] || fail "$2: the registry holds version ${version:-(none)}, not $NEWEST"
    [ "$(cat "$client/VERSION.CFG" 2>/dev/null)" = "$NEWEST" ] || fail "$2: VERSION.CFG is not $NEWEST"
    diff -r -q "${excludes[@]}" "$WORK/client-native" "$client" >&2 ||
        fail "$2: the game folder differs from unzip's"
    # Nothing of the patcher's own is left in the game folder.
    leftovers=$(cd "$client" && ls -A | grep -v -x -F -f <(ls -A "$WORK/client-native"; printf '%s\n' "${OWN_FILES[@]}" .installed) || true)
    [ -z "$leftovers" ] || fail "$2: left in the game folder: $leftovers"
}

run_to_end() {
    start_patcher "$1"
    wait_for_patcher "$PATCHER_TIMEOUT" || true
    wait "$PATCHER_PID" || fail "$2: the patcher ended with an error"
    PATCHER_PID=
    check_result "$1" "$2"
}

native_result() {
    local client=$WORK/client-native archive
    install_client "$client"
    for archive in "${ARCHIVES[@]}"; do
        unzip -o -q "$SERVED/$archive" -d "$client" || fail "unzip failed on $archive"
    done
}

report() {
    printf '%s: %-18s %-20s %12s bytes fetched again (%5.1f %% of %s bytes)%s\n' "$BENCH_NAME" "$1" "$2" \
        "$3" "$(awk -v a="$3" -v b="$4" 'BEGIN { print 100 * a / b }')" "$4" "${5:-}"
}

# curl killed when 60 % of the first archive is on disk, then resumed with -C -.
baseline_kill() {
    local archive=${ARCHIVES[0]} size file=$WORK/curl.part start sent
    size=$(size_of "$archive")
    rm -f "$file"
    start=$(log_lines)
    curl -s -f -o "$file" "http://127.0.0.1:$PORT/svtpatch/sorvanta/$archive" &
    local pid=$!
    while kill -0 "$pid" 2>/dev/null; do
        [ "$(stat -c %s "$file" 2>/dev/null || echo 0)" -ge $((size * 6 / 10)) ] && break
        sleep 0.02
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    sleep 0.3  # nginx logs the broken request once it notices
    curl -s -f -C - -o "$file" "http://127.0.0.1:$PORT/svtpatch/sorvanta/$archive" || fail "curl -C - failed"
    cmp -s "$file" "$SERVED/$archive" || fail "curl's resumed file differs"
    sent=$(sent_since "$start" "$archive")
    report "kill at 60 %" "curl, then -C -" $((sent - size)) "$size"
}

patcher_kill_at_60() {
    local client=$WORK/client-kill archive=${ARCHIVES[0]} size start sent kept
    size=$(size_of "$archive")
    install_marked "$client"
    start=$(log_lines)
    start_patcher "$client"
    wait_for_patcher "$PATCHER_TIMEOUT" "[ \"\$(largest_new_file '$client')\" -ge $((size * 6 / 10)) ]" &&
        fail "kill at 60 %: the patcher ended before 60 % of $archive had arrived"
    kept=$(largest_new_file "$client")
    kill_patcher
    sleep 0.3
    run_to_end "$client" "kill at 60 %"
    sent=$(sent_since "$start" "$archive")
    report "kill at 60 %" "patcher" $((sent - size)) "$size" " (killed with $kept bytes on disk)"
}

patcher_kill_after_apply() {
    local client=$WORK/client-applied first=${ARCHIVES[0]} step start sent total=0 sizes=0 archive
    step=$(archive_version "$first")
    install_marked "$client"
    start=$(log_lines)
    start_patcher "$client"
    wait_for_patcher "$PATCHER_TIMEOUT" "[ \"\$(cat '$client/VERSION.CFG' 2>/dev/null)\" = $step ]" &&
        fail "kill after apply: the patcher ended without recording $step on its way"
    kill_patcher
    local second
    second=$(log_lines)
    run_to_end "$client" "kill after apply"
    for archive in "${ARCHIVES[@]}"; do
        sent=$(sent_since "$start" "$archive")
        total=$((total + sent))
        sizes=$((sizes + $(size_of "$archive")))
    done
    report "kill after apply" "patcher, $first" "$(sent_since "$second" "$first")" "$(size_of "$first")" \
        " (second run)"
    report "kill after apply" "patcher, all" $((total - sizes)) "$sizes"
}

# The first archive's downloads come from the test server, which breaks the first one after 60 %
# of the file (nginx passes the break on) and answers the others whole or from their range.
patcher_cut_at_60() {
    local client=$WORK/client-cut archive=${ARCHIVES[0]} size start sent
    size=$(size_of "$archive")
    stop_server
    rm -f "$WORK/cut.port"
    setsid python3 "$SOURCE_DIR/tests/servers/http_test_server.py" --root "$WORK/www" \
        --port-file "$WORK/cut.port" --lifetime 600 >"$WORK/cut.log" 2>&1 </dev/null &
    CUT_PID=$!
    for _ in $(seq 100); do [ -s "$WORK/cut.port" ] && break; sleep 0.1; done
    [ -s "$WORK/cut.port" ] || fail "the test server did not start"
    cat >"$WORK/cut.conf" <<CONF
limit_rate $((RATE_MB * 1048576));
location = /svtpatch/sorvanta/$archive {
    if (\$request_method = GET) {
        rewrite ^ /once/bench/$((size * 6 / 10))\$uri break;
        proxy_pass http://127.0.0.1:$(cat "$WORK/cut.port");
    }
}
CONF
    start_server "$WORK/cut.conf"
    install_marked "$client"
    start=$(log_lines)
    run_to_end "$client" "cut at 60 %"
    sent=$(sent_since "$start" "$archive")
    report "cut at 60 %" "patcher" $((sent - size)) "$size" " (no message box)"
    kill "$CUT_PID" 2>/dev/null || true
    CUT_PID=
}

start_xvfb 151
wine cmd /c exit >/dev/null 2>&1 </dev/null || true  # Wine's desktop process, on our display
publish_history
find_versions
native_result
echo "limit_rate $((RATE_MB * 1048576));" >"$WORK/limit_rate.conf"
start_server "$WORK/limit_rate.conf"
TICKET=$(wine "$BUILD_DIR/tools/svt-ticket.exe" 12 "$TICKET_TEXT" | tr -d '\r')
printf '%s: %d archives (%s), nginx at %d MB/s per connection\n' "$BENCH_NAME" "${#ARCHIVES[@]}" \
    "$(for a in "${ARCHIVES[@]}"; do printf '%s %d MB; ' "$a" $(($(size_of "$a") / 1048576)); done | sed 's/; $//')" "$RATE_MB"

baseline_kill
patcher_kill_at_60
patcher_kill_after_apply
patcher_cut_at_60
exit 0
