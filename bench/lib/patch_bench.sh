# What the whole-run benchmarks share: a display, a published client history served by nginx on
# the port the patcher was built for, installed clients with their registry values, and the
# patcher started on one. Sourced by bench/*.sh after they set BENCH_NAME, BUILD_DIR,
# SOURCE_DIR and WORK (and ARCHIVE_MB for publish_history).

REGISTRY='HKCU\Software\SORVANTA'
TICKET_TEXT="a b c d e f g @PEL"
XVFB_PID=
PATCHER_PID=

# The patcher puts a shortcut on the prefix's desktop, which Wine may link to a host folder; one
# that was not there before the benchmark goes with it.
remember_shortcut() {
    SHORTCUT=$(readlink -f "$WINEPREFIX/drive_c/users/$(id -un)/Desktop")/소르반타.url
    [ -e "$SHORTCUT" ] && shortcut_was_there=1 || shortcut_was_there=
}

# What every benchmark leaves as it found it: the patcher, the server, the client key, the
# shortcut, the display and the work folder.
bench_cleanup() {
    set +e
    [ -n "$PATCHER_PID" ] && kill -KILL "$PATCHER_PID" 2>/dev/null
    stop_server
    wine reg delete "$REGISTRY" /f >/dev/null 2>&1
    [ -z "$shortcut_was_there" ] && rm -f "$SHORTCUT"
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
    rm -rf "$WORK"
}

