#!/usr/bin/env bash
# Installs everything pelnora's builds and tests need on Debian 12, as root.
# Idempotent: a second run only checks.
#   scripts/install-deps.sh         the packages and the cross-built libraries
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
deps="${PELNORA_DEPS:-$root/build/deps}"

packages=(
  cmake ninja-build g++ clang clang-format libclang-rt-14-dev
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  libpugixml-dev libgtest-dev googletest libbenchmark-dev dpkg-dev
  wine wine64 xvfb x11-utils xdotool imagemagick fonts-noto-cjk python3 util-linux
  python3-yaml python3-jsonschema python3-pefile
)

# apt-get source needs a deb-src entry for the suites the machine uses.
src_list=/etc/apt/sources.list.d/pelnora-src.sources
need_update=0
if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
  cat >"$src_list" <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  need_update=1
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})) || ((need_update)); then
  apt-get update -qq
fi
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Cross-built libraries for the windows build, from Debian's own sources.
mingw="$deps/mingw"
toolchain="$root/cmake/mingw-w64-x86_64.cmake"
mkdir -p "$deps"

if [ ! -f "$mingw/lib/cmake/GTest/GTestConfig.cmake" ]; then
  echo "cross-building GoogleTest from /usr/src/googletest"
  rm -rf "$deps/gtest-build"
  cmake -S /usr/src/googletest -B "$deps/gtest-build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$mingw" -Dgtest_disable_pthreads=OFF >/dev/null
  cmake --build "$deps/gtest-build" >/dev/null
  cmake --install "$deps/gtest-build" >/dev/null
fi

# pugixml without its stream functions (they pull libstdc++'s iostreams and
# locales, 600 KB, into pelnora.exe) and without XPath, which pelnora does
# not use. The options are recorded in a stamp beside the library: a machine
# whose copy was built with other options rebuilds it, so every machine links
# the same image.
pugixml_options=(-DBUILD_SHARED_LIBS=OFF -DPUGIXML_BUILD_TESTS=OFF -DPUGIXML_NO_STL=ON -DPUGIXML_NO_XPATH=ON)
pugixml_stamp="$mingw/lib/pugixml.options"
if [ ! -f "$mingw/lib/cmake/pugixml/pugixml-config.cmake" ] ||
   [ "$(cat "$pugixml_stamp" 2>/dev/null)" != "${pugixml_options[*]}" ]; then
  echo "cross-building pugixml from Debian's source package (${pugixml_options[*]})"
  rm -rf "$deps/pugixml-src" "$deps/pugixml-build" "$pugixml_stamp" \
    "$mingw/include/pugixml.hpp" "$mingw/include/pugiconfig.hpp" "$mingw/lib/libpugixml.a" \
    "$mingw/lib/cmake/pugixml" "$mingw/lib/pkgconfig/pugixml.pc"
  mkdir -p "$deps/pugixml-src"
  (cd "$deps/pugixml-src" && apt-get source -qq pugixml >/dev/null 2>&1)
  src="$(find "$deps/pugixml-src" -maxdepth 1 -mindepth 1 -type d -name 'pugixml-*' | head -1)"
  [ -n "$src" ] || { echo "apt-get source pugixml gave no source tree" >&2; exit 1; }
  cmake -S "$src" -B "$deps/pugixml-build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$mingw" "${pugixml_options[@]}" >/dev/null
  cmake --build "$deps/pugixml-build" >/dev/null
  cmake --install "$deps/pugixml-build" >/dev/null
  echo "${pugixml_options[*]}" >"$pugixml_stamp"
fi
echo "dependencies ready: $mingw"
