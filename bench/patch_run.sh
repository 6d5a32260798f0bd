#!/usr/bin/env bash
# Whole patch run benchmark: patcher.exe (under Wine, on a display of its own) brings a client from
# the oldest to the newest build of a generated history of a few hundred MB served by nginx, from
# its start until it has ended and the stand-in game has recorded its start; against the same work
# done natively: curl fetching the same archives and unzip -o -q of each into a copy of the same
# client. Both results must hold the same files. Prints both times and their ratio. The served
# tree is signed (svt-sign, the demo's key), and the patcher runs twice per round: as built
# (keyless) and built with the demo key (patcher_demo.exe), which checks the catalogue and every
# fetched file; the cost of the checks is printed too. The two patchers take turns at going first
# from round to round, so that a machine loaded by others weighs on both alike.
#
#   bench/patch_run.sh BUILD_DIR      (run by ./run bench, which exports the Wine prefix)
#
# Also printed: the time from the patcher's start to its first request to the patch server (the
# server's log has each request's arrival to the millisecond; the notice page, which the browser
# control asks for whenever it likes, does not count), and the peak working set the patcher
# writes to its run log at its end.
#
# A second case has the server limit each connection's rate (nginx limit_rate) so that curl
# takes about SVT_BENCH_LIMITED_SECONDS (default 10) for the archives: where the network is the
# limit, the patcher applies each archive while the next one downloads, and its whole run should
# take little longer than the downloads alone. It prints curl's time alone, the keyless patcher's
# whole run and their ratio, and checks the patcher's result against curl + unzip's.
#
# A third case ("one") is the rate-limited one for a patch of a single archive of about
# SVT_BENCH_ONE_ARCHIVE_MB (default 200), the common case of one version step: a history of
# three steps of that size is published and the client starts at the step before the last.
#
# Wine's desktop process is kept running by a resident empty window, as Windows' desktop always
# runs, so that no run pays its start; the full-speed case also prints the keyless patcher's time
# when each run starts the desktop itself. Memory is counted as the patcher's peak working set
# above that of an empty 1024 x 576 window program measured in the same round
# (bench/empty_window.cpp): both are printed, and their difference as the patcher's own share.
#
# SVT_BENCH_ARCHIVE_MB sets the archives' total size (default 300), SVT_BENCH_ROUNDS the number
# of rounds, each one run of all three (default 3; the median of each time is reported, the best
# start and the largest peak). SVT_BENCH_CASES chooses the cases: "full" (the server at full
# speed), "limited" (rate-limited), "one" (rate-limited, one archive), or any of them (the
# default, "full limited one").
set -euo pipefail

BENCH_NAME="patch run"
BUILD_DIR=$(cd "${1:?usage: patch_run.sh BUILD_DIR}" && pwd)
SOURCE_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
ARCHIVE_MB=${SVT_BENCH_ARCHIVE_MB:-300}
ROUNDS=${SVT_BENCH_ROUNDS:-3}
CASES=${SVT_BENCH_CASES:-full limited one}
ONE_ARCHIVE_MB=${SVT_BENCH_ONE_ARCHIVE_MB:-200}
LIMITED_SECONDS=${SVT_BENCH_LIMITED_SECONDS:-10}
PATCHER_TIMEOUT=600  # seconds; a patcher that shows a message box waits for ever
# What only the patcher writes into the game folder: left out of the comparison.
OWN_FILES=(patcher.exe VERSION.CFG game_started.txt)
# shellcheck source=bench/lib/patch_bench.sh
. "$SOURCE_DIR/bench/lib/patch_bench.sh"

DEMO_KEY=$BUILD_DIR/demo/key/operator.pem
EMPTY_WINDOW=$BUILD_DIR/bench/svt-bench-empty-window.exe
RESIDENT_PID=
require_built app/patcher.exe patcher_demo.exe tools/svt-publish.exe tools/svt-ticket.exe \
    tools/Sorvanta.exe tools/native/svt-sign demo/key/operator.pem bench/svt-bench-empty-window.exe
patch_server_port

