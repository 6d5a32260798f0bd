#!/usr/bin/env bash
# Making a list's empty files in one folder under Wine: name by name (the file check's former
# way) beside the check's folder index, each for a count and four times that count, so that the
# growth shows side by side. The files go to a scratch folder in the build folder.
#   bench/empty_files.sh BUILD_DIR        (SVT_EMPTY_FILES: the counts, default "1000 4000")
set -euo pipefail

BUILD_DIR=$(cd "${1:?usage: empty_files.sh BUILD_DIR}" && pwd)
BENCH_EXE=$BUILD_DIR/bench/svt-bench-empty-files.exe
[ -f "$BENCH_EXE" ] || { echo "empty_files: $BENCH_EXE not built" >&2; exit 1; }
SCRATCH=$BUILD_DIR/tmp/empty-files-bench
rm -rf "$SCRATCH"
mkdir -p "$SCRATCH"
trap 'rm -rf "$SCRATCH"' EXIT
# shellcheck disable=SC2086
wine "$BENCH_EXE" "Z:${SCRATCH//\//\\}" ${SVT_EMPTY_FILES:-1000 4000} | tr -d '\r'
