#!/usr/bin/env bash
# The one list of Debian packages the suite builds and tests with.
# Installs only what is missing; safe to run again.
set -euo pipefail

PACKAGES=(
  # toolchain and test tools
  cmake g++ pkgconf ccache libgtest-dev libgmock-dev libbenchmark-dev
  # a comma-decimal locale for the tests (localedef and its sources)
  locales
  # libraries
  libprotobuf-dev protobuf-compiler
  libjsoncpp-dev libssl-dev libcurl4-openssl-dev libsqlite3-dev libmbedtls-dev
  libboost-dev libboost-thread-dev libboost-system-dev libboost-filesystem-dev
  libopencv-core-dev libopencv-imgproc-dev libopencv-imgcodecs-dev
  # Qt 5 (widgets, Qt Quick) and the CJK font the programs substitute; Qt's
  # window-system entry, through which tests hand a program a pen's events
  qtbase5-dev qtbase5-private-dev libqt5svg5-dev qtdeclarative5-dev
  qml-module-qtquick2 qml-module-qtquick-window2 qml-module-qtquick-layouts
  qml-module-qtquick-controls2 qml-module-qtquick-templates2
  fonts-wqy-microhei
  # the OpenGL driver every desktop has (Mesa's, with its software renderer): Qt's X
  # plugin loads it for every widget window, so the tests take the path a teacher's
  # machine takes
  libgl1-mesa-dri libglx-mesa0
  # X11 through xcb (window lists, key grabs, input shapes, the user's presses,
  # the compositor's selection owner, synthetic input)
  libxcb1-dev libx11-xcb-dev libxcb-ewmh-dev libxcb-icccm4-dev libxcb-keysyms1-dev
  libxcb-shape0-dev libxcb-xinput-dev libxcb-xfixes0-dev libxcb-xtest0-dev libxtst-dev
  # a display for GUI tests: X server, window manager, compositor, input
  xvfb xauth openbox xcompmgr xdotool x11-utils
  # what programs under test run (a test that no program forks a bus launcher)
  strace
  # slide-show overlay link and the stroke library's polygon clipping
  libzmq3-dev cppzmq-dev libpolyclipping-dev
  # the share dialog's QR codes, and reading them back in tests
  libqrencode-dev zbar-tools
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
