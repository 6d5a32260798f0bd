#!/usr/bin/env python3
"""Writes a game-like folder for the extraction benchmark: many small files and a few large ones.

usage: make_extract_corpus.py FOLDER
"""
import os
import random
import sys

WORDS = ("map tile unit sound script texture model effect quest item npc skill guild zone "
         "dungeon field shop damage armor weapon level party chat").split()


def text_block(rng, size):
    parts, n = [], 0
    while n < size:
        w = rng.choice(WORDS) + str(rng.randrange(1000)) + (" " if rng.random() < 0.9 else "\n")
        parts.append(w)
        n += len(w)
    return "".join(parts).encode()[:size]


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def main():
    root = sys.argv[1]
    rng = random.Random(4711)
    pool = [text_block(rng, 64 * 1024) for _ in range(24)]

    # Small files: scripts, tables, icons (some already compressed), in nested folders.
    for i in range(3000):
        size = rng.choice([rng.randrange(200, 4096), rng.randrange(4096, 40960)])
        folder = os.path.join(root, "small", rng.choice(["DATA", "SCRIPT", "SOUND", "ABM"]),
                              "%02d" % (i % 40))
        data = os.urandom(size) if i % 4 == 0 else text_block(rng, size)
        write(os.path.join(folder, "f%05d.dat" % i), data)

    # Large files: packed resources, partly compressible, partly not.
    for n, (mb, random_share) in enumerate([(120, 0.2), (80, 0.5), (60, 1.0)]):
        with open(os.path.join(root, "large%d.pak" % n), "wb") as f:
            for _ in range(mb * 16):  # 64 KiB blocks
                f.write(os.urandom(65536) if rng.random() < random_share else rng.choice(pool))


if __name__ == "__main__":
    main()
