#!/usr/bin/env bash
# Runs a test program in a private copy of the test prefix whose screen has another density, as
# a player's screen at 150 % has: the copy is made in the build folder and removed afterwards.
# Usage: dpi_prefix.sh BUILD_DIR NAME DPI +REGEX -- PROGRAM [ARGUMENTS]...
#   +REGEX: the program's output must have a line matching REGEX, which shows that the copy has
#   the density the test is about.
set -uo pipefail

build=$1 name=$2 dpi=$3 expect=${4#+}
shift 5
prefix=$build/dpi-prefix-$name
rm -rf "$prefix"
cp -a "$WINEPREFIX" "$prefix"
export WINEPREFIX=$prefix
output=$prefix.out
cleanup() { wineserver -k >/dev/null 2>&1; rm -rf "$prefix" "$output"; }
trap cleanup EXIT

wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
wine reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' \
    /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
wineserver -w
# Into a file: Wine's helper processes keep a pipe open after the program has ended.
wine "$@" >"$output" 2>&1 </dev/null
code=$?
out=$(tr -d '\r' <"$output")
echo "$out"
if ! grep -Eq "$expect" <<<"$out"; then
    echo "FAIL: the prefix copy does not show what the test needs: no line matches '$expect'"
    exit 1
fi
exit "$code"
