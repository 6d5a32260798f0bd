#!/usr/bin/env bash
# Keys, signatures and digests made with the openssl command, for checking the patcher's own
# verification against an implementation that is not ours.
#   make_openssl_vectors.sh OUT_DIR
set -euo pipefail
out=$1
rm -rf "$out" && mkdir -p "$out" && cd "$out"

openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:3072 -out key.pem 2>/dev/null
openssl pkey -in key.pem -pubout -outform DER | base64 -w0 >public.b64
openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:3072 2>/dev/null |
    openssl pkey -pubout -outform DER | base64 -w0 >other.b64
openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 2>/dev/null |
    openssl pkey -pubout -outform DER | base64 -w0 >ec.b64

# More than one read chunk, and not a multiple of one.
head -c 3145733 /dev/urandom >data.bin
openssl dgst -sha256 -r data.bin | cut -c1-64 | tr -d '\n' >data.sha256

# A catalogue written by hand, signed by openssl.
printf 'svt-catalogue 1\nversion 6003\n%s %s data.bin\n' "$(stat -c %s data.bin)" \
    "$(cat data.sha256)" >catalogue.txt
openssl dgst -sha256 -sign key.pem -out catalogue.sig catalogue.txt
touch complete.stamp
