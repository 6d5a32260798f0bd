#!/usr/bin/env bash
# The demo: a real patch run under Wine, from the launch ticket to the started game.
#
# Publishes a sample client history (versions 6000 to 6003) to a local patch server (nginx),
# signs it with a key made for the demo, installs a client at 6001 with one deliberately damaged
# file, starts patcher.exe (built with the demo key's public half) with a ticket and lets it check
# the signed catalogue, patch to 6003, repair the damaged file and start the stand-in game. The
# archives trickle from the server so that the progress can be seen; a screenshot is taken
# meanwhile.
#
#   tools/demo.sh BUILD_DIR      (run by ./run demo, which provides Wine and a display)
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
state=$build/demo
# The patcher talks to the host it was built with.
port=$(sed -n 's/^SVT_PATCH_HOST:[A-Z]*=.*:\([0-9]*\)$/\1/p' "$build/CMakeCache.txt")
port=${port:-80}
registry='HKCU\Software\SORVANTA'

say() { printf '  %s\n' "$*"; }
winpath() { winepath -w "$1" 2>/dev/null; }
reg_value() {
    wine reg query "$registry" /v "$1" 2>/dev/null | tr -d '\r' | awk -v v="$1" '$1 == v { print $3 }'
}
decimal() { [ -n "$1" ] && printf '%d' "$1" || echo "(none)"; }

ss -ltn 2>/dev/null | grep -q "127.0.0.1:$port " &&
    { echo "port $port is in use; the patcher is built to talk to 127.0.0.1:$port" >&2; exit 1; }

stop_server() { bash "$source/tests/e2e/e2e_server.sh" stop "$build" "$source" "$state" >/dev/null 2>&1 || true; }
trap stop_server EXIT

key=$state/key/operator.pem
echo "Publishing the sample client history with the native svt-publish, signed with the demo's key"
echo "  ($key, made for the demo when the build was configured), and starting the patch server"
SVT_SIGNING_KEY=$key bash "$source/tests/e2e/e2e_server.sh" start "$build" "$source" "$port" "$state" >/dev/null
say "builds: $(ls "$state/history" | tr '\n' ' ')"
sed 's/^/  /' "$state/publish.log"
say "served: http://127.0.0.1:$port/svtpatch/sorvanta/ ($(ls "$state/www/svtpatch/sorvanta" | tr '\n' ' '))"
# Let the archives trickle so that the download can be watched.
for archive in SORVANTA06002.zip SORVANTA06003.zip; do
    mkdir -p "$state/www/faults/slow/svtpatch/sorvanta"
    touch "$state/www/faults/slow/svtpatch/sorvanta/$archive"
done

echo "Installing a client at version 6001"
client=$state/client
rm -rf "$client" && mkdir -p "$client"
cp -a "$state/history/6001/." "$client/"
# patcher.exe as built with the demo key: it takes only files the signed catalogue lists.
cp "$build/patcher_demo.exe" "$client/patcher.exe"
cp -a "$build/app/skin" "$build/app/Renewal_Skin" "$client/" 2>/dev/null || true
damaged='DATA/data000.pak'
printf 'this file was damaged on purpose' >"$client/$damaged"
say "game folder: $client"
say "damaged on purpose: $damaged ($(stat -c %s "$client/$damaged") bytes, should be $(stat -c %s "$state/history/6001/$damaged"))"
wine reg delete "$registry" /f >/dev/null 2>&1 || true
wine reg add "$registry" /v PATH /t REG_SZ /d "$(winpath "$client")\\Sorvanta.exe" /f >/dev/null 2>&1
for value in VERSION:6001 PatcherVersion:1 AUTOSTART:1 CHECKVERSION:6000; do
    wine reg add "$registry" /v "${value%%:*}" /t REG_DWORD /d "${value##*:}" /f >/dev/null 2>&1
done
say "registry VERSION before: $(decimal "$(reg_value VERSION)")"

ticket=$(wine "$build/tools/svt-ticket.exe" 12 "player1 session42 SRV01 kr ko extra1 extra2 @PEL" | tr -d '\r')
echo "Starting patcher.exe with the launch ticket $ticket"
log_start=$(wc -l <"$state/nginx/access.log")
(cd "$client" && wine patcher.exe "$ticket" >/dev/null 2>&1) &
patcher=$!

screenshot=$build/demo.png
shot_taken=
# An archive arrives under the name of a kept partial file and is applied and deleted as soon as
# it is whole.
downloading() { compgen -G "$client/~svtresume-*.part" >/dev/null || compgen -G "$client/SORVANTA*.zip" >/dev/null; }
for _ in $(seq 600); do
    if [ -z "$shot_taken" ] && downloading; then
        window=$(xdotool search --onlyvisible --name 'Sorvanta Patcher' 2>/dev/null | head -1) || true
        if [ -n "$window" ]; then
            sleep 0.3
            # A window that goes while it is read would keep import waiting.
            timeout 10 import -display "$DISPLAY" -window "$window" "$screenshot" 2>/dev/null && shot_taken=1
        fi
    fi
    kill -0 "$patcher" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$patcher" 2>/dev/null; then
    timeout 10 import -display "$DISPLAY" -window root "$screenshot" 2>/dev/null || true
    echo "the patcher did not finish within a minute; see $screenshot" >&2
    kill "$patcher" 2>/dev/null || true
    exit 1
fi
wait "$patcher" || true

echo "What happened"
requests=$(tail -n +"$((log_start + 1))" "$state/nginx/access.log" | awk '{ print $7 }' |
           sed 's|^/svtpatch/sorvanta/||')
say "requests to the patch server, in order:"
printf '%s\n' "$requests" | awk '!seen[$0]++' | sed 's/^/      /'
# The notice panel's page is the browser's own request, at a moment of its own choosing.
first=$(printf '%s\n' "$requests" | grep -v '^/svtpatch/Notice/' | head -3 | tr '\n' ' ')
catalogue_version=$(decimal "$(reg_value CatalogueVersion)")
if [ "$first" = "Catalogue.txt Catalogue.sig Update.ini " ] && [ "$catalogue_version" = 6003 ]; then
    say "the catalogue was verified: fetched before the manifest, its signature checked with the"
    say "demo key built into patcher.exe, every fetched file checked against it (version $catalogue_version)"
else
    echo "the catalogue was not verified (first requests: $first; accepted catalogue version: $catalogue_version)" >&2
    exit 1
fi
say "registry VERSION after: $(decimal "$(reg_value VERSION)"), VERSION.CFG: $(cat "$client/VERSION.CFG" 2>/dev/null || echo missing)"
if cmp -s "$client/$damaged" "$state/history/6003/$damaged"; then
    say "repaired: $damaged is again the published file ($(stat -c %s "$client/$damaged") bytes)"
else
    say "NOT repaired: $damaged"
fi
leftover=$(find "$client" -maxdepth 1 -name "SORVANTA*.zip" | wc -l)
say "patch archives left in the game folder: $leftover"
if [ -f "$client/game_started.txt" ]; then
    say "the game was started: $(tr '\n' ' ' <"$client/game_started.txt")"
else
    echo "the game was not started" >&2
    exit 1
fi
if [ -n "$shot_taken" ]; then
    echo "Screenshot taken during the download: $screenshot"
else
    echo "No screenshot: the download was over before it could be taken"
fi
