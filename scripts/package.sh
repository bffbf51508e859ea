#!/usr/bin/env bash
# Builds the Debian package (CPack) from a fresh build and prints its path:
# build/qirvo_<version>_amd64.deb. Install it with: apt install ./build/qirvo_<version>_amd64.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh >&2
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/CMakeCache.txt)
rm -f "build/qirvo_${version}_amd64.deb"
(cd build && cpack -G DEB >&2)
echo "$PWD/build/qirvo_${version}_amd64.deb"
