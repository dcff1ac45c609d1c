#!/usr/bin/env bash
# Renders the committed PNG icons from gpl-attest.svg (needs rsvg-convert from librsvg2-bin). The PNGs are
# kept in the repository so that building the package needs no SVG renderer.
set -euo pipefail
cd "$(dirname "$0")"
for size in 48 128 256; do
  rsvg-convert -w "$size" -h "$size" gpl-attest.svg -o "gpl-attest-$size.png"
done
