#!/usr/bin/env bash
# Installs what building, running and testing the module needs on Debian 12 (as root or with sudo).
# libxkbcommon-dev lets Qt's CMake package find XKB instead of reporting it missing at every
# configure; poppler-utils reads the reports back in the tests; file is what CPack's Debian
# generator uses to find the programs whose libraries make the package's dependencies; lintian and
# man-db check the package and its manual pages (scripts/check-package.sh).
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  libsqlite3-dev sqlite3
  libpq-dev postgresql
  qt6-base-dev qt6-base-dev-tools libgl1-mesa-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  fontconfig fonts-dejavu-core
  libxkbcommon-dev
  poppler-utils file
  lintian man-db
  clang-14 libclang-rt-14-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