WORK=$(mktemp -d "${TMPDIR:-/tmp}"/svt-bench-patch-run.XXXXXX)
remember_shortcut
cleanup() {
    [ -n "$RESIDENT_PID" ] && kill "$RESIDENT_PID" 2>/dev/null
    bench_cleanup
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The peak working set in KB of an empty window program, under the same Wine and desktop.
empty_window_kb() {
    local kb
    kb=$(wine "$EMPTY_WINDOW" 2>/dev/null | tr -d '\r')
    [[ "$kb" =~ ^[0-9]+$ ]] || fail "the empty window program reported no peak working set"
    echo "$kb"
}

# The history, published and then signed with the demo's key.
publish_signed_history() {
    publish_history
    "$BUILD_DIR/tools/native/svt-sign" --key "$DEMO_KEY" "$WORK/www" >>"$WORK/publish.log" 2>&1 ||
        fail "signing failed"
}

# install_patched_client FOLDER [PATCHER]: the oldest build with PATCHER (below the build
# folder, app/patcher.exe by default) as patcher.exe.
install_patched_client() {
    install_client "$1"
    cp "$BUILD_DIR/${2:-app/patcher.exe}" "$1/patcher.exe"
}

# The patcher's run logs, in the prefix's local application data.
RUN_LOGS=$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local/Sorvanta/logs

# Seconds from T0 to the arrival of the first request after line SKIP of the server's timed log.
first_request_after() {
    local t0=$1 skip=$2
    tail -n +"$((skip + 1))" "$WORK/nginx/timed.log" | grep -v ' "GET /svtpatch/Notice/' |
        awk -v t0="$t0" 'NR == 1 { printf "%.3f", $1 - $2 - t0; found = 1 } END { exit !found }'
}

# The peak working set in KB the newest run log ends with.
logged_peak_kb() {
    local newest
    newest=$(ls "$RUN_LOGS"/run-*.log 2>/dev/null | sort | tail -1)
    [ -n "$newest" ] && sed -n 's/.*run end: peak working set \([0-9]*\) KB.*/\1/p' "$newest" | tail -1
}

# Sets SECONDS_TAKEN to the time from the patcher's start until it has ended and the game has
# recorded its start, STARTUP_TAKEN to the time until its first request to the patch server and
# PEAK_KB to the peak working set it logged.
# run_patcher TICKET [PATCHER]: PATCHER below the build folder, app/patcher.exe by default.
run_patcher() {
    local client=$WORK/client-patcher ticket=$1 t0 t1 code=0 log_start timed_start
    install_patched_client "$client" "${2:-app/patcher.exe}"
    register_client "$client"
    log_start=$(wc -l <"$WORK/nginx/access.log")
    timed_start=$(wc -l <"$WORK/nginx/timed.log")
    t0=$(now)
    TICKET=$ticket start_patcher "$client"
    wait_for_patcher "$PATCHER_TIMEOUT"
    wait "$PATCHER_PID" || code=$?
    PATCHER_PID=
    [ "$code" -eq 0 ] || fail "the patcher ended with exit code $code"
    for _ in $(seq 1500); do
        [ -f "$client/game_started.txt" ] && break
        sleep 0.02
    done
    t1=$(now)
    [ -f "$client/game_started.txt" ] || fail "the patcher ended but the game was not started"
    check_patcher_result "$client" "$log_start"
    SECONDS_TAKEN=$(elapsed "$t0" "$t1")
    STARTUP_TAKEN=$(first_request_after "$t0" "$timed_start") ||
        fail "the server's log shows no request of the patcher"
    PEAK_KB=$(logged_peak_kb)
    [ -n "$PEAK_KB" ] || fail "the patcher's run log has no peak working set"
}

check_patcher_result() {
    local client=$1 log_start=$2 version fetched
    version=$(registry_version)
    [ "$version" = "$NEWEST" ] || fail "the registry holds version ${version:-(none)}, not $NEWEST"
    [ "$(cat "$client/VERSION.CFG" 2>/dev/null)" = "$NEWEST" ] || fail "VERSION.CFG is not $NEWEST"
    fetched=$(tail -n +"$((log_start + 1))" "$WORK/nginx/access.log" |
              grep -o 'GET /svtpatch/sorvanta/SORVANTA[0-9]*\.zip' | sed 's|.*/||' | sort -u)
    [ "$fetched" = "$(printf '%s\n' "${ARCHIVES[@]}")" ] ||
        fail "the patcher fetched other archives than ${ARCHIVES[*]}: $(tr '\n' ' ' <<<"$fetched")"
}

# Sets SECONDS_TAKEN to the time curl and unzip take for the same archives, or with "downloads"
# to curl's time alone (unzip then runs untimed, so that the client holds the result the
# patcher's is compared with).
run_natively() {
    local timed=${1:-all} client=$WORK/client-native downloads=$WORK/downloads t0 t1 archive args=()
    install_client "$client"
    rm -rf "$downloads" && mkdir "$downloads"
    for archive in "${ARCHIVES[@]}"; do
        args+=(-o "$downloads/$archive" "http://127.0.0.1:$PORT/svtpatch/sorvanta/$archive")
    done
    t0=$(now)
    curl -s -f "${args[@]}" || fail "curl could not fetch the archives"
    [ "$timed" = downloads ] && t1=$(now)
    for archive in "${ARCHIVES[@]}"; do
        unzip -o -q "$downloads/$archive" -d "$client" || fail "unzip failed on $archive"
    done
    [ "$timed" = downloads ] || t1=$(now)
    SECONDS_TAKEN=$(elapsed "$t0" "$t1")
}

case_chosen() { [[ " $CASES " == *" $1 "* ]]; }

compare_results() {
    local excludes=() name
    for name in "${OWN_FILES[@]}"; do excludes+=(-x "$name"); done
    diff -r -q "${excludes[@]}" "$WORK/client-native" "$WORK/client-patcher" >&2 ||
        fail "the patcher's game folder differs from unzip's"
}

# Whether Wine's desktop process of our prefix runs.
desktop_running() {
    local pid
    for pid in $(pgrep -f 'explorer.exe /desktop'); do
        tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && return 0
    done
    return 1
}

wait_for_no_desktop() {
    for _ in $(seq 300); do
        desktop_running || return 0
        sleep 0.1
    done
    fail "Wine's desktop process did not end"
}

# Wine's desktop process on our display, kept running by a resident window for every run.
start_resident() {
    wine "$EMPTY_WINDOW" --stay >/dev/null 2>&1 </dev/null &
    RESIDENT_PID=$!
    wine cmd /c exit >/dev/null 2>&1 </dev/null || true
}

stop_resident() {
    kill "$RESIDENT_PID" 2>/dev/null
    wait "$RESIDENT_PID" 2>/dev/null || true
    RESIDENT_PID=
    wait_for_no_desktop
}

start_xvfb
start_resident
publish_signed_history
find_versions
start_server
TICKET=$(wine "$BUILD_DIR/tools/svt-ticket.exe" 12 "$TICKET_TEXT" | tr -d '\r')

run_full_case() {
    # Rounds of all three, the median of each; the first round also warms the caches.
    native_times=() patcher_times=() signed_times=() startup_times=() signed_startup_times=()
    peaks=() signed_peaks=() empty_peaks=()
    run_keyless() {
        run_patcher "$TICKET"
        patcher_times+=("$SECONDS_TAKEN") startup_times+=("$STARTUP_TAKEN") peaks+=("$PEAK_KB")
        compare_results
    }
    run_signed() {
        run_patcher "$TICKET" patcher_demo.exe
        signed_times+=("$SECONDS_TAKEN") signed_startup_times+=("$STARTUP_TAKEN")
        signed_peaks+=("$PEAK_KB")
        compare_results
    }
    for round in $(seq "$ROUNDS"); do
        run_natively
        native_times+=("$SECONDS_TAKEN")
        empty_peaks+=("$(empty_window_kb)")
        if [ $((round % 2)) -eq 1 ]; then
            run_keyless
            run_signed
        else
            run_signed
            run_keyless
        fi
        echo "patch run: round $round: curl + unzip ${native_times[-1]} s, patcher ${patcher_times[-1]} s," \
            "patcher checking signatures ${signed_times[-1]} s; start to first request" \
            "${startup_times[-1]} s and ${signed_startup_times[-1]} s; peak working set" \
            "${peaks[-1]} KB and ${signed_peaks[-1]} KB, empty window ${empty_peaks[-1]} KB"
    done

    archive_mb=$(cd "$SERVED" && du -cm --apparent-size "${ARCHIVES[@]}" | tail -1 | cut -f1)
    entries=0
    for archive in "${ARCHIVES[@]}"; do
        entries=$((entries + $(unzip -Z1 "$SERVED/$archive" | grep -vc '/$')))
    done
    client_files=$(find "$HISTORY/$OLDEST" -type f | wc -l)
    client_mb=$(du -sm --apparent-size "$HISTORY/$OLDEST" | cut -f1)
    native=$(median "${native_times[@]}")
    patcher=$(median "${patcher_times[@]}")
    signed=$(median "${signed_times[@]}")
    printf 'patch run: client %s (%d files, %d MB) to %s: %d archives, %d MB, %d files\n' \
        "$OLDEST" "$client_files" "$client_mb" "$NEWEST" "${#ARCHIVES[@]}" "$archive_mb" "$entries"
    printf 'patch run: medians of %d rounds\n' "$ROUNDS"
    printf 'patch run: curl + unzip -o -q     %7.2f s\n' "$native"
    printf 'patch run: patcher.exe, whole run %7.2f s (under Wine: start to end and game started)\n' "$patcher"
    awk -v p="$patcher" -v n="$native" 'BEGIN { printf "patch run: ratio patcher/baseline %.2f\n", p / n }'
    printf 'patch run: patcher.exe, signatures checked %7.2f s (catalogue, then size and SHA-256 of every fetched file)\n' "$signed"
    awk -v s="$signed" -v p="$patcher" 'BEGIN { printf "patch run: cost of the signature checks %+.1f %% (of the medians)\n", 100 * (s - p) / p }'
    # The two runs of one round ran side by side, under the same load: their difference is the
    # steadier measure on a machine others use.
    costs=()
    for i in "${!signed_times[@]}"; do
        costs+=("$(awk -v s="${signed_times[$i]}" -v p="${patcher_times[$i]}" 'BEGIN { printf "%.2f", 100 * (s - p) / p }')")
    done
    printf 'patch run: cost of the signature checks %+.1f %% (median of the rounds: %s)\n' "$(median "${costs[@]}")" \
        "$(printf '%+.1f ' "${costs[@]}" | sed 's/ $//')"
    printf 'patch run: start to first request %6.3f s, signatures checked %6.3f s (process start to its first request, warm wineserver)\n' \
        "$(best "${startup_times[@]}")" "$(best "${signed_startup_times[@]}")"
    awk -v a="$(largest "${peaks[@]}")" -v b="$(largest "${signed_peaks[@]}")" \
        'BEGIN { printf "patch run: peak working set %6.1f MB, signatures checked %6.1f MB (the largest of the rounds)\n", a / 1024, b / 1024 }'
    print_own_memory "" "$(largest "${peaks[@]}")" "$(largest "${signed_peaks[@]}")" "${empty_peaks[@]}"
    run_cold_desktop "$native"
}

# The keyless patcher again, each run starting Wine's desktop process itself (as the first
# program after a login would), against the same curl + unzip median NATIVE.
run_cold_desktop() {
    local native=$1 cold_times=() cold
    stop_resident
    for _ in $(seq "$ROUNDS"); do
        run_patcher "$TICKET"
        cold_times+=("$SECONDS_TAKEN")
        compare_results
        wait_for_no_desktop
    done
    start_resident
    cold=$(median "${cold_times[@]}")
    printf 'patch run: patcher.exe, whole run, starting Wine'"'"'s desktop itself %7.2f s (rounds: %s)\n' \
        "$cold" "$(printf '%s ' "${cold_times[@]}" | sed 's/ $//')"
    awk -v p="$cold" -v n="$native" 'BEGIN { printf "patch run: ratio patcher/baseline, desktop started by each run %.2f (with a resident desktop: above)\n", p / n }'
}

# print_own_memory LABEL PATCHER_KB SIGNED_KB EMPTY_KB...: the patcher's peak above the empty
# window's (the largest of the rounds each; SIGNED_KB may be empty).
print_own_memory() {
    local label=$1 patcher=$2 signed=$3 empty
    shift 3
    empty=$(largest "$@")
    awk -v l="$label" -v p="$patcher" -v s="$signed" -v e="$empty" 'BEGIN {
        printf "patch run: %spatcher peak %6.1f MB, empty 1024x576 window peak %6.1f MB, patcher'"'"'s own %6.1f MB", l, p / 1024, e / 1024, (p - e) / 1024
        if (s != "") printf "; signatures checked: own %6.1f MB", (s - e) / 1024
        printf " (wanted: own at most 20 MB)\n" }'
}

