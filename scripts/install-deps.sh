#!/usr/bin/env bash
# Installs the Debian 12 packages that the program, its tests and its benchmarks need, and any named as
# arguments; skips what is present.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev libgl-dev qt6-gtk-platformtheme qt6-charts-dev libqt6opengl6-dev
  libsqlcipher-dev libssl-dev sqlcipher
  libpq-dev postgresql
  time
  libqpdf-dev qpdf
  libxlsxwriter-dev
  fonts-liberation2 fonts-noto-core fonts-dejavu-core
  poppler-utils python3-pdfminer xvfb xauth
  libx11-dev
  desktop-file-utils appstream
  locales
  libreoffice-calc-nogui python3-openpyxl
  qt6-translations-l10n qt6-tools-dev qt6-l10n-tools
)

# Further packages that one caller alone needs (the packaging tools) come as arguments.
packages+=("$@")

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  as_root=(sudo)
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  "${as_root[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The tests run the program in French, as a workshop's computer does: the C library's French conventions
# too (decimal comma), not only Qt's. The certificate's tests also run it in Arabic and American English.
wanted_locales=(fr_FR ar_DZ ar_SA en_US)
missing_locales=()
for name in "${wanted_locales[@]}"; do
  if ! locale -a 2>/dev/null | grep -qix "${name}.utf8"; then
    missing_locales+=("$name")
  fi
done
if [ ${#missing_locales[@]} -gt 0 ]; then
  for name in "${missing_locales[@]}"; do
    "${as_root[@]}" sed -i "s/^# *\(${name}.UTF-8 UTF-8\)/\1/" /etc/locale.gen
    grep -q "^${name}.UTF-8 UTF-8" /etc/locale.gen || echo "${name}.UTF-8 UTF-8" | "${as_root[@]}" tee -a /etc/locale.gen >/dev/null
  done
  "${as_root[@]}" locale-gen >/dev/null
fi
