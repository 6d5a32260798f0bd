#!/usr/bin/env bash
# SHA-256 benchmark: the patcher's own SHA-256 (what checks each fetched file of a signed patch
# set) against the platform provider's under Wine and sha256sum natively, on the same amount of
# bytes; prints the throughput of each.
#   bench/sha256.sh BUILD_DIR      (run by ./run bench, which exports the Wine prefix)
# SVT_BENCH_HASH_MB sets the amount (default 256).
set -euo pipefail

BUILD_DIR=$(cd "${1:?usage: sha256.sh BUILD_DIR}" && pwd)
BENCH_EXE=$BUILD_DIR/bench/svt-bench-sha256.exe
MB=${SVT_BENCH_HASH_MB:-256}
[ -f "$BENCH_EXE" ] || { echo "sha256: $BENCH_EXE not built" >&2; exit 1; }

rate() { awk -v m="$MB" -v t="$1" 'BEGIN { printf "%8.0f MB/s (%.2f s)", m / t, t }'; }

t0=$(date +%s.%N)
head -c "${MB}M" /dev/zero | sha256sum >/dev/null
t1=$(date +%s.%N)
native=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }')

echo "sha256: $MB MB"
printf 'sha256: %-33s %s\n' 'sha256sum (native)' "$(rate "$native")"
wine "$BENCH_EXE" "$MB" | tr -d '\r' | while read -r name seconds; do
    case $name in
        provider) label='platform provider (under Wine)' ;;
        portable) label='own, portable blocks' ;;
        instructions) label='own, SHA-instruction blocks' ;;
        patcher) label='own, as the patcher runs it' ;;
        *) continue ;;
    esac
    printf 'sha256: %-33s %s\n' "$label" "$(rate "$seconds")"
done
