#!/usr/bin/env bash
# Makes the user guide's pictures again from the real windows over a demo factory, under Xvfb at
# 1280×1024, into docs/images/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
rm -f docs/images/*.png
mkdir -p docs/images
QIRVO_GUIDE_SHOTS="$PWD/docs/images" LANG=C.UTF-8 LC_ALL=C.UTF-8 \
  xvfb-run -a -s "-screen 0 1280x1024x24" build/tests/app/tst_GuideShots
