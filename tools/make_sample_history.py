#!/usr/bin/env python3
"""Writes a sample history of client builds for the publishing tool: DEST/6000 ... DEST/6003.

Every build is complete (a few megabytes, many files, sub-folders, Korean names) and holds the
stand-in game Sorvanta.exe with a trailer naming its version, so each build's executable differs.
The content is the same on every run.

With --archive-mb N the builds also carry bulk content, many small files and a few large ones,
of which every version step replaces and adds enough that the three step archives together hold
about N MB (for benchmarks). Files a build keeps unchanged are hard links to the previous build's.

  make_sample_history.py [--archive-mb N] DEST SORVANTA_EXE
"""
import argparse
import os
import random
import shutil
from pathlib import Path

VERSIONS = [6000, 6001, 6002, 6003]


def blob(seed, size):
    return random.Random(seed).randbytes(size)


def script(seed, lines):
    rnd = random.Random(seed)
    words = ["player", "quest", "npc", "reward", "gold", "item", "map", "level", "skill"]
    return "".join(
        f"function {rnd.choice(words)}_{i}() return {rnd.randint(0, 9999)} end\n"
        for i in range(lines)).encode()


def base_build():
    files = {
        "Config.ini": b"[CONFIG]\r\nWINMODE=1\r\nWIDTH=1024\r\nHEIGHT=768\r\nDXMODE11=0\r\n",
        "readme.txt": b"Sorvanta client\r\n",
        "설명서.txt": "소르반타 클라이언트 설명서\r\n".encode("utf-8"),
        "DATA/맵/초원.map": blob("field", 180_000),
        "SOUND/bgm_01.ogg": blob("bgm", 600_000),
        "ABM/old_effect.abm": blob("old", 3_000),
    }
    for i in range(30):
        files[f"DATA/data{i:03d}.pak"] = blob(f"data{i}", 20_000 + 9_000 * i)
    for i in range(20):
        files[f"SCRIPT/script{i:02d}.lua"] = script(f"lua{i}", 200 + 10 * i)
    for i in range(12):
        files[f"SOUND/effect/fx{i:02d}.wav"] = blob(f"fx{i}", 8_000 + 500 * i)
    for i in range(8):
        files[f"ABM/anim{i:02d}.abm"] = blob(f"abm{i}", 4_000 + 100 * i)
    return files


def next_build(files, version):
    files = dict(files)
    if version == 6001:
        files["DATA/data003.pak"] = blob("data3-6001", 50_000)
        files["DATA/data010.pak"] = blob("data10-6001", 120_000)
        files["SCRIPT/script05.lua"] = script("lua5-6001", 260)
        files["DATA/event_6001.pak"] = blob("event", 90_000)
        files["SCRIPT/event.lua"] = script("event", 40)
        del files["ABM/old_effect.abm"]
    elif version == 6002:
        files["SOUND/bgm_01.ogg"] = blob("bgm-6002", 640_000)
        files["SOUND/배경음/마을.ogg"] = blob("village", 300_000)
        files["DATA/맵/초원.map"] = blob("field-6002", 185_000)
    elif version == 6003:
        files["DATA/data020.pak"] = blob("data20-6003", 400_000)
        files["DATA/large.pak"] = blob("large", 2_000_000)
    return files


# --- Bulk content ------------------------------------------------------------------------------

BULK_FOLDERS = ["DATA/map", "DATA/지형", "DATA/item", "SOUND/voice", "SOUND/effect/bulk",
                "SCRIPT/quest", "ABM/fx", "DATA/ui"]
BULK_SMALL_SHARE = 0.25  # of a step's bytes that go to small files; the rest to large ones
BULK_SMALL_AVERAGE = 16 * 1024
BULK_LARGE_FILES = 4
BULK_LARGE_PER_STEP = 2
BULK_REPLACED_SHARE = 0.8  # of a step's small files that replace existing ones; the rest are new


