#!/usr/bin/env bash
# ./run.sh [FILE]: builds what is missing and opens FILE in the disassembler
# under Wine. Without FILE it opens a small sample program built from this
# repository's sources. Without a display it prints the file's image model.
set -euo pipefail
source "$(dirname "$0")/scripts/common.sh"

FILE=${1:-}
if [ -n "$FILE" ]; then
  [ -e "$FILE" ] || { echo "run.sh: no such file: $FILE" >&2; exit 1; }
  FILE=$(cd "$(dirname "$FILE")" && pwd)/$(basename "$FILE")
fi
cd "$ROOT"

ensure_packages $BUILD_PACKAGES
BUILD_TARGETS="ryx pe_fixtures" configure_and_build build/native
FILE=${FILE:-$ROOT/build/native/fixtures/resources.exe}

if [ -z "${DISPLAY:-}" ]; then
  build/native/ryx info "$FILE"
  echo
  echo "No display is set, so the window was not opened. To see it, start an X server,"
  echo "e.g.  Xvfb :1 -screen 0 1280x1024x24 &  DISPLAY=:1 ./run.sh \"$FILE\""
  exit 0
fi

ensure_packages $WINE_PACKAGES
select_wine
BUILD_TARGETS=ryxdasm configure_and_build build/win32 -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-i686.cmake"
if [ "$WIN_BUILD" != "$ROOT/build/win32" ]; then
  echo "note: this host cannot run 32-bit x86 code; starting the 64-bit build of the same sources"
  BUILD_TARGETS=ryxdasm configure_and_build "$WIN_BUILD" -DCMAKE_TOOLCHAIN_FILE="$WIN_TOOLCHAIN"
fi
prepare_wine_prefix
exec env LANG=zh_CN.UTF-8 "$WINE_BIN" "$WIN_BUILD/ryxdasm.exe" "Z:$(printf %s "$FILE" | tr / '\\')"
