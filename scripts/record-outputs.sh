#!/usr/bin/env bash
# Records one md5 per `ryx` output for every PE file of Wine's i386
# installation, so two builds can be compared output for output:
#   scripts/record-outputs.sh build/native/ryx > before.txt
#   scripts/record-outputs.sh other/ryx > after.txt; diff before.txt after.txt
# RYX_RECORD_FILES limits the run to the files a glob names; RYX_RECORD_EXTRA
# adds arguments to every command (for example --classic).
set -uo pipefail
RYX=${1:?usage: record-outputs.sh RYX [DIR]}
DIR=${2:-/usr/lib/i386-linux-gnu/wine/i386-windows}
EXTRA=${RYX_RECORD_EXTRA:-}
JOBS=${JOBS:-2}

commands=(
  "info"
  "imports"
  "exports"
  "relocs"
  "refs"
  "refs --extreme"
  "menus"
  "strings"
  "disasm --from 0"
  "list --from 0"
  "list --from 0 --strings --offsets --lines 20000"
  "list --lines 3000 --extreme"
  "list --from 0 --bits 16 --lines 3000"
  "list --from 0 --hex --lines 3000"
  "trace --entry --steps 2000 --yes"
)

record_file() {
  local file=$1 cmd verb rest sum
  for cmd in "${commands[@]}"; do
    verb=${cmd%% *}
    rest=${cmd#"$verb"}
    # shellcheck disable=SC2086
    sum=$("$RYX" $verb "$file" $rest $EXTRA 2>&1 | md5sum | cut -c1-32)
    printf '%s\t%s\t%s\n' "$(basename "$file")" "$cmd" "$sum"
  done
}
# Arrays do not cross into the workers: the commands travel as lines.
commands_text=$(printf '%s\n' "${commands[@]}")
export RYX EXTRA commands_text

ls "$DIR"/${RYX_RECORD_FILES:-*} | xargs -P "$JOBS" -I{} bash -c '
  mapfile -t commands <<<"$commands_text"
  '"$(declare -f record_file)"'
  record_file "$1"' _ {} | sort
