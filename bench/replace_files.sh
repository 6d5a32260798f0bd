#!/usr/bin/env bash
# Replacing existing files by finished stages: the patcher's commit (its stage files, moved over
# their targets through their handles, under Wine, on 1, 2 and 4 threads) beside the same renames
# done natively (Python's os.replace) on the same disk, for the file counts of the patch run
# benchmark's archives (the last of three of about 100 MB, and one of about 200 MB). When no
# target may be replaced before an archive is whole, this is the least time its applying can take
# after its last byte arrives, however the unpacking overlapped the download.
#   bench/replace_files.sh BUILD_DIR     (SVT_REPLACE_COUNTS, default "1600 3200";
#                                         SVT_REPLACE_SIZE_KB, default 64: the archives' mean)
set -euo pipefail

BUILD_DIR=$(cd "${1:?usage: replace_files.sh BUILD_DIR}" && pwd)
BENCH_EXE=$BUILD_DIR/bench/svt-bench-replace-files.exe
[ -f "$BENCH_EXE" ] || { echo "replace files: $BENCH_EXE not built" >&2; exit 1; }
SIZE_KB=${SVT_REPLACE_SIZE_KB:-64}
SCRATCH=$BUILD_DIR/tmp/replace-files-bench
rm -rf "$SCRATCH"
mkdir -p "$SCRATCH"
trap 'rm -rf "$SCRATCH"' EXIT

native() {
    python3 - "$1" "$2" "$SIZE_KB" <<'PY'
import os, sys, time
root, count, size = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]) * 1024
data = b"x" * size
targets = [f"{root}/d{i % 40}/file{i}.dat" for i in range(count)]
for d in range(40):
    os.makedirs(f"{root}/d{d}", exist_ok=True)
for path in targets:
    with open(path, "wb") as f:
        f.write(data)
for path in targets:
    with open(path + ".stage", "wb") as f:
        f.write(data)
start = time.perf_counter()
for path in targets:
    os.replace(path + ".stage", path)
seconds = time.perf_counter() - start
print(f"replace files: native os.replace, 1 thread     {count:6d} files  {seconds:7.3f} s  "
      f"{seconds * 1e6 / count:7.1f} us/file")
PY
}

for count in ${SVT_REPLACE_COUNTS:-1600 3200}; do
    rm -rf "$SCRATCH"/* && native "$SCRATCH/native" "$count"
    rm -rf "$SCRATCH"/* && wine "$BENCH_EXE" "Z:${SCRATCH//\//\\}\\wine" "$count" "$SIZE_KB" 1 2 4 |
        tr -d '\r'
done
