#!/usr/bin/env bash
# Installs the Debian packages the build needs, when any is missing (as root directly, otherwise
# through sudo). Sourced by ./play, ./test and ./bench.
set -euo pipefail

BRICKLANDS_PACKAGES=(
  cmake ninja-build pkg-config g++ clang clang-format libclang-rt-14-dev ccache
  libsdl2-dev libepoxy-dev libimgui-dev libstb-dev libbullet-dev librecast-dev libsqlite3-dev
  nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth libgl1-mesa-dri
  libglx-mesa0 libegl-mesa0 fonts-dejavu-core mono-mcs mono-runtime python3
)

bricklands_install_packages() {
  local missing=()
  for p in "${BRICKLANDS_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Configures and builds one preset; extra arguments go to the configure step.
bricklands_build() {
  local preset=$1
  shift
  cmake --preset "$preset" "$@" >/dev/null
  cmake --build --preset "$preset"
}
