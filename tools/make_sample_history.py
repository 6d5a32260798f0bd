#!/usr/bin/env python3
"""Writes a sample history of client builds for the publishing tool: DEST/6000 ... DEST/6003.

Every build is complete (a few megabytes, many files, sub-folders, Korean names) and holds the
stand-in game Sorvanta.exe with a trailer naming its version, so each build's executable differs.
The content is the same on every run.

  make_sample_history.py DEST SORVANTA_EXE
"""
import random
import shutil
import sys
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


def write_build(folder, files, game_exe, version):
    if folder.exists():
        shutil.rmtree(folder)
    for name, data in files.items():
        path = folder / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)
    (folder / "Sorvanta.exe").write_bytes(game_exe + f"\nSORVANTA-BUILD {version}\n".encode())


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make_sample_history.py DEST SORVANTA_EXE")
    dest, exe = Path(sys.argv[1]), Path(sys.argv[2])
    game_exe = exe.read_bytes()
    files = base_build()
    for version in VERSIONS:
        if version != VERSIONS[0]:
            files = next_build(files, version)
        write_build(dest / str(version), files, game_exe, version)
    print(f"sample history {VERSIONS[0]}..{VERSIONS[-1]} written to {dest}")


if __name__ == "__main__":
    main()
