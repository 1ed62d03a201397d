#!/usr/bin/env bash
# Installs every Debian 12 package the build, the tests and the benchmarks need.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  libwxgtk3.2-dev libwxgtk-webview3.2-dev
  libvigraimpex-dev libopencv-dev libtinyxml-dev libboost-dev
  libjpeg-dev libpng-dev libtiff-dev libtiff-tools
  libexiv2-dev libraw-dev libraw-bin libcminpack-dev libglu1-mesa-dev libgl1-mesa-dri
  ocl-icd-opencl-dev opencl-headers pocl-opencl-icd clinfo
  libsecret-1-dev libglib2.0-dev gnome-keyring dbus-daemon xdg-utils locales gettext zlib1g-dev python3
  xvfb xauth adwaita-icon-theme fonts-dejavu-core imagemagick libimage-exiftool-perl
  libgtest-dev libgmock-dev libbenchmark-dev curl chromium libxml2-utils libvips-tools
  liblensfun-data-v1
  clang libclang-rt-dev libomp-dev llvm
  libcurl4-openssl-dev libssl-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#PACKAGES[@]} packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "install-deps: installing ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
