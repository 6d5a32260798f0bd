#!/usr/bin/env bash
# A patch server on loopback: nginx serving a published tree, with its configuration, pid file,
# logs and temporary folders all in a work folder of its own.
#
#   tools/patch_server.sh start ROOT PORT WORKDIR   serve ROOT (which holds svtpatch/) on
#                                                   http://127.0.0.1:PORT/
#   tools/patch_server.sh stop WORKDIR              stop the server started with WORKDIR
#
# With PATCH_SERVER_EXTRA naming a file, its directives are included in the server block (the
# end-to-end tests route some requests to a fault-injecting server that way).
set -euo pipefail

usage() {
    echo "usage: $0 start ROOT PORT WORKDIR | stop WORKDIR" >&2
    exit 2
}

write_config() {
    local root=$1 port=$2 work=$3 user_line= extra_line=
    [ -n "${PATCH_SERVER_EXTRA:-}" ] && extra_line="        include $(realpath "$PATCH_SERVER_EXTRA");"
    # nginx's workers drop to "nobody" when the master runs as root; keep the owner's rights.
    [ "$(id -u)" -eq 0 ] && user_line="user root;"
    cat >"$work/nginx.conf" <<CONF
$user_line
worker_processes 1;
pid $work/nginx.pid;
error_log $work/error.log warn;
events { worker_connections 256; }
http {
    types {
        text/html html htm;
        text/plain txt ini cfg;
        application/zip zip;
        application/octet-stream exe;
    }
    default_type application/octet-stream;
    access_log $work/access.log;
    # The same requests with the time each one ended and took, to the millisecond: the end minus
    # the duration is when the request arrived (the benchmarks use it).
    log_format timed '\$msec \$request_time "\$request" \$status \$body_bytes_sent';
    access_log $work/timed.log timed;
    client_body_temp_path $work/tmp/body;
    proxy_temp_path $work/tmp/proxy;
    fastcgi_temp_path $work/tmp/fastcgi;
    uwsgi_temp_path $work/tmp/uwsgi;
    scgi_temp_path $work/tmp/scgi;
    sendfile on;
    server {
        listen 127.0.0.1:$port;
        root $root;
        location / { }
$extra_line
    }
}
CONF
}

wait_until_listening() {
    local port=$1 work=$2
    for _ in $(seq 100); do
        curl -s -o /dev/null "http://127.0.0.1:$port/" && return 0
        sleep 0.05
    done
    echo "nginx did not answer on port $port; see $work/error.log" >&2
    return 1
}

start() {
    [ $# -eq 3 ] || usage
    local root port=$2 work
    root=$(cd "$1" && pwd)
    mkdir -p "$3/tmp"
    work=$(cd "$3" && pwd)
    if [ -f "$work/nginx.pid" ] && kill -0 "$(cat "$work/nginx.pid")" 2>/dev/null; then
        echo "a patch server already runs for $work" >&2
        return 1
    fi
    write_config "$root" "$port" "$work"
    nginx -q -p "$work" -e "$work/error.log" -c "$work/nginx.conf"
    wait_until_listening "$port" "$work"
    echo "patch server on http://127.0.0.1:$port/ serving $root (pid $(cat "$work/nginx.pid"))"
}

stop() {
    [ $# -eq 1 ] || usage
    local pidfile=$1/nginx.pid pid
    [ -f "$pidfile" ] || return 0
    pid=$(cat "$pidfile")
    kill -QUIT "$pid" 2>/dev/null || { rm -f "$pidfile"; return 0; }
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.05
    done
    kill -TERM "$pid" 2>/dev/null || true
}

verb=${1:-}
[ $# -gt 0 ] && shift
case "$verb" in
    start) start "$@" ;;
    stop) stop "$@" ;;
    *) usage ;;
esac
