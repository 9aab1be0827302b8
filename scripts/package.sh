#!/usr/bin/env bash
# Builds the release of pelnora for Windows users, on Debian 12 as root:
#   scripts/package.sh
# 1. scripts/install-deps.sh, then the windows build's pelnora.exe (Release,
#    scripts/build.sh windows pelnora: an up-to-date build is reused);
# 2. into build/dist/ (PELNORA_DIST to choose another folder, which is
#    emptied first): pelnora-<version>-win-x64.zip (pelnora.exe, LICENSE,
#    README.txt made from README.ja.md's user part, README.en.txt made from
#    README.md's, pelnora.sample.xml), SHA256SUMS, the winget manifests
#    (locales en-US and ja-JP) under winget/manifests/ and the Scoop
#    manifest scoop/pelnora.json, with the download address left to fill in;
# 3. scripts/packaging/check_package.py on what it wrote.
# The version is CMake's project version. The zip's dates are the commit's
# time (SOURCE_DATE_EPOCH when set), so one commit always gives the same bytes.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dist="${PELNORA_DIST:-$root/build/dist}"
exe="$root/build/windows/app/pelnora.exe"
# Debian's interpreter, which has Debian's YAML, JSON Schema and PE modules.
python=/usr/bin/python3

bash "$root/scripts/install-deps.sh" >/dev/null
bash "$root/scripts/build.sh" windows pelnora
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$root/build/windows/CMakeCache.txt")"
[ -n "$version" ] || { echo "package.sh: no project version in build/windows/CMakeCache.txt" >&2; exit 1; }
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH="$(git -C "$root" log -1 --format=%ct 2>/dev/null)" ||
    { echo "package.sh: not a git checkout: set SOURCE_DATE_EPOCH to the release's time" >&2; exit 1; }
fi

export PYTHONDONTWRITEBYTECODE=1
"$python" "$root/scripts/packaging/make_package.py" --root "$root" --exe "$exe" \
  --version "$version" --epoch "$SOURCE_DATE_EPOCH" --out "$dist"
"$python" "$root/scripts/packaging/check_package.py" --root "$root" --exe "$exe" \
  --version "$version" --epoch "$SOURCE_DATE_EPOCH" --dist "$dist"
