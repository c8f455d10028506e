#!/usr/bin/env bash
# The main job on the built-in simulated Quendal: what the module reports
# about itself, and a look at a few of its items.
set -euo pipefail
build=${1:-build}
ddhost="$build/bin/ddhost"

echo "== ddhost info"
"$ddhost" info
echo
echo "== ddhost describe --item Param_AI_Unit_0 --set Param_AI_SignalType_0=1"
"$ddhost" describe --item Param_AI_Unit_0 --set Param_AI_SignalType_0=1
