#!/usr/bin/env bash
# Builds the Debian package build/gpl-attest_<version>_amd64.deb from the sources, then checks it with lintian.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

# Tools the package is made and checked with; only this script needs them.
tools=(dpkg-dev lintian desktop-file-utils appstream)
missing=()
for package in "${tools[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
if [ ${#missing[@]} -ne 0 ]; then
  as_root=()
  if [ "$(id -u)" -ne 0 ]; then
    as_root=(sudo)
  fi
  echo "Installing: ${missing[*]}"
  "${as_root[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGPL_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build build -j"$(nproc)" --target gpl-attest gpl-attest-db gpl-attest-package-docs
desktop-file-validate packaging/*.desktop
appstreamcli validate --no-net build/packaging/*.metainfo.xml
(cd build && cpack -G DEB)

version="$(sed -n 's/^CPACK_PACKAGE_VERSION:.*=//p; s/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' build/CPackConfig.cmake | head -n1)"
deb="build/gpl-attest_${version}_amd64.deb"
if [ ! -f "$deb" ]; then
  echo "package.sh: $deb was not made" >&2
  exit 1
fi
# Errors fail the script; warnings are printed for the record.
lintian --fail-on error "$deb"
echo "$deb"
