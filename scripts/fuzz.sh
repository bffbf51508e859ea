#!/usr/bin/env bash
# Runs the fuzzer of every reader of outside input (tests/fuzz) for the given seconds each, 60 by
# default, under the address and undefined-behaviour sanitizers, starting from its committed seeds.
# A finding stops the run; its input is kept in build-fuzz/findings/<reader>/ — add it to
# tests/fuzz/seeds/<reader>/ with the fix, so the ordinary suite replays it.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

# clang and its fuzzer runtime, from Debian, when missing; then what the program itself needs.
packages=(clang libclang-rt-14-dev)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
scripts/setup.sh >/dev/null

readers=(template expression backup numbers address dialect sheet)
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQIRVO_FUZZ=ON >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target "${readers[@]/#/fuzz_}"
export QT_QPA_PLATFORM=offscreen
for reader in "${readers[@]}"; do
  corpus=build-fuzz/corpus/$reader
  findings=build-fuzz/findings/$reader
  mkdir -p "$corpus" "$findings"
  echo "== $reader: $seconds s"
  "build-fuzz/tests/fuzz/fuzz_$reader" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
    -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" "tests/fuzz/seeds/$reader"
done
echo "no finding"
