#!/usr/bin/env bash
# HTTP download benchmark: the patcher's download manager (under Wine) against curl, fetching the
# same large files from nginx on loopback into a folder; prints the times and their ratio.
#   bench/http_download.sh BUILD_DIR
set -euo pipefail

BUILD_DIR=$(cd "${1:?usage: http_download.sh BUILD_DIR}" && pwd)
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
BENCH_EXE=$BUILD_DIR/bench/svt-bench-http.exe
[ -f "$BENCH_EXE" ] || { echo "http: $BENCH_EXE not built" >&2; exit 1; }

FILES=(SORVANTA01001.zip SORVANTA01002.zip SORVANTA01003.zip)
FILE_MB=100

WORK=$(mktemp -d "${TMPDIR:-/tmp}"/svt-bench-http.XXXXXX)
cleanup() {
    "$HERE/../tools/patch_server.sh" stop "$WORK/nginx" >/dev/null 2>&1 || true
    rm -rf "$WORK"
}
trap cleanup EXIT

winpath() { echo "Z:${1//\//\\}"; }
now() { date +%s.%N; }
free_port() {
    /usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

echo "http: generating ${#FILES[@]} x $FILE_MB MB in $WORK"
SERVED=$WORK/www/svtpatch/sorvanta
mkdir -p "$SERVED"
for f in "${FILES[@]}"; do head -c "${FILE_MB}M" /dev/urandom >"$SERVED/$f"; done
PORT=$(free_port)
"$HERE/../tools/patch_server.sh" start "$WORK/www" "$PORT" "$WORK/nginx" >/dev/null
BASE=http://127.0.0.1:$PORT/svtpatch/sorvanta

run_curl() {
    rm -rf "$WORK/out-curl" && mkdir "$WORK/out-curl"
    local args=() f t0 t1
    for f in "${FILES[@]}"; do args+=(-o "$WORK/out-curl/$f" "$BASE/$f"); done
    t0=$(now)
    curl -s -f "${args[@]}"
    t1=$(now)
    awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }'
}

# Prints the wall time and the asynchronous and synchronous times measured inside the process.
run_patcher() {
    rm -rf "$WORK/out-svt"
    local t0 t1 inner
    t0=$(now)
    inner=$(wine "$BENCH_EXE" "127.0.0.1:$PORT" "$(winpath "$WORK/out-svt")" "${FILES[@]}" | tr -d '\r')
    t1=$(now)
    local f
    for f in "${FILES[@]}"; do
        cmp -s "$SERVED/$f" "$WORK/out-svt/$f" && cmp -s "$SERVED/$f" "$WORK/out-svt/sync/$f" ||
            { echo "http: the patcher's copy of $f differs" >&2; exit 1; }
    done
    awk -v a="$t0" -v b="$t1" -v i="$inner" 'BEGIN { printf "%.3f %s", b - a, i }'
}

best() { printf '%s\n' "$@" | sort -g | head -1; }

# Two rounds, alternating, best of each: the first round also warms caches.
c1=$(run_curl); read -r w1 a1 s1 <<<"$(run_patcher)"
c2=$(run_curl); read -r w2 a2 s2 <<<"$(run_patcher)"
c=$(best "$c1" "$c2"); a=$(best "$a1" "$a2"); s=$(best "$s1" "$s2"); w=$(best "$w1" "$w2")
total=$((FILE_MB * ${#FILES[@]}))
printf 'http: %d files, %d MB from nginx on loopback\n' "${#FILES[@]}" "$total"
printf 'http: curl                      %6.2f s  %7.1f MB/s\n' "$c" "$(awk -v t="$c" -v m="$total" 'BEGIN { print m / t }')"
printf 'http: patcher, asynchronous     %6.2f s  %7.1f MB/s (under Wine)\n' "$a" "$(awk -v t="$a" -v m="$total" 'BEGIN { print m / t }')"
printf 'http: patcher, synchronous      %6.2f s  %7.1f MB/s (under Wine)\n' "$s" "$(awk -v t="$s" -v m="$total" 'BEGIN { print m / t }')"
printf 'http: patcher process, wall     %6.2f s  (both passes, Wine start included)\n' "$w"
awk -v a="$a" -v s="$s" -v c="$c" 'BEGIN { printf "http: throughput ratio patcher/curl: asynchronous %.2f, synchronous %.2f\n", c / a, c / s }'
