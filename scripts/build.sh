#!/usr/bin/env bash
# Configures and builds pelnora.
#   scripts/build.sh [native|windows|all] [TARGET...]   (default: all, every target)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
which="${1:-all}"
shift || true
targets=()
for t in "$@"; do targets+=(--target "$t"); done
export PELNORA_MINGW_DEPS="${PELNORA_DEPS:-$root/build/deps}/mingw"
jobs="$(nproc)"

if [[ $which == native || $which == all ]]; then
  cmake -S "$root" -B "$root/build/native" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DPELNORA_SANITIZE=ON >/dev/null
  cmake --build "$root/build/native" -j "$jobs" "${targets[@]}"
fi
if [[ $which == windows || $which == all ]]; then
  cmake -S "$root" -B "$root/build/windows" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$root/tests/harness/wine-run" >/dev/null
  cmake --build "$root/build/windows" -j "$jobs" "${targets[@]}"
fi