fail() {
    echo "$BENCH_NAME: $*" >&2
    exit 1
}

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }
winpath() { winepath -w "$1" 2>/dev/null; }
median() {
    printf '%s\n' "$@" | sort -g |
        awk '{ v[NR] = $1 } END { printf "%.3f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

best() { printf '%s\n' "$@" | sort -g | head -1; }
largest() { printf '%s\n' "$@" | sort -g | tail -1; }

# require_built FILE...: each file below the build folder exists, and ./run bench gave a prefix.
require_built() {
    local file
    for file in "$@"; do
        [ -f "$BUILD_DIR/$file" ] || fail "$BUILD_DIR/$file not built"
    done
    [ -n "${WINEPREFIX:-}" ] || fail "no Wine prefix: run it through ./run bench"
}

# Sets PORT to the port of the patch server the patcher was built for, which must be free.
patch_server_port() {
    local patch_host
    patch_host=$(sed -n 's/^SVT_PATCH_HOST:[A-Z]*=//p' "$BUILD_DIR/CMakeCache.txt")
    [[ "$patch_host" =~ ^127\.0\.0\.1:([0-9]+)$ ]] ||
        fail "the patcher was built for the patch server '$patch_host', not one on 127.0.0.1:PORT"
    PORT=${BASH_REMATCH[1]}
    [ -z "$(ss -Hltn "( sport = :$PORT )")" ] ||
        fail "port $PORT is taken (another patch server, perhaps the end-to-end tests); the" \
            "patcher is built to talk to 127.0.0.1:$PORT, so this benchmark needs it: try again later"
}

start_xvfb() {
    local n
    for n in $(seq "${1:-91}" "$((${1:-91} + 29))"); do
        [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
        Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
        XVFB_PID=$!
        for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
        export DISPLAY=":$n"
        return 0
    done
    fail "no free X display"
}

# HISTORY, published (keyless) into WORK/www; SERVED is the folder the archives are served from.
publish_history() {
    HISTORY=$WORK/history
    SERVED=$WORK/www/svtpatch/sorvanta
    echo "$BENCH_NAME: generating a client history with about $ARCHIVE_MB MB of patch archives"
    python3 "$SOURCE_DIR/tools/make_sample_history.py" --archive-mb "$ARCHIVE_MB" "$HISTORY" \
        "$BUILD_DIR/tools/Sorvanta.exe" >/dev/null
    wine "$BUILD_DIR/tools/svt-publish.exe" --output "$(winpath "$WORK/www")" \
        --patcher "$(winpath "$BUILD_DIR/app/patcher.exe")" --patcher-version 1 \
        "$(winpath "$HISTORY")" >"$WORK/publish.log" 2>&1 || {
        cat "$WORK/publish.log" >&2
        fail "publishing failed"
    }
}

# start_server [EXTRA_CONF]: nginx on PORT serving WORK/www, with more directives when given.
start_server() {
    PATCH_SERVER_EXTRA=${1:-} "$SOURCE_DIR/tools/patch_server.sh" start "$WORK/www" "$PORT" "$WORK/nginx" >/dev/null
    curl -s -f "http://127.0.0.1:$PORT/svtpatch/sorvanta/Update.ini" | cmp -s - "$SERVED/Update.ini" ||
        fail "the server on port $PORT does not serve this benchmark's files"
}

stop_server() { "$SOURCE_DIR/tools/patch_server.sh" stop "$WORK/nginx" >/dev/null 2>&1 || true; }

# OLDEST, NEWEST and ARCHIVES: the archives that bring the oldest build to the newest, in order.
find_versions() {
    local path archive version
    OLDEST=$(ls "$HISTORY" | sort -n | head -1)
    NEWEST=$(ls "$HISTORY" | sort -n | tail -1)
    ARCHIVES=()
    for path in "$SERVED"/SORVANTA?????.zip; do
        archive=${path##*/}
        version=$((10#${archive:8:5}))
        [ "$version" -gt "$OLDEST" ] && [ "$version" -le "$NEWEST" ] && ARCHIVES+=("$archive")
    done
    [ ${#ARCHIVES[@]} -gt 0 ] || fail "no patch archives were published"
}

# The version an archive brings the client to: SORVANTA06001.zip -> 6001.
archive_version() { echo $((10#${1:8:5})); }

# install_client FOLDER [BUILD]: the oldest (or the given) build with patcher.exe beside it.
install_client() {
    local folder=$1 build=${2:-$OLDEST}
    rm -rf "$folder" && mkdir -p "$folder"
    cp -a "$HISTORY/$build/." "$folder/"
    cp "$BUILD_DIR/app/patcher.exe" "$folder/patcher.exe"
}

# register_client FOLDER [VERSION]: a fresh client key naming FOLDER, auto-start on.
register_client() {
    local folder=$1 version=${2:-$OLDEST} value
    wine reg delete "$REGISTRY" /f >/dev/null 2>&1 || true
    wine reg add "$REGISTRY" /v PATH /t REG_SZ /d "$(winpath "$folder")\\Sorvanta.exe" /f >/dev/null 2>&1
    for value in VERSION:"$version" PatcherVersion:1 AUTOSTART:1 CHECKVERSION:"$OLDEST"; do
        wine reg add "$REGISTRY" /v "${value%%:*}" /t REG_DWORD /d "${value##*:}" /f >/dev/null 2>&1
    done
}

registry_version() {
    local hex
    hex=$(wine reg query "$REGISTRY" /v VERSION 2>/dev/null | tr -d '\r' | awk '$1 == "VERSION" { print $3 }')
    [ -n "$hex" ] && printf '%d' "$hex"
}

# A message box of the patcher waits for an answer that never comes.
shows_message_box() {
    local window
    for window in $(xdotool search --onlyvisible --pid "$PATCHER_PID" 2>/dev/null); do
        [ "$(xdotool getwindowname "$window" 2>/dev/null)" = Sorvanta ] && return 0
    done
    return 1
}

give_up_on_patcher() {
    local shot=$BUILD_DIR/bench-${BENCH_NAME// /-}.png
    import -display "$DISPLAY" -window root "$shot" 2>/dev/null || true
    kill "$PATCHER_PID" 2>/dev/null || true
    fail "$1; screenshot: $shot"
}

# start_patcher CLIENT: patcher.exe on the client, in the background (PATCHER_PID).
start_patcher() {
    local client=$1
    (cd "$client" && exec wine "$client/patcher.exe" "$TICKET" >/dev/null 2>&1) &
    PATCHER_PID=$!
}

# wait_for_patcher TIMEOUT [CONDITION]: waits until the patcher ends, or until the shell command
# CONDITION succeeds (then returns 1 with the patcher still running). Fails on a message box.
wait_for_patcher() {
    local timeout=$1 condition=${2:-} t0 second checked_at=0
    t0=$(date +%s)
    while kill -0 "$PATCHER_PID" 2>/dev/null; do
        [ -n "$condition" ] && eval "$condition" && return 1
        sleep 0.02
        second=$(date +%s)
        [ $((second - t0)) -lt "$timeout" ] || give_up_on_patcher "the patcher did not end within $timeout s"
        if [ "$second" -ne "$checked_at" ]; then
            checked_at=$second
            ! shows_message_box || give_up_on_patcher "the patcher shows a message box"
        fi
    done
    return 0
}

# Kills the patcher's process outright, as a task manager or a crash would.
kill_patcher() {
    kill -KILL "$PATCHER_PID" 2>/dev/null || true
    wait "$PATCHER_PID" 2>/dev/null || true
    PATCHER_PID=
}
