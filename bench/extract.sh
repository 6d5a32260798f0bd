#!/usr/bin/env bash
# Extraction benchmark: the patcher's extraction (under Wine) against Info-ZIP's unzip on the same
# archives, each into a fresh folder; prints the medians of a few rounds and their ratio, and the
# same for the extraction held to one thread.
#   bench/extract.sh BUILD_DIR
set -euo pipefail

BUILD_DIR=$(cd "${1:?usage: extract.sh BUILD_DIR}" && pwd)
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
BENCH_EXE=$BUILD_DIR/bench/svt-bench-extract.exe
[ -f "$BENCH_EXE" ] || { echo "extract: $BENCH_EXE not built" >&2; exit 1; }

WORK=$(mktemp -d "${TMPDIR:-/tmp}"/svt-bench-extract.XXXXXX)
trap 'rm -rf "$WORK"' EXIT

winpath() { echo "Z:${1//\//\\}"; }
now() { date +%s.%N; }

echo "extract: generating the archives in $WORK"
python3 "$HERE/make_extract_corpus.py" "$WORK/src"
(cd "$WORK/src/small" && zip -q -r "$WORK/small.zip" .)
(cd "$WORK/src" && zip -q "$WORK/large1.zip" large0.pak large1.pak && zip -q "$WORK/large2.zip" large2.pak)
ARCHIVES=("$WORK/small.zip" "$WORK/large1.zip" "$WORK/large2.zip")
WIN_ARCHIVES=()
for a in "${ARCHIVES[@]}"; do WIN_ARCHIVES+=("$(winpath "$a")"); done
total_mb=$(du -sm "$WORK/src" | cut -f1)
zip_mb=$(du -cm "${ARCHIVES[@]}" | tail -1 | cut -f1)
files=$(find "$WORK/src" -type f | wc -l)

run_unzip() {
    rm -rf "$WORK/out-unzip" && mkdir "$WORK/out-unzip"
    local t0 t1
    t0=$(now)
    for a in "${ARCHIVES[@]}"; do unzip -o -q "$a" -d "$WORK/out-unzip"; done
    t1=$(now)
    awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }'
}

# Prints the wall time and the time measured inside the process; arguments go before the folder
# (--workers 0: the extraction on one thread, as it was before the pool).
run_patcher() {
    rm -rf "$WORK/out-svt"
    local t0 t1 inner
    t0=$(now)
    inner=$(wine "$BENCH_EXE" "$@" "$(winpath "$WORK/out-svt")" "${WIN_ARCHIVES[@]}" | tr -d '\r')
    t1=$(now)
    awk -v a="$t0" -v b="$t1" -v i="$inner" 'BEGIN { printf "%.3f %s", b - a, i }'
}

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Rounds alternate the three runs, so that a change in the machine's load falls on all of them;
# the first round also warms the page cache. Each output is compared with unzip's.
ROUNDS=${SVT_BENCH_ROUNDS:-3}
us=() ss=() is=() s1s=() i1s=()
for ((round = 0; round < ROUNDS; round++)); do
    us+=("$(run_unzip)")
    read -r s i <<<"$(run_patcher)"
    diff -r -q "$WORK/out-unzip" "$WORK/out-svt" >/dev/null ||
        { echo "extract: the patcher's output differs from unzip's" >&2; exit 1; }
    ss+=("$s") is+=("$i")
    read -r s i <<<"$(run_patcher --workers 0)"
    diff -r -q "$WORK/out-unzip" "$WORK/out-svt" >/dev/null ||
        { echo "extract: the one-thread output differs from unzip's" >&2; exit 1; }
    s1s+=("$s") i1s+=("$i")
done
u=$(median "${us[@]}")
s=$(median "${ss[@]}") i=$(median "${is[@]}")
s1=$(median "${s1s[@]}") i1=$(median "${i1s[@]}")
printf 'extract: %d files, %d MB in %d MB of archives (3 archives), median of %d rounds\n' \
    "$files" "$total_mb" "$zip_mb" "$ROUNDS"
printf 'extract: load average %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
printf 'extract: unzip -o -q                  %7.2f s\n' "$u"
printf 'extract: patcher extraction           %7.2f s (%.2f s inside the process, under Wine)\n' "$s" "$i"
printf 'extract: patcher extraction, 1 thread %7.2f s (%.2f s inside the process, under Wine)\n' "$s1" "$i1"
awk -v s="$s" -v u="$u" 'BEGIN { printf "extract: ratio patcher/unzip %.2f\n", s / u }'
awk -v s="$s1" -v u="$u" 'BEGIN { printf "extract: ratio patcher on 1 thread/unzip %.2f\n", s / u }'
