#!/usr/bin/env bash
# Installs the Debian 12 packages that the program, its tests and its benchmarks need, and any named as
# arguments; skips what is present.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev libgl-dev qt6-gtk-platformtheme
  libsqlcipher-dev sqlcipher
  libpq-dev postgresql
  libqpdf-dev qpdf
  fonts-liberation2 fonts-noto-core
  poppler-utils xvfb xauth
  desktop-file-utils appstream
)

# Further packages that one caller alone needs (the packaging tools) come as arguments.
packages+=("$@")

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  as_root=(sudo)
fi
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