# The same archives from a server that limits each connection to the rate at which curl takes
# about LIMITED_SECONDS for them all.
run_limited_case() {
    local label=${1:-rate-limited} bytes rate limited_curl=() limited_patcher=() ratios=() round curl_alone patcher
    local limited_peaks=() limited_empty=()
    bytes=$(cd "$SERVED" && du -cb --apparent-size "${ARCHIVES[@]}" | tail -1 | cut -f1)
    rate=$((bytes / LIMITED_SECONDS))
    stop_server
    echo "limit_rate $rate;" >"$WORK/limit_rate.conf"
    start_server "$WORK/limit_rate.conf"
    for round in $(seq "$ROUNDS"); do
        run_natively downloads
        limited_curl+=("$SECONDS_TAKEN")
        limited_empty+=("$(empty_window_kb)")
        run_patcher "$TICKET"
        limited_patcher+=("$SECONDS_TAKEN") limited_peaks+=("$PEAK_KB")
        compare_results
        ratios+=("$(awk -v p="${limited_patcher[-1]}" -v c="${limited_curl[-1]}" 'BEGIN { printf "%.2f", p / c }')")
        echo "patch run: $label round $round: curl alone ${limited_curl[-1]} s, patcher" \
            "${limited_patcher[-1]} s, ratio ${ratios[-1]}; peak working set ${limited_peaks[-1]} KB," \
            "empty window ${limited_empty[-1]} KB"
    done
    curl_alone=$(median "${limited_curl[@]}")
    patcher=$(median "${limited_patcher[@]}")
    awk -v r="$rate" -v l="$label" -v n="${#ARCHIVES[@]}" -v b="$bytes" 'BEGIN { printf "patch run: %s: %d archive(s), %d MB; nginx limit_rate %.1f MB/s per connection\n", l, n, b / 1048576, r / 1048576 }'
    printf 'patch run: %s: curl alone (downloads only) %7.2f s\n' "$label" "$curl_alone"
    printf 'patch run: %s: patcher.exe, whole run      %7.2f s (keyless)\n' "$label" "$patcher"
    awk -v p="$patcher" -v c="$curl_alone" -v l="$label" 'BEGIN { printf "patch run: %s: ratio patcher/downloads %.2f (of the medians; wanted: at most 1.03)\n", l, p / c }'
    printf 'patch run: %s: ratio patcher/downloads %.2f (median of the rounds: %s)\n' "$label" \
        "$(median "${ratios[@]}")" "$(printf '%s ' "${ratios[@]}" | sed 's/ $//')"
    print_own_memory "$label: " "$(largest "${limited_peaks[@]}")" "" "${limited_empty[@]}"
}

# One step of about ONE_ARCHIVE_MB: a history of three such steps, the client at the one before
# the last.
run_one_archive_case() {
    stop_server
    rm -rf "$WORK/www" "$WORK/history"
    ARCHIVE_MB=$((3 * ONE_ARCHIVE_MB))
    publish_signed_history
    find_versions
    OLDEST=$(ls "$HISTORY" | sort -n | tail -2 | head -1)
    ARCHIVES=("${ARCHIVES[-1]}")
    start_server
    run_limited_case "one archive, rate-limited"
}

case_chosen full && run_full_case
case_chosen limited && run_limited_case
case_chosen one && run_one_archive_case
exit 0
