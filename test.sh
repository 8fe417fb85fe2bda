#!/usr/bin/env bash
# Builds everything and runs every test: the portable core natively (also
# under ASan/UBSan), the fuzz targets for a bounded time, then the window
# tests under Wine on a private X display. Exits non-zero on any failure.
set -euo pipefail
source "$(dirname "$0")/scripts/common.sh"
cd "$ROOT"

FUZZ_SECONDS=${FUZZ_SECONDS:-15}

ensure_packages $BUILD_PACKAGES $WINE_PACKAGES $CHECK_PACKAGES

log "native build and core tests"
configure_and_build build/native
run_ctest build/native -j"$JOBS"

log "core tests under ASan and UBSan"
configure_and_build build/native-asan -DRYX_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
# The whole-file agreements with objdump and llvm-readobj compare outputs the
# native run has checked; under the sanitizers they would only repeat it slowly.
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  run_ctest build/native-asan -j"$JOBS" -E 'AgreeWithObjdumpOnWineFiles|AgreesWithReadobjOnWineFiles'

log "fuzz targets, ${FUZZ_SECONDS}s each"
FUZZERS=$(ls fuzz/*_fuzz.cpp | xargs -n1 basename | sed 's/\.cpp$//')
# A fuzz tree configured before the core was instrumented gets the option too.
[ -f build/fuzz/CMakeCache.txt ] && cmake -S . -B build/fuzz -DRYX_FUZZ=ON >/dev/null
CC=clang CXX=clang++ BUILD_TARGETS="$(echo $FUZZERS)" configure_and_build build/fuzz -DRYX_FUZZ=ON
for name in $FUZZERS; do
  fuzzer=build/fuzz/fuzz/$name
  corpus=build/fuzz/corpus/$name
  mkdir -p "$corpus"
  seeds=fuzz/corpus/$name
  "$fuzzer" -max_total_time="$FUZZ_SECONDS" -max_len=8192 -print_final_stats=0 "$corpus" \
    $( [ -d "$seeds" ] && echo "$seeds" ) build/native/fixtures >"$corpus.log" 2>&1 \
    || { tail -40 "$corpus.log"; echo "fuzzer $name found a failure" >&2; exit 1; }
  grep -m1 -o 'Done [0-9]* runs' "$corpus.log" | sed "s/^/$name: /"
done

log "Windows program (i686)"
configure_and_build build/win32 -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-i686.cmake"

select_wine
if [ "$WIN_BUILD" != "$ROOT/build/win32" ]; then
  echo "note: this host cannot run 32-bit x86 code; the window tests run on the 64-bit build of the same sources under wine64"
  configure_and_build "$WIN_BUILD" -DCMAKE_TOOLCHAIN_FILE="$WIN_TOOLCHAIN"
fi

log "window tests under Wine ($(basename "$WIN_BUILD"))"
start_private_display
trap 'wineserver -k 2>/dev/null || true; kill "$XVFB_PID" 2>/dev/null || true' EXIT
prepare_wine_prefix
export LANG=zh_CN.UTF-8 RYX_WINE="$WINE_BIN" RYX_ARTIFACTS="$ROOT/build/artifacts"
mkdir -p "$RYX_ARTIFACTS"
run_ctest "$WIN_BUILD"

log "all tests passed"
echo "tests: $PASSED passed, $FAILED failed"
