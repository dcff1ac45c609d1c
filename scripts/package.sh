#!/usr/bin/env bash
# Builds the Debian package build/gpl-attest_<version>_amd64.deb from the sources, then checks it with lintian.
set -euo pipefail
cd "$(dirname "$0")/.."
# What the program needs, and the tools the package is made and checked with, which only this script needs.
scripts/install-deps.sh dpkg-dev lintian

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
