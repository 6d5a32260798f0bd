#!/usr/bin/env bash
# The native svt-publish and the Windows one (under Wine) publish the same history into trees that
# are the same byte for byte: manifest, archives, PackageInfo.txt in CP949, package files, the
# game executable, patcher archives and notice pages. File times are fixed and both run in one
# time zone, so the archives' entry times agree too.
#   publish_native_same_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1 source=$2
work=$(mktemp -d "${TMPDIR:-/tmp}"/svt-publish-same.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
export TZ=Asia/Seoul LC_ALL=C.UTF-8

"$source/tools/make_sample_history.sh" "$work/history" "$build/tools/Sorvanta.exe" >/dev/null
cp "$build/tools/Sorvanta.exe" "$work/patcher.exe"
find "$work/history" "$work/patcher.exe" -type f -exec touch -d '2026-03-14 15:09:26' {} +

"$build/tools/native/svt-publish" --output "$work/native" --patcher "$work/patcher.exe" \
    --patcher-version 2 "$work/history" >"$work/native.log" 2>&1 ||
    { cat "$work/native.log"; fail "native publish"; }
wine "$build/tools/svt-publish.exe" --output "$(winepath -w "$work/windows")" \
    --patcher "$(winepath -w "$work/patcher.exe")" --patcher-version 2 \
    "$(winepath -w "$work/history")" >"$work/windows.log" 2>&1 ||
    { cat "$work/windows.log"; fail "Windows publish"; }

# Entry by entry first, so a difference names the entry; then the whole trees byte for byte.
for zip in $(cd "$work/windows" && find . -name '*.zip' | sort); do
    [ -f "$work/native/$zip" ] || fail "native tree lacks $zip"
    diff <(unzip -Z -l "$work/windows/$zip" | tail -n +3) \
         <(unzip -Z -l "$work/native/$zip" | tail -n +3) || fail "$zip entries differ"
done
diff -r "$work/windows" "$work/native" || fail "trees differ"
count=$(find "$work/native" -type f | wc -l)
[ "$count" -ge 20 ] || fail "only $count files published"
echo "native and Windows svt-publish wrote the same $count files"
