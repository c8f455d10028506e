#!/usr/bin/env bash
# The main job on the built-in simulated Quendal: what the module reports
# about itself, the device's identity, the online menu tree, an upload, an
# edit with the actions it runs, a download and a linearisation table.
set -euo pipefail
build=${1:-build}
ddhost="$build/bin/ddhost"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The demo's writes leave their trail beside its files, not in the user's log.
export DDHOST_AUDIT_LOG="$work/audit.jsonl"

step() { printf '\n== %s\n' "$*"; }

step "ddhost info"
"$ddhost" info
step "ddhost identify"
"$ddhost" identify
step "ddhost menu online (the setup, in German)"
"$ddhost" menu Menu_40_On --lang de
step "ddhost read Param_ActAI1"
"$ddhost" read Param_ActAI1
step "ddhost upload --out quendal.json"
"$ddhost" upload --out "$work/quendal.json"
step "ddhost edit Param_AI_SignalType_0 Thermocouple (what the actions change)"
"$ddhost" edit Param_AI_SignalType_0 Thermocouple | sed -n '/^--- values/,$p'
step "ddhost help Kontrast (a parameter by its label, in any language)"
"$ddhost" help Kontrast
step "ddhost edit Param_AI_Damping_0 2.5 --offline --dataset quendal.json (the file, as the offline menu edits it)"
"$ddhost" edit Param_AI_Damping_0 2.5 --offline --dataset "$work/quendal.json"
step "ddhost diff quendal.json device"
"$ddhost" diff "$work/quendal.json" device
step "ddhost download quendal.json --changed --dry-run"
"$ddhost" download "$work/quendal.json" --changed --dry-run
step "ddhost download quendal.json"
"$ddhost" download "$work/quendal.json"
step "ddhost download quendal.json to a device under overfill protection (refused)"
"$ddhost" download "$work/quendal.json" --device-set Param_WHG=1 || true
step "ddhost table write 1 --point 4:0 --point 12:50 --point 20:100"
"$ddhost" table write 1 --point 4:0 --point 12:50 --point 20:100 | head -n 5
step "ddhost watch --count 4 --interval 0.5 (live values; the simulated device's clock moves with the watch)"
"$ddhost" watch --count 4 --interval 0.5
step "ddhost log (what the demo wrote into the device)"
"$ddhost" log | tail -n 5
step "ddhost web (the device's page in a browser; stopped again after 2 s here)"
timeout -s INT 2 "$ddhost" web --listen 127.0.0.1:0 || true
echo
echo "To work with the page: run '$ddhost web' and open the address it prints"
echo "(http://127.0.0.1:8080/?token=...) in a browser on this machine; Ctrl-C stops it."
