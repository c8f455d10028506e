#!/usr/bin/env bash
# Counts the instructions of whole ddhost processes with callgrind, where
# timing on a busy machine is too noisy to compare: describe --json, info,
# upload and identify against the built-in simulated Quendal; upload and
# identify again over HART-IP against `ddhost serve` in its own process (so
# that only the client's instructions count), divided by the frames between
# them; a bare round trip in process (frame encoded, handled by the device,
# reply decoded) from the benchmark program; and the ratios the performance
# goals are stated in.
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

bench="$build/bin/quendal_bench"
work=$(mktemp -d)
# The jobs that read the configuration keep an audit trail (their post-read
# actions write): into the work folder, not the user's own log.
export DDHOST_AUDIT_LOG="$work/audit.jsonl"
server=""
cleanup() {
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# Instructions of one whole run of ddhost with these arguments.
count() {
  valgrind --tool=callgrind --compress-strings=no --callgrind-out-file="$work/out" "$ddhost" "$@" \
    >/dev/null 2>"$work/err" || {
    echo "count-instructions: 'ddhost $*' failed:" >&2
    cat "$work/err" >&2
    exit 1
  }
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/err"
}

# Calls of functions whose name holds $1 in the last count.
calls() {
  awk -v f="$1" '/^cfn=/ { hit = index($0, f) > 0; next }
                 /^calls=/ { if (hit) { split($1, c, "="); n += c[2] }; hit = 0 }
                 END { print n + 0 }' "$work/out"
}

describe=$(count describe --json)
info=$(count info)
upload=$(count upload)
identify=$(count identify)

# Over HART-IP, against a server in its own process.
"$ddhost" serve --port 0 >"$work/serve" 2>&1 &
server=$!
for _ in $(seq 100); do
  grep -q serving "$work/serve" && break
  sleep 0.1
done
port=$(sed -n 's/.*:\([0-9][0-9]*\).*/\1/p' "$work/serve" | head -1)
if [ -z "$port" ]; then
  echo "count-instructions: ddhost serve did not start:" >&2
  cat "$work/serve" >&2
  exit 1
fi
ip_upload=$(count --device "hartip://127.0.0.1:$port" upload)
ip_upload_frames=$(calls "hart::ip::Client::Exchange")
ip_identify=$(count --device "hartip://127.0.0.1:$port" identify)
ip_identify_frames=$(calls "hart::ip::Client::Exchange")
kill "$server"
wait "$server" 2>/dev/null || true
server=""

# A bare round trip in process: the benchmark's loop over an upload's frames.
bare=0
bare_frames=0
bare_runs=1
uploads=0
upload_runs=1
# Instructions of the upload benchmark's functions whose names match $1, run
# for at least $2 seconds of its own time.
count_bench() {
  valgrind --tool=callgrind --compress-strings=no --callgrind-out-file="$work/out" \
    --toggle-collect="$1" "$bench" --benchmark_filter='^UploadAgainstBareFrames/' \
    --benchmark_min_time="$2" >/dev/null 2>"$work/err" || {
    echo "count-instructions: the benchmark program failed:" >&2
    cat "$work/err" >&2
    exit 1
  }
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/err"
}

if [ -x "$bench" ]; then
  bare=$(count_bench '*BareRoundTrips*' 0.01)
  bare_frames=$(calls "SimulatedQuendal::Handle")
  bare_runs=$(calls "BareRoundTrips")
  # The uploads the same benchmark times, each after the one that computed
  # what the link keeps; enough of them that the first one's leftovers of
  # that work weigh little in their mean.
  uploads=$(count_bench '*TimedUpload*' 0.05)
  upload_runs=$(calls "TimedUpload")
fi

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
printf '%-32s %15s\n' "process" "instructions"
printf '%-32s %15s\n' "ddhost describe --json" "$describe"
printf '%-32s %15s\n' "ddhost info" "$info"
printf '%-32s %15s\n' "ddhost upload" "$upload"
printf '%-32s %15s\n' "ddhost identify" "$identify"
printf '%-32s %15s  (%s frames)\n' "ddhost upload, HART-IP" "$ip_upload" "$ip_upload_frames"
printf '%-32s %15s  (%s frames)\n' "ddhost identify, HART-IP" "$ip_identify" "$ip_identify_frames"
if [ "$bare_frames" -gt 0 ]; then
  printf '%-32s %15s  (%s frames)\n' "bare round trips of one upload" "$((bare / bare_runs))" "$((bare_frames / bare_runs))"
  printf '%-32s %15s  (mean of %s)\n' "upload in process" "$((uploads / upload_runs))" "$upload_runs"
fi
echo
printf '%-48s %10s  %s\n' "goal" "figure" "target"
printf '%-48s %10s  %s\n' "describe --json, millions of instructions" \
  "$(awk -v a="$describe" 'BEGIN { printf "%.1f", a / 1e6 }')" "under 25"
printf '%-48s %10s  %s\n' "describe --json / info (instructions)" "$(ratio "$describe" "$info")" \
  "(the 2x goal is CPU time; see make bench)"
printf '%-48s %10s  %s\n' "upload - identify, instructions (built-in link)" "$((upload - identify))" \
  "the upload's own work over its frames"
if [ "$bare_frames" -gt 0 ]; then
  printf '%-48s %10s  %s\n' "upload in process / its bare frames (instr.)" \
    "$(ratio "$((uploads / upload_runs))" "$((bare / bare_runs))")" "the 1.5x goal is time; see make bench"
fi
frames=$((ip_upload_frames - ip_identify_frames))
if [ "$frames" -gt 0 ]; then
  per_frame=$(((ip_upload - ip_identify) / frames))
  printf '%-48s %10s  %s\n' "HART-IP client, instructions per upload frame" "$per_frame" ""
  if [ "$bare_frames" -gt 0 ]; then
    per_bare=$((bare / bare_frames))
    printf '%-48s %10s  %s\n' "bare round trip in process, instructions" "$per_bare" ""
    printf '%-48s %10s  %s\n' "HART-IP client per frame / bare round trip" "$(ratio "$per_frame" "$per_bare")" \
      "at most 1.5"
  fi
fi
