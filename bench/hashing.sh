#!/usr/bin/env bash
# SHA-256 throughput of the platform's routes under Wine (CryptoAPI, CNG, crypt32) in the chunk
# sizes the transfer workers use and in large chunks; beside them, as baselines, the host's native
# sha256sum and openssl on the same amount of data. With the signing tests' vectors built, it also
# says whether CNG verifies their openssl-made RSA signature under this Wine.
#   bench/hashing.sh BUILD_DIR        (SVT_HASH_MB, SVT_HASH_ROUNDS: size and rounds)
set -euo pipefail

BUILD_DIR=$(cd "${1:?usage: hashing.sh BUILD_DIR}" && pwd)
BENCH_EXE=$BUILD_DIR/bench/svt-bench-hashing.exe
[ -f "$BENCH_EXE" ] || { echo "hashing: $BENCH_EXE not built" >&2; exit 1; }
MB=${SVT_HASH_MB:-64}
ROUNDS=${SVT_HASH_ROUNDS:-5}

# MB/s of a native command hashing MB megabytes from a pipe, best of the rounds.
native() {
    local best=0 t0 t1 rate
    for _ in $(seq "$ROUNDS"); do
        t0=$(date +%s.%N)
        head -c "$((MB << 20))" /dev/zero | "$@" >/dev/null
        t1=$(date +%s.%N)
        rate=$(awk -v a="$t0" -v b="$t1" -v mb="$MB" 'BEGIN { print mb * 1.048576 / (b - a) }')
        best=$(awk -v a="$best" -v b="$rate" 'BEGIN { print (b > a) ? b : a }')
    done
    echo "$best"
}

winpath() { echo "Z:${1//\//\\}"; }
VECTORS=$BUILD_DIR/tests/signing/openssl
PROBE=()
[ -f "$VECTORS/catalogue.sig" ] &&
    PROBE=("$(winpath "$VECTORS/public.b64")" "$(winpath "$VECTORS/catalogue.txt")"
           "$(winpath "$VECTORS/catalogue.sig")")
wine "$BENCH_EXE" "$MB" "$ROUNDS" "${PROBE[@]}" | tr -d '\r'
for tool in "sha256sum" "openssl dgst -sha256"; do
    # shellcheck disable=SC2086
    printf 'hashing: %-38s chunk %9s  %7s MB/cpu-s  %7.1f MB/s  (native baseline)\n' "host $tool" pipe - \
        "$(native $tool)"
done
