#!/usr/bin/env bash
# The patch server of the end-to-end tests: a sample client history published with the native
# svt-publish and signed with the build's test key, served by nginx on the build's patch server port, with a
# side door to the fault-injecting test server. A test makes a file fail by creating a marker
# below www/faults/:
#   www/faults/cut/svtpatch/sorvanta/NAME    the body stops after 200,000 bytes
#   www/faults/slow/svtpatch/sorvanta/NAME   the body trickles (64 KiB every 25 ms)
#   www/faults/stall/svtpatch/sorvanta/NAME  the body stops after 1,100,000 bytes and the
#                                            connection stays open
#   www/faults/throttle/svtpatch/sorvanta/NAME  nginx itself sends the file at 256 KiB per second
#                                            (its own answers, validators and ranges)
#
#   e2e_server.sh start BUILD_DIR SOURCE_DIR PORT [STATE_DIR]
#   e2e_server.sh stop BUILD_DIR SOURCE_DIR [STATE_DIR]
# STATE_DIR (default BUILD_DIR/e2e) holds the history, the served tree and the servers' files.
# SVT_SIGNING_KEY names another key to sign with (the demo's).
set -euo pipefail
action=$1 build=$2 source=$3
if [ "$action" = start ]; then state=${5:-$build/e2e}; else state=${4:-$build/e2e}; fi
mkdir -p "$state"

stop_fault_server() {
    [ -f "$state/fault.pid" ] || return 0
    kill "$(cat "$state/fault.pid")" 2>/dev/null || true
    rm -f "$state/fault.pid" "$state/fault.port"
}

case "$action" in
start)
    port=$4
    "$source/tools/patch_server.sh" stop "$state/nginx" || true
    stop_fault_server
    # The history is made once; it depends only on the stand-in game.
    if [ ! -f "$state/history/.complete" ] || [ "$build/tools/Sorvanta.exe" -nt "$state/history/.complete" ]; then
        rm -rf "$state/history"
        "$source/tools/make_sample_history.sh" "$state/history" "$build/tools/Sorvanta.exe" >/dev/null
        touch "$state/history/.complete"
    fi
    rm -rf "$state/www"
    # Published natively and signed in the same step with the build's test key: keyless patchers
    # pass the catalogue by, patchers built with the key check every file against it.
    "$build/tools/native/svt-publish" --output "$state/www" --patcher "$build/app/patcher.exe" \
        --patcher-version 1 --sign "${SVT_SIGNING_KEY:-$build/tests/e2e/key/operator.pem}" "$state/history" \
        >"$state/publish.log" 2>&1 || { cat "$state/publish.log"; exit 1; }
    cp -a "$state/www" "$state/www.pristine"

    rm -f "$state/fault.port"
    setsid /usr/bin/python3 "$source/tests/servers/http_test_server.py" --root "$state/www" \
        --port-file "$state/fault.port" --lifetime 3600 >"$state/fault.log" 2>&1 </dev/null &
    echo $! >"$state/fault.pid"
    for _ in $(seq 100); do [ -s "$state/fault.port" ] && break; sleep 0.1; done
    fault_port=$(cat "$state/fault.port")

    cat >"$state/faults.conf" <<CONF
location /svtpatch/sorvanta/ {
    if (-f \$document_root/faults/cut\$uri) {
        rewrite ^ /cut/200000\$uri break;
        proxy_pass http://127.0.0.1:$fault_port;
    }
    if (-f \$document_root/faults/slow\$uri) {
        rewrite ^ /slow/e2e\$uri break;
        proxy_pass http://127.0.0.1:$fault_port;
    }
    if (-f \$document_root/faults/throttle\$uri) {
        set \$limit_rate 262144;
    }
    if (-f \$document_root/faults/stall\$uri) {
        rewrite ^ /stall/1100000\$uri break;
        proxy_pass http://127.0.0.1:$fault_port;
    }
}
CONF
    PATCH_SERVER_EXTRA="$state/faults.conf" "$source/tools/patch_server.sh" start "$state/www" "$port" "$state/nginx"
    ;;
stop)
    "$source/tools/patch_server.sh" stop "$state/nginx" || true
    stop_fault_server
    ;;
esac
