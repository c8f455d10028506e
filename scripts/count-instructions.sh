#!/usr/bin/env bash
# Counts the instructions of whole ddhost processes with callgrind, where
# timing on a busy machine is too noisy to compare: describe --json, info,
# upload and identify against the built-in simulated Quendal, and the ratios
# the performance goals are stated in.
#   scripts/count-instructions.sh [BUILD_DIR]     (default: build)
set -euo pipefail

build=${1:-build}
ddhost="$build/bin/ddhost"
if [ ! -x "$ddhost" ]; then
  echo "count-instructions: $ddhost is missing; run 'make build' first" >&2
  exit 1
fi
if ! command -v valgrind >/dev/null; then
  echo "count-instructions: valgrind is missing; run 'make deps' (or apt-get install valgrind)" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Instructions of one whole run of ddhost with these arguments.
count() {
  valgrind --tool=callgrind --callgrind-out-file="$work/out" "$ddhost" "$@" >/dev/null 2>"$work/err" || {
    echo "count-instructions: 'ddhost $*' failed:" >&2
    cat "$work/err" >&2
    exit 1
  }
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/err"
}

describe=$(count describe --json)
info=$(count info)
upload=$(count upload)
identify=$(count identify)

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
printf '%-32s %15s\n' "process" "instructions"
printf '%-32s %15s\n' "ddhost describe --json" "$describe"
printf '%-32s %15s\n' "ddhost info" "$info"
printf '%-32s %15s\n' "ddhost upload" "$upload"
printf '%-32s %15s\n' "ddhost identify" "$identify"
echo
printf '%-48s %10s  %s\n' "goal" "figure" "target"
printf '%-48s %10s  %s\n' "describe --json, millions of instructions" \
  "$(awk -v a="$describe" 'BEGIN { printf "%.1f", a / 1e6 }')" "under 25"
printf '%-48s %10s  %s\n' "describe --json / info (instructions)" "$(ratio "$describe" "$info")" \
  "(the 2x goal is CPU time; see make bench)"
printf '%-48s %10s  %s\n' "upload - identify, instructions" "$((upload - identify))" \
  "the upload's own work over its frames"
