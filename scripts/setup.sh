#!/usr/bin/env bash
# Installs the Debian packages that are missing, then configures and builds.
# Sourced by run.sh and test.sh; BUILD_DIR says where to build, CMAKE_FLAGS
# adds options to the configuration, BUILD_TARGETS names the targets to
# build (all of them when unset).
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libxcb1-dev libffi-dev libasound2-dev libsndfile1-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-liberation2 fonts-kacst fonts-noto-core fonts-hosny-amiri fontconfig
  xvfb xauth xdotool imagemagick espeak-ng
  python3 python3-dbfread python3-dbf gdal-bin strace
  dpkg-dev file lintian desktop-file-utils  # the Debian package and its checks
  glusterfs-server glusterfs-client procps  # the shared folder on a volume
)

source "$(dirname "${BASH_SOURCE[0]}")/install_missing.sh"
install_missing "${packages[@]}"

BUILD_DIR=${BUILD_DIR:-build}
werror=OFF
[ -n "${CI:-}" ] && werror=ON
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQX_WERROR="$werror" ${CMAKE_FLAGS:-} >/dev/null
targets=()
for t in ${BUILD_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$BUILD_DIR" -j "$(nproc)" "${targets[@]}"
