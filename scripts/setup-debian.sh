#!/usr/bin/env bash
# Installs what building, testing, packaging and benchmarking TALVEN need on Debian 12.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev fonts-noto-cjk
  hyperfine
  # The manual pages' and the desktop entry's checks, and the icons' script.
  man-db groff-base desktop-file-utils python3
  # The Debian package: dpkg-shlibdeps computes its dependencies, cpack needs file.
  dpkg-dev file
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
