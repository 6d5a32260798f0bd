#!/usr/bin/env bash
# Starts or stops the loopback HTTP and FTP test servers that share one served folder.
#   test_servers.sh start STATE_DIR   -> STATE_DIR/www (served), STATE_DIR/{http,ftp}.port
#   test_servers.sh stop STATE_DIR
set -euo pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
PYTHON=/usr/bin/python3  # Debian's, which has pyftpdlib
action=$1
state=$2
lifetime=1800

# Stops the server this script started, if its recorded process is still that server.
stop_one() {
    local pidfile=$state/$1.pid script=$2
    [ -f "$pidfile" ] || return 0
    local pid
    pid=$(cat "$pidfile")
    case $(ps -o args= -p "$pid" 2>/dev/null) in
    *"$script"*"$state"*) kill "$pid" 2>/dev/null || true ;;
    esac
    # Gone, or a zombie waiting for init to reap it.
    for _ in $(seq 50); do
        case $(ps -o stat= -p "$pid" 2>/dev/null) in "" | Z*) break ;; esac
        sleep 0.1
    done
    rm -f "$pidfile" "$state/$1.port"
}

start_one() {
    local name=$1 script=$2
    rm -f "$state/$name.port"
    setsid "$PYTHON" "$HERE/$script" --root "$state/www" --port-file "$state/$name.port" \
        --lifetime "$lifetime" >"$state/$name.log" 2>&1 </dev/null &
    echo $! >"$state/$name.pid"
    for _ in $(seq 100); do
        [ -s "$state/$name.port" ] && return 0
        case $(ps -o stat= -p "$(cat "$state/$name.pid")" 2>/dev/null) in "" | Z*) break ;; esac
        sleep 0.1
    done
    echo "the $name test server did not start:" >&2
    cat "$state/$name.log" >&2
    return 1
}

case "$action" in
start)
    stop_one http http_test_server.py
    stop_one ftp ftp_test_server.py
    rm -rf "$state/www"
    mkdir -p "$state/www/SORVANTA/cases" "$state/www/svtpatch/sorvanta"
    # Names that differ only in letter case, which the tests (on Wine's case-insensitive file
    # system) cannot create themselves; the FTP server lists them in this order.
    printf 1 >"$state/www/SORVANTA/cases/ALPHA.zip"
    printf 22 >"$state/www/SORVANTA/cases/Alpha.zip"
    printf 333 >"$state/www/SORVANTA/cases/alpha.zip"
    printf 4444 >"$state/www/SORVANTA/cases/Beta.zip"
    printf 55555 >"$state/www/SORVANTA/plain.zip"
    start_one http http_test_server.py
    start_one ftp ftp_test_server.py
    echo "http port $(cat "$state/http.port"), ftp port $(cat "$state/ftp.port")"
    ;;
stop)
    stop_one http http_test_server.py
    stop_one ftp ftp_test_server.py
    rm -rf "$state/www"
    ;;
*)
    echo "usage: $0 start|stop STATE_DIR" >&2
    exit 2
    ;;
esac
