#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only when one is
# missing (chromium: the browser tests of the web page; libcpp-httplib-dev:
# the server of ddhost web; tshark and socat: the HART-IP capture and the
# serial-line tests; libssl-dev: secure HART-IP; libmimalloc-dev: the
# allocator of ddhost and the benchmarks; valgrind:
# scripts/count-instructions.sh; clang and its runtime libraries: the fuzz
# targets of make fuzz).
set -euo pipefail

packages=(
  cmake make g++ pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libcli11-dev nlohmann-json3-dev libfmt-dev libasio-dev libssl-dev
  libcpp-httplib-dev zlib1g-dev libmimalloc-dev
  chromium
  libmosquitto-dev mosquitto
  tshark socat
  valgrind
  clang libclang-rt-14-dev
)

# The web page is built with Node.js and npm. A machine that has them already
# (any version from 20.19 on, as Vite needs) keeps its own; Debian's come only
# where there are none.
if ! command -v node >/dev/null 2>&1; then
  packages+=(nodejs)
fi
if ! command -v npm >/dev/null 2>&1; then
  packages+=(npm)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg -s "$p" 2>/dev/null | grep -q '^Status: install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
