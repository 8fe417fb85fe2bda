# Shared by ./run.sh and ./test.sh: installs what is missing (quietly,
# idempotently, as root) and knows how to reach Wine.

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
JOBS=${JOBS:-2}

log() { printf '\033[1m== %s\033[0m\n' "$*"; }

missing_packages() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$' || echo "$p"
  done
}

# ensure_packages PKG... : apt-get install what is not installed yet.
ensure_packages() {
  local need
  need=$(missing_packages "$@")
  [ -z "$need" ] && return 0
  if [ "$(id -u)" != 0 ]; then
    echo "missing packages: $need (run as root to install them)" >&2
    return 1
  fi
  case " $need " in
    *:i386*) dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386 ;;
  esac
  log "installing: $(echo $need)"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >/dev/null
  # shellcheck disable=SC2086
  apt-get install -y -qq --no-install-recommends $need >/dev/null
}

BUILD_PACKAGES="cmake make g++ googletest g++-mingw-w64-i686 binutils-mingw-w64-i686"
WINE_PACKAGES="wine wine32:i386 wine64 g++-mingw-w64-x86-64 xvfb xauth fonts-wqy-microhei fonts-dejavu-core imagemagick"
CHECK_PACKAGES="clang libclang-rt-14-dev libbenchmark-dev libzydis-dev libcapstone-dev libunicorn-dev nasm llvm"

# Whether this host runs 32-bit x86 programs (some kernels switch ia32
# emulation off; then Wine can run only 64-bit Windows programs).
host_runs_32bit() {
  [ -x /lib/ld-linux.so.2 ] && /lib/ld-linux.so.2 --help >/dev/null 2>&1
}

# The Wine loader and the Windows build tree that it can run.
select_wine() {
  if host_runs_32bit; then
    WINE_BIN=/usr/lib/wine/wine
    WIN_BUILD=$ROOT/build/win32
    WIN_TOOLCHAIN=$ROOT/cmake/mingw-i686.cmake
  else
    WINE_BIN=/usr/lib/wine/wine64
    WIN_BUILD=$ROOT/build/win64
    WIN_TOOLCHAIN=$ROOT/cmake/mingw-x86_64.cmake
  fi
  export WINEPREFIX=${WINEPREFIX:-$ROOT/build/wineprefix-$(basename "$WIN_BUILD")}
  export WINEDEBUG=${WINEDEBUG:--all}
  # No Mono or Gecko installer prompts while the prefix is created.
  export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
}

# configure_and_build DIR [cmake args...]; BUILD_TARGETS limits what is built.
configure_and_build() {
  local dir=$1
  shift
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    cmake -S "$ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  fi
  # shellcheck disable=SC2086
  cmake --build "$dir" -j"$JOBS" ${BUILD_TARGETS:+--target $BUILD_TARGETS} >"$dir.log" 2>&1 \
    || { tail -50 "$dir.log"; return 1; }
}

# Starts a private X server; sets DISPLAY and XVFB_PID.
start_private_display() {
  local n
  for n in $(seq 91 140); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    export DISPLAY=":$n"
    for _ in $(seq 50); do
      [ -e "/tmp/.X11-unix/X$n" ] && return 0
      sleep 0.1
    done
    kill "$XVFB_PID" 2>/dev/null
  done
  echo "cannot start Xvfb" >&2
  return 1
}

# Creates the Wine prefix once (about a minute) and links a CJK font behind
# the dialog and menu fonts, so the Chinese texts render.
prepare_wine_prefix() {
  [ -f "$WINEPREFIX/system.reg" ] || log "creating the Wine prefix $WINEPREFIX"
  "$ROOT/scripts/prepare-wineprefix.sh" "$WINE_BIN"
}

# run_ctest DIR [ctest args...]: runs a tree's tests, prints the summary (or
# the failures) and adds the counts to PASSED/FAILED.
PASSED=0
FAILED=0
run_ctest() {
  local dir=$1 log=$1.ctest.log status=0 total failed
  shift
  ctest --test-dir "$dir" --output-on-failure "$@" >"$log" 2>&1 || status=$?
  total=$(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' "$log" | tail -1)
  failed=$(sed -n 's/.* \([0-9]*\) tests failed out of.*/\1/p' "$log" | tail -1)
  if [ "$status" != 0 ] || [ -z "$total" ]; then
    tail -150 "$log"
    FAILED=$((FAILED + ${failed:-1}))
    return 1
  fi
  grep -E 'tests passed|Total Test time' "$log"
  PASSED=$((PASSED + total - failed))
}
