#!/usr/bin/env bash
# What hashing costs a download: the patcher's download manager (under Wine) fetches the same
# large files from nginx on loopback without hashing, hashed on the transfer's worker between its
# writes, and through the transfer digest with its hashing thread, the three taking turns round
# after round; each file counts until its digest is in hand. The same again for many small files,
# as a run of repairs fetches them. Prints the medians and the cost of each way of hashing against
# the run without.
#   bench/transfer_hashing.sh BUILD_DIR      (SVT_BENCH_ROUNDS: rounds, default 5)
set -euo pipefail

BUILD_DIR=$(cd "${1:?usage: transfer_hashing.sh BUILD_DIR}" && pwd)
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
BENCH_EXE=$BUILD_DIR/bench/svt-bench-transfer-hashing.exe
[ -f "$BENCH_EXE" ] || { echo "transfer hashing: $BENCH_EXE not built" >&2; exit 1; }
ROUNDS=${SVT_BENCH_ROUNDS:-5}

FILES=(SORVANTA01001.zip SORVANTA01002.zip SORVANTA01003.zip)
FILE_MB=100

WORK=$(mktemp -d "${TMPDIR:-/tmp}"/svt-bench-transfer-hashing.XXXXXX)
cleanup() {
    "$HERE/../tools/patch_server.sh" stop "$WORK/nginx" >/dev/null 2>&1 || true
    rm -rf "$WORK"
}
trap cleanup EXIT

winpath() { echo "Z:${1//\//\\}"; }
free_port() {
    /usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

SMALL_COUNT=200
SMALL_KB=64
SERVED=$WORK/www/svtpatch/sorvanta
mkdir -p "$SERVED"
for f in "${FILES[@]}"; do head -c "${FILE_MB}M" /dev/urandom >"$SERVED/$f"; done
SMALL=()
for i in $(seq -w "$SMALL_COUNT"); do
    head -c "${SMALL_KB}K" /dev/urandom >"$SERVED/small$i.bin"
    SMALL+=("small$i.bin")
done
PORT=$(free_port)
"$HERE/../tools/patch_server.sh" start "$WORK/www" "$PORT" "$WORK/nginx" >/dev/null

# Fetches the named files every way into OUT, checks them, and prints a line per way.
measure() {
    local title=$1 out=$2 total=$3
    shift 3
    local result base f
    result=$(wine "$BENCH_EXE" "127.0.0.1:$PORT" "$(winpath "$out")" "$ROUNDS" "$@" | tr -d '\r')
    for f in "$@"; do
        cmp -s "$SERVED/$f" "$out/$f" || { echo "transfer hashing: $f differs" >&2; exit 1; }
    done
    printf 'transfer hashing: %s, medians of %d rounds\n' "$title" "$ROUNDS"
    base=$(echo "$result" | head -1 | cut -d'|' -f2)
    echo "$result" | while IFS='|' read -r label median best; do
        awk -v l="$label" -v m="$median" -v b="$best" -v base="$base" -v mb="$total" \
            'BEGIN { printf "transfer hashing: %-32s %6.2f s (best %6.2f s) %6.1f MB/s  %+6.1f %%\n", l, m, b, mb / m, 100 * (m - base) / base }'
    done
}

total=$((FILE_MB * ${#FILES[@]}))
measure "${#FILES[@]} files, $total MB from nginx on loopback" "$WORK/out" "$total" "${FILES[@]}"
measure "$SMALL_COUNT files of $SMALL_KB KB" "$WORK/out-small" \
    "$(awk -v n="$SMALL_COUNT" -v k="$SMALL_KB" 'BEGIN { print n * k / 1024 }')" "${SMALL[@]}"
