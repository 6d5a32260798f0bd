#!/usr/bin/env bash
# Korean labels on a system without the labels' faces and without font substitutions, as a
# player's Wine is: a private copy of the test prefix with its substitutions removed, where a
# Hangul font is installed (through fontconfig) but nothing maps the missing face to it.
# Usage: hangul_labels.sh BUILD_DIR
set -uo pipefail

build=$1
prefix=$build/hangul-prefix
rm -rf "$prefix"
cp -a "$WINEPREFIX" "$prefix"
export WINEPREFIX=$prefix
cleanup() { wineserver -k >/dev/null 2>&1; rm -rf "$prefix"; }
trap cleanup EXIT

subst='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes'
for face in "MS Shell Dlg" "MS Shell Dlg 2" "Tahoma" "MS Sans Serif" "Rix밝은고딕B" "Rix밝은고딕M"; do
    wine reg delete "$subst" /v "$face" /f >/dev/null 2>&1
done

out=$(wine "$build/tests/ui/hangul_probe.exe" | tr -d '\r')
code=$?
echo "$out"
# The copy must show the fault the label font avoids, or it proves nothing.
grep -q '^default character set: boxes$' <<<"$out" || { echo "FAIL: the prefix draws Hangul for a missing face anyway"; exit 1; }
[ "$code" -eq 0 ] && grep -q '^label font: glyphs$' <<<"$out" || { echo "FAIL: the label font shows boxes"; exit 1; }
echo "label font reads"
