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
# SVT_BENCH_ARCHIVE_MB sets the archives' total size (default 300), SVT_BENCH_ROUNDS the number
# of rounds, each one run of all three (default 3; the median of each time is reported, the best
# start and the largest peak). SVT_BENCH_CASES chooses the cases: "full" (the server at full
# speed), "limited" (rate-limited), or both (the default, "full limited").
set -euo pipefail

BENCH_NAME="patch run"
BUILD_DIR=$(cd "${1:?usage: patch_run.sh BUILD_DIR}" && pwd)
SOURCE_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
ARCHIVE_MB=${SVT_BENCH_ARCHIVE_MB:-300}
ROUNDS=${SVT_BENCH_ROUNDS:-3}
CASES=${SVT_BENCH_CASES:-full limited}
LIMITED_SECONDS=${SVT_BENCH_LIMITED_SECONDS:-10}
PATCHER_TIMEOUT=600  # seconds; a patcher that shows a message box waits for ever
# What only the patcher writes into the game folder: left out of the comparison.
OWN_FILES=(patcher.exe VERSION.CFG game_started.txt)
# shellcheck source=bench/lib/patch_bench.sh
. "$SOURCE_DIR/bench/lib/patch_bench.sh"

DEMO_KEY=$BUILD_DIR/demo/key/operator.pem
require_built app/patcher.exe patcher_demo.exe tools/svt-publish.exe tools/svt-ticket.exe \
    tools/Sorvanta.exe tools/native/svt-sign demo/key/operator.pem
patch_server_port

WORK=$(mktemp -d "${TMPDIR:-/tmp}"/svt-bench-patch-run.XXXXXX)
remember_shortcut
trap bench_cleanup EXIT
trap 'exit 130' INT TERM

best() { printf '%s\n' "$@" | sort -g | head -1; }
largest() { printf '%s\n' "$@" | sort -g | tail -1; }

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

start_xvfb
wine cmd /c exit >/dev/null 2>&1 </dev/null || true  # Wine's desktop process, on our display
publish_signed_history
find_versions
start_server
TICKET=$(wine "$BUILD_DIR/tools/svt-ticket.exe" 12 "$TICKET_TEXT" | tr -d '\r')

run_full_case() {
    # Rounds of all three, the median of each; the first round also warms the caches.
    native_times=() patcher_times=() signed_times=() startup_times=() signed_startup_times=()
    peaks=() signed_peaks=()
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
            "${peaks[-1]} KB and ${signed_peaks[-1]} KB"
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
}

# The same archives from a server that limits each connection to the rate at which curl takes
# about LIMITED_SECONDS for them all.
run_limited_case() {
    local bytes rate limited_curl=() limited_patcher=() ratios=() round curl_alone patcher
    bytes=$(cd "$SERVED" && du -cb --apparent-size "${ARCHIVES[@]}" | tail -1 | cut -f1)
    rate=$((bytes / LIMITED_SECONDS))
    stop_server
    echo "limit_rate $rate;" >"$WORK/limit_rate.conf"
    start_server "$WORK/limit_rate.conf"
    for round in $(seq "$ROUNDS"); do
        run_natively downloads
        limited_curl+=("$SECONDS_TAKEN")
        run_patcher "$TICKET"
        limited_patcher+=("$SECONDS_TAKEN")
        compare_results
        ratios+=("$(awk -v p="${limited_patcher[-1]}" -v c="${limited_curl[-1]}" 'BEGIN { printf "%.2f", p / c }')")
        echo "patch run: rate-limited round $round: curl alone ${limited_curl[-1]} s, patcher" \
            "${limited_patcher[-1]} s, ratio ${ratios[-1]}"
    done
    curl_alone=$(median "${limited_curl[@]}")
    patcher=$(median "${limited_patcher[@]}")
    awk -v r="$rate" 'BEGIN { printf "patch run: rate-limited: nginx limit_rate %.1f MB/s per connection\n", r / 1048576 }'
    printf 'patch run: rate-limited: curl alone (downloads only) %7.2f s\n' "$curl_alone"
    printf 'patch run: rate-limited: patcher.exe, whole run      %7.2f s (keyless)\n' "$patcher"
    awk -v p="$patcher" -v c="$curl_alone" 'BEGIN { printf "patch run: rate-limited: ratio patcher/downloads %.2f (of the medians; wanted: at most 1.10)\n", p / c }'
    printf 'patch run: rate-limited: ratio patcher/downloads %.2f (median of the rounds: %s)\n' \
        "$(median "${ratios[@]}")" "$(printf '%s ' "${ratios[@]}" | sed 's/ $//')"
}

case_chosen full && run_full_case
case_chosen limited && run_limited_case
exit 0
