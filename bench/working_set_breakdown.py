#!/usr/bin/env python3
"""What a running patcher's working set is made of, at its highest point.

Under Wine the peak working set that GetProcessMemoryInfo reports is the Linux process's resident
set, Wine's own Unix side included (its libraries, X11's shared-memory window surface, fonts, the
Unix malloc heap), most of which no Windows call can see. This tool watches it from outside: it
samples /proc every 10 ms for processes with an argument that ends in PATTERN, keeps the mappings
of each one at its largest resident size, and prints them by kind once none has run for a while.

    bench/working_set_breakdown.py [--pattern client-patcher/patcher.exe] [--seconds 600] &
    ./run bench patch_run     # or anything else that starts the patcher under Wine

It writes nothing; it prints to standard output. Anonymous read-write memory is Windows-side
private memory: heaps, buffers, the window's DIB section and thread stacks (Wine leaves about
1 MB of every thread's stack resident, whatever size the thread asked for).
"""

import argparse
import collections
import os
import re
import time

MAPPING = re.compile(r"^([0-9a-f]+)-([0-9a-f]+) (\S+) \S+ \S+ \S+\s*(.*)$")


def command_line(pid):
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            return f.read().split(b"\0")
    except OSError:
        return []


def resident_kb(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            fields = dict(line.split(":", 1) for line in f if ":" in line)
        return int(fields["VmRSS"].split()[0]), int(fields["Threads"])
    except (OSError, KeyError, ValueError):
        return None


def read_smaps(pid):
    try:
        with open(f"/proc/{pid}/smaps") as f:
            return f.read()
    except OSError:
        return None


def kind_of(path, permissions):
    lower = path.lower()
    if lower.endswith(".so") or ".so." in lower:
        return "Unix libraries"
    if lower.endswith((".dll", ".drv", ".exe")) or "x86_64-windows" in lower:
        return "Windows modules (mapped)"
    if lower == "[heap]":
        return "Unix malloc heap"
    if "sysv" in lower:
        return "X11 shared-memory surface"
    if lower.startswith("["):
        return "other"
    if lower:
        return "mapped files (fonts, nls, theme)"
    if "x" in permissions:
        return "anonymous code (modules read in)"
    return "anonymous " + permissions


def breakdown(smaps, top):
    kinds = collections.Counter()
    items = collections.Counter()
    counts = collections.Counter()
    mapping = None
    for line in smaps.splitlines():
        match = MAPPING.match(line)
        if match:
            low, high, permissions, path = match.groups()
            size_kb = (int(high, 16) - int(low, 16)) // 1024
            mapping = (path, permissions, size_kb)
        elif line.startswith("Rss:") and mapping:
            rss = int(line.split()[1])
            path, permissions, size_kb = mapping
            kinds[kind_of(path, permissions)] += rss
            name = path or f"anonymous {permissions} regions of {size_kb} KB"
            items[name] += rss
            counts[name] += 1
    lines = [f"  {kb:8d} KB  {kind}" for kind, kb in kinds.most_common()]
    lines.append("  largest items (regions of one size counted together):")
    lines += [f"  {kb:8d} KB  {name}" + (f" ({counts[name]})" if not name.startswith("/") else "")
              for name, kb in items.most_common(top)]
    return lines


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--pattern", default="client-patcher/patcher.exe",
                        help="end of the program argument that picks the processes")
    parser.add_argument("--seconds", type=float, default=600, help="how long to watch at most")
    parser.add_argument("--idle", type=float, default=30,
                        help="stop once no such process has run for this many seconds")
    parser.add_argument("--top", type=int, default=20, help="how many single items to list")
    args = parser.parse_args()
    pattern = args.pattern.encode()

    peaks = {}  # pid: (kb, threads, seconds since first seen, smaps)
    first_seen = {}
    deadline = time.monotonic() + args.seconds
    last_alive = time.monotonic()
    while time.monotonic() < deadline:
        alive = set()
        for entry in os.listdir("/proc"):
            if not entry.isdigit() or int(entry) == os.getpid():
                continue
            if not any(arg.replace(b"\\", b"/").endswith(pattern) for arg in command_line(entry)):
                continue
            sample = resident_kb(entry)
            if not sample:
                continue
            alive.add(entry)
            now = time.monotonic()
            first_seen.setdefault(entry, now)
            if sample[0] > peaks.get(entry, (0,))[0]:
                smaps = read_smaps(entry)
                if smaps:
                    peaks[entry] = (sample[0], sample[1], now - first_seen[entry], smaps)
        if alive:
            last_alive = time.monotonic()
        elif peaks and time.monotonic() - last_alive > args.idle:
            break
        time.sleep(0.01)

    for pid, (kb, threads, at, smaps) in sorted(peaks.items(), key=lambda item: int(item[0])):
        print(f"process {pid}: largest resident set {kb} KB, {threads} threads, "
              f"{at:.2f} s after it was first seen")
        print("\n".join(breakdown(smaps, args.top)))


if __name__ == "__main__":
    main()
