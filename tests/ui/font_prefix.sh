#!/usr/bin/env bash
# Runs a test program in a private copy of the test prefix whose fonts or screen density are
# changed, as a player's system has other fonts or a screen at 150 %: the copy is made in the
# build folder and removed afterwards.
# Usage: font_prefix.sh BUILD_DIR NAME [FACE=SUBSTITUTE | -FACE | -ALL | @DPI | +REGEX]... --
#                       PROGRAM [ARGUMENTS]...
#   FACE=SUBSTITUTE maps FACE to an installed face; -FACE removes the test prefix's mapping;
#   -ALL removes every mapping the test prefix adds; @DPI sets the screen's density; +REGEX: the
#   program's output must have a line matching REGEX, which shows that the copy has what the
#   test is about.
set -uo pipefail

build=$1 name=$2
shift 2
prefix=$build/font-prefix-$name
rm -rf "$prefix"
cp -a "$WINEPREFIX" "$prefix"
export WINEPREFIX=$prefix
output=$prefix.out
cleanup() { wineserver -k >/dev/null 2>&1; rm -rf "$prefix" "$output"; }
trap cleanup EXIT

subst='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes'
added=("MS Shell Dlg" "MS Shell Dlg 2" "Tahoma" "MS Sans Serif" "Microsoft Sans Serif"
       "Rix밝은고딕B" "Rix밝은고딕M")
expect=
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    case $1 in
        +*) expect=${1#+} ;;
        @*) wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "${1#@}" \
                /f >/dev/null 2>&1
            wine reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' \
                /v LogPixels /t REG_DWORD /d "${1#@}" /f >/dev/null 2>&1 ;;
        -ALL) for face in "${added[@]}"; do
                  wine reg delete "$subst" /v "$face" /f >/dev/null 2>&1
              done ;;
        -*) wine reg delete "$subst" /v "${1#-}" /f >/dev/null 2>&1 ;;
        *=*) wine reg add "$subst" /v "${1%%=*}" /t REG_SZ /d "${1#*=}" /f >/dev/null 2>&1 ;;
    esac
    shift
done
shift
wineserver -w
# Into a file: Wine's helper processes keep a pipe open after the program has ended.
wine "$@" >"$output" 2>&1 </dev/null
code=$?
out=$(tr -d '\r' <"$output")
echo "$out"
if [ -n "$expect" ] && ! grep -Eq "$expect" <<<"$out"; then
    echo "FAIL: the prefix copy does not show what the test needs: no line matches '$expect'"
    exit 1
fi
exit "$code"
