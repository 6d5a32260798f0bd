#!/usr/bin/env bash
# Writes a sample history of client builds (DEST/6000 ... DEST/6003) for the publishing tool.
#   tools/make_sample_history.sh DEST [SORVANTA_EXE]
# SORVANTA_EXE defaults to the stand-in game of the build folder ($SVT_BUILD_DIR or build/).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
[ $# -ge 1 ] && [ $# -le 2 ] || { echo "usage: $0 DEST [SORVANTA_EXE]" >&2; exit 2; }
exe=${2:-${SVT_BUILD_DIR:-$here/../build}/tools/Sorvanta.exe}
[ -f "$exe" ] || { echo "no stand-in game at $exe: build first (./run build)" >&2; exit 1; }
exec python3 "$here/make_sample_history.py" "$1" "$exe"
