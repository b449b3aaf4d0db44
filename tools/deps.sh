#!/usr/bin/env bash
# The one list of Debian packages the suite builds and tests with.
# Installs only what is missing; safe to run again.
set -euo pipefail

PACKAGES=(
  # toolchain and test tools
  cmake g++ pkgconf ccache libgtest-dev libgmock-dev libbenchmark-dev
  # libraries
  libprotobuf-dev protobuf-compiler
  libjsoncpp-dev libssl-dev libcurl4-openssl-dev libsqlite3-dev libmbedtls-dev
  libboost-dev libboost-thread-dev libboost-system-dev libboost-filesystem-dev
  libopencv-core-dev libopencv-imgproc-dev libopencv-imgcodecs-dev
  # Qt 5 and a display for GUI tests
  qtbase5-dev libqt5svg5-dev
  xvfb xauth
  # brokers and their client libraries for the bus benchmark (bench/kbus)
  mosquitto libmosquitto-dev nats-server libnats-dev redis-server libhiredis-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ "${#missing[@]}" -eq 0 ]; then
  exit 0
fi
echo "installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
