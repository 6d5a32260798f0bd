#!/usr/bin/env bash
# Many small files, as a file check that finds a whole folder missing repairs them: the
# patcher's download manager (under Wine) one transfer after another, with and without a size
# query before each, and all of them as one batch on one worker (what the repair does), against
# curl fetching the same files over one kept-alive connection; prints files per second.
#   bench/small_files.sh BUILD_DIR [COUNT]
set -euo pipefail

BUILD_DIR=$(cd "${1:?usage: small_files.sh BUILD_DIR [COUNT]}" && pwd)
COUNT=${2:-2000}
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
BENCH_EXE=$BUILD_DIR/bench/svt-bench-small.exe
[ -f "$BENCH_EXE" ] || { echo "small: $BENCH_EXE not built" >&2; exit 1; }

WORK=$(mktemp -d "${TMPDIR:-/tmp}"/svt-bench-small.XXXXXX)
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

SERVED=$WORK/www/svtpatch/sorvanta/package/small
mkdir -p "$SERVED"
/usr/bin/python3 - "$SERVED" "$COUNT" <<'PY'
import os, sys
folder, count = sys.argv[1], int(sys.argv[2])
for i in range(count):
    with open(os.path.join(folder, "f%05d.bin" % i), "wb") as f:
        f.write(os.urandom(1000 + i % 3000))
PY
PORT=$(free_port)
"$HERE/../tools/patch_server.sh" start "$WORK/www" "$PORT" "$WORK/nginx" >/dev/null
BASE=http://127.0.0.1:$PORT/svtpatch/sorvanta/package/small

run_curl() {
    rm -rf "$WORK/out-curl" && mkdir "$WORK/out-curl"
    local i t0 t1
    : >"$WORK/curl.cfg"
    for ((i = 0; i < COUNT; i++)); do
        printf 'url = "%s/f%05d.bin"\noutput = "%s/out-curl/f%05d.bin"\n' "$BASE" "$i" "$WORK" "$i" >>"$WORK/curl.cfg"
    done
    t0=$(now)
    curl -s -f -K "$WORK/curl.cfg"
    t1=$(now)
    awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }'
}

run_patcher() {
    rm -rf "$WORK/out-svt"
    local times f
    times=$(wine "$BENCH_EXE" "127.0.0.1:$PORT" "$(winpath "$WORK/out-svt")" "$COUNT" | tr -d '\r')
    for f in "$SERVED"/*; do
        cmp -s "$f" "$WORK/out-svt/direct/${f##*/}" || { echo "small: the patcher's copy of ${f##*/} differs" >&2; exit 1; }
        cmp -s "$f" "$WORK/out-svt/batch/${f##*/}" || { echo "small: the batch's copy of ${f##*/} differs" >&2; exit 1; }
    done
    echo "$times"
}

best() { printf '%s\n' "$@" | sort -g | head -1; }
rate() { awk -v t="$1" -v n="$COUNT" 'BEGIN { printf "%8.1f", n / t }'; }

c1=$(run_curl); read -r q1 d1 b1 <<<"$(run_patcher)"
c2=$(run_curl); read -r q2 d2 b2 <<<"$(run_patcher)"
c=$(best "$c1" "$c2"); q=$(best "$q1" "$q2"); d=$(best "$d1" "$d2"); b=$(best "$b1" "$b2")
printf 'small: %d files of 1-4 KB from nginx on loopback\n' "$COUNT"
printf 'small: curl, one kept-alive connection  %6.2f s  %s files/s\n' "$c" "$(rate "$c")"
printf 'small: patcher, size query + transfer   %6.2f s  %s files/s (under Wine)\n' "$q" "$(rate "$q")"
printf 'small: patcher, transfer alone          %6.2f s  %s files/s (under Wine)\n' "$d" "$(rate "$d")"
printf 'small: patcher, one batch (the repair)  %6.2f s  %s files/s (under Wine)\n' "$b" "$(rate "$b")"
