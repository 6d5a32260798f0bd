#!/usr/bin/env bash
# Publishes the sample history with svt-publish under Wine, serves it with the nginx harness and
# fetches it back with curl: the manifest, an archive, a Korean-named package file, a notice page.
#   patch_server_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1 source=$2
work=$(mktemp -d "${TMPDIR:-/tmp}"/svt-patch-server-test.XXXXXX)
cleanup() {
    "$source/tools/patch_server.sh" stop "$work/server" || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$source/tools/make_sample_history.sh" "$work/history" "$build/tools/Sorvanta.exe" >/dev/null
wine "$build/tools/svt-publish.exe" --output "$(winepath -w "$work/web")" \
    --patcher "$(winepath -w "$build/tools/Sorvanta.exe")" --patcher-version 2 \
    "$(winepath -w "$work/history")" >"$work/publish.log" 2>&1 || { cat "$work/publish.log"; fail "publish"; }

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$source/tools/patch_server.sh" start "$work/web" "$port" "$work/server" >/dev/null
base=http://127.0.0.1:$port/svtpatch
served=$work/web/svtpatch

fetch() {  # fetch PATH FILE: the body into FILE; fails unless 200 with a Content-Length
    local headers
    headers=$(curl -s -D - -o "$2" "$base/$1") || fail "GET $1"
    grep -q '^HTTP/1.1 200' <<<"$headers" || fail "GET $1: $(head -1 <<<"$headers")"
    grep -qi '^Content-Length: [0-9]' <<<"$headers" || fail "GET $1: no Content-Length"
}

fetch sorvanta/Update.ini "$work/Update.ini"
cmp -s "$work/Update.ini" "$served/sorvanta/Update.ini" || fail "manifest differs"
grep -q $'^MAJORVERSION=6\r$' "$work/Update.ini" || fail "MAJORVERSION"
grep -q $'^MINORVERSION=3\r$' "$work/Update.ini" || fail "MINORVERSION"
grep -q $'^PATCHERVERSION=2\r$' "$work/Update.ini" || fail "PATCHERVERSION"
for section in 06001 06002 06003; do
    grep -q "^\[$section\]" "$work/Update.ini" || fail "section $section"
done

fetch sorvanta/SORVANTA06002.zip "$work/06002.zip"
cmp -s "$work/06002.zip" "$served/sorvanta/SORVANTA06002.zip" || fail "archive differs"
listed=$(LC_ALL=C.UTF-8 unzip -Z1 "$work/06002.zip" | sort | tr '\n' ' ')
[ "$listed" = "DATA/맵/초원.map SOUND/bgm_01.ogg SOUND/배경음/마을.ogg Sorvanta.exe " ] ||
    fail "06002 holds: $listed"
unzip -tq "$work/06002.zip" >/dev/null || fail "06002 does not test clean"

# The patcher asks for "package\SOUND\배경음\마을.ogg"; the request path has "/" and UTF-8.
fetch "sorvanta/package/SOUND/%EB%B0%B0%EA%B2%BD%EC%9D%8C/%EB%A7%88%EC%9D%84.ogg" "$work/village.ogg"
cmp -s "$work/village.ogg" "$work/history/6003/SOUND/배경음/마을.ogg" || fail "package file differs"
fetch sorvanta/package/PackageInfo.txt "$work/PackageInfo.txt"
iconv -f CP949 -t UTF-8 "$work/PackageInfo.txt" | grep -q $'^\\\\SOUND\\\\배경음\\\\마을.ogg,300000,6002\r$' ||
    fail "PackageInfo.txt lacks the Korean line"
fetch sorvanta/patcher/patcher.zip "$work/patcher.zip"
[ "$(unzip -Z1 "$work/patcher.zip")" = patcher.exe ] || fail "patcher.zip"
fetch sorvanta/Sorvanta.exe "$work/Sorvanta.exe"
fetch Notice/rolling3img_Rovi.html "$work/rovi.html"
grep -q 'ROVI' "$work/rovi.html" || fail "ROVI notice page"
echo "patch server serves the published tree on port $port"
