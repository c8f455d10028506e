#!/usr/bin/env bash
# Runs each fuzz target for a bounded time: scripts/fuzz.sh BUILD_DIR SECONDS TARGET...
# Inputs it finds new coverage with are kept in fuzz/corpus/<target>/; a
# crash, leak, hang (10 s per input) or memory blow-up (2 GB) stops the target
# and leaves the input in fuzz/findings/<target>/. A dictionary of the words
# its inputs are made of, fuzz/<first word of the target's name>.dict (the
# web_* targets share fuzz/web.dict), is used when there is one. Exits
# non-zero when any target found something.
set -uo pipefail
cd "$(dirname "$0")/.."
build=$1
seconds=$2
shift 2
found=0
for target in "$@"; do
  corpus=fuzz/corpus/$target
  findings=fuzz/findings/$target
  mkdir -p "$corpus" "$findings"
  dict=fuzz/${target%%_*}.dict
  words=()
  [[ -f $dict ]] && words=(-dict="$dict")
  echo "== fuzz_$target: $seconds s"
  if ! ASAN_OPTIONS=detect_leaks=1 "$build/bin/fuzz_$target" "$corpus" "${words[@]}" \
      -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$findings/" -print_final_stats=1 2>"$findings/log.txt"; then
    found=1
    echo "   found something: see $findings/ (log.txt and the input)"
  fi
  grep -E "^(stat::number_of_executed_units|stat::peak_rss_mb|#[0-9]+[[:space:]]+DONE)" "$findings/log.txt" | sed 's/^/   /'
done
exit $found
