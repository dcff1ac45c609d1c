#!/usr/bin/env bash
# Configures and builds everything into build/ (warnings are errors). Uses ccache where it is installed, so that
# a second build of the same sources (another checkout, CI on a developer's machine) reuses the objects.
set -euo pipefail
cd "$(dirname "$0")/.."
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGPL_WARNINGS_AS_ERRORS=ON "${launcher[@]}" >/dev/null
cmake --build build -j"$(nproc)"