class BulkPlan:
    def __init__(self, archive_mb):
        step = archive_mb * 2**20 // (len(VERSIONS) - 1)
        self.small_per_step = max(1, int(step * BULK_SMALL_SHARE) // BULK_SMALL_AVERAGE)
        small_bytes = self.small_per_step * BULK_SMALL_AVERAGE
        self.large_size = max(1, (step - small_bytes) // BULK_LARGE_PER_STEP)


def small_file(name, seed):
    rnd = random.Random(seed)
    size = rnd.randint(1024, 2 * BULK_SMALL_AVERAGE - 1024)
    # Scripts are text and compress; the rest is packed game data that does not.
    return script(seed, size // 40) if name.endswith(".lua") else blob(seed, size)


def small_name(index, folder=None):
    folder = folder or BULK_FOLDERS[index % len(BULK_FOLDERS)]
    extension = ".lua" if folder.startswith("SCRIPT") else ".dat"
    return f"{folder}/f{index:05d}{extension}"


def add_bulk_base(files, plan):
    files = dict(files)
    for i in range(2 * plan.small_per_step):
        name = small_name(i)
        files[name] = small_file(name, f"small{i}")
    for j in range(BULK_LARGE_FILES):
        files[f"DATA/large/world{j}.pak"] = blob(f"world{j}", plan.large_size)
    return files


def add_bulk_step(files, plan, step):
    files = dict(files)
    rnd = random.Random(f"step{step}")
    existing = sorted(name for name in files if name.endswith((".dat", ".lua")) and "/f" in name)
    replaced = int(plan.small_per_step * BULK_REPLACED_SHARE)
    for name in rnd.sample(existing, min(replaced, len(existing))):
        files[name] = small_file(name, f"{name}-{step}")
    for i in range(plan.small_per_step - replaced):
        name = small_name(i, f"DATA/event{step}")
        files[name] = small_file(name, f"{name}-{step}")
    for k in range(BULK_LARGE_PER_STEP):
        j = (step * BULK_LARGE_PER_STEP + k) % BULK_LARGE_FILES
        files[f"DATA/large/world{j}.pak"] = blob(f"world{j}-{step}", plan.large_size)
    return files


# --- Writing ---------------------------------------------------------------------------------

def write_build(folder, files, game_exe, version, previous=None):
    """`previous` (folder, files): files whose content is the very same object become links."""
    if folder.exists():
        shutil.rmtree(folder)
    for name, data in files.items():
        path = folder / name
        path.parent.mkdir(parents=True, exist_ok=True)
        if previous and previous[1].get(name) is data:
            os.link(previous[0] / name, path)
        else:
            path.write_bytes(data)
    (folder / "Sorvanta.exe").write_bytes(game_exe + f"\nSORVANTA-BUILD {version}\n".encode())


def parse_arguments():
    parser = argparse.ArgumentParser(description="Writes a sample history of client builds.")
    parser.add_argument("--archive-mb", type=int, default=0,
                        help="add bulk content: about this many MB in the step archives together")
    parser.add_argument("dest", type=Path)
    parser.add_argument("sorvanta_exe", type=Path)
    return parser.parse_args()


def main():
    args = parse_arguments()
    game_exe = args.sorvanta_exe.read_bytes()
    plan = BulkPlan(args.archive_mb) if args.archive_mb > 0 else None
    files = base_build()
    if plan:
        files = add_bulk_base(files, plan)
    previous = None
    for step, version in enumerate(VERSIONS):
        if step:
            files = next_build(files, version)
            if plan:
                files = add_bulk_step(files, plan, step)
        folder = args.dest / str(version)
        write_build(folder, files, game_exe, version, previous if plan else None)
        previous = (folder, files)
    print(f"sample history {VERSIONS[0]}..{VERSIONS[-1]} written to {args.dest}")


if __name__ == "__main__":
    main()
