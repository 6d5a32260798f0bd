#!/usr/bin/env bash
# A small file system of its own for the disk-space tests: small_disk.sh mount|unmount DIR [SIZE]
set -eu
action=$1 dir=$2 size=${3:-2M}
case "$action" in
    mount)
        mkdir -p "$dir"
        umount "$dir" 2>/dev/null || true
        mount -t tmpfs -o "size=$size" tmpfs "$dir"
        ;;
    unmount)
        umount "$dir" 2>/dev/null || true
        rmdir "$dir" 2>/dev/null || true
        ;;
    *) echo "usage: small_disk.sh mount|unmount DIR [SIZE]" >&2; exit 2 ;;
esac
