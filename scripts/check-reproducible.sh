#!/usr/bin/env bash
# Makes the release a second time in another tree and compares the bytes,
# on Debian 12 as root, after scripts/package.sh:
#   scripts/check-reproducible.sh
# The second tree is a clone of the same commit at another path, with the
# work tree's changes and new files laid over it (so uncommitted work is
# compared too), fresh file times and a build folder of its own; it shares
# only the cross-built libraries (PELNORA_DEPS). Its build/dist must equal
# this tree's byte for byte; what differs is printed. Removed afterwards.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
first="${PELNORA_DIST:-$root/build/dist}"
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$root/build/windows/CMakeCache.txt" 2>/dev/null || true)"
zip="pelnora-$version-win-x64.zip"
[ -n "$version" ] && [ -f "$first/$zip" ] ||
  { echo "check-reproducible.sh: no $first/$zip: run scripts/package.sh first" >&2; exit 1; }

tree="$(mktemp -d "${TMPDIR:-/tmp}/pelnora-second-tree.XXXXXX")"
trap 'rm -rf "$tree"' EXIT
second="$tree/pelnora"
git clone -q --no-hardlinks "$root" "$second"
git -C "$second" checkout -q --detach "$(git -C "$root" rev-parse HEAD)"
cd "$root"
while IFS= read -r -d '' f; do
  if [ -e "$f" ] || [ -L "$f" ]; then
    mkdir -p "$second/$(dirname "$f")"
    cp -P "$f" "$second/$f"
  else
    rm -f "$second/$f"
  fi
done < <(git ls-files -z --cached --others --exclude-standard)

started=$SECONDS
PELNORA_DEPS="${PELNORA_DEPS:-$root/build/deps}" PELNORA_DIST="$tree/dist" \
  bash "$second/scripts/package.sh" >"$tree/package.log" 2>&1 ||
  { cat "$tree/package.log" >&2; echo "check-reproducible.sh: the second tree's package failed" >&2; exit 1; }
echo "second tree: built and packaged in $((SECONDS - started)) s"

if diff -r "$first" "$tree/dist" >/dev/null; then
  echo "reproducible: the second tree's release is byte-identical ($(cut -c1-16 "$first/SHA256SUMS")... $zip)"
  exit 0
fi
echo "NOT reproducible: the two trees' releases differ" >&2
diff -rq "$first" "$tree/dist" >&2 || true
PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 -c '
import sys; sys.path.insert(0, sys.argv[1])
import archive
for line in archive.differences(sys.argv[2], sys.argv[3]): print("  " + line)
' "$root/scripts/packaging" "$first/$zip" "$tree/dist/$zip" >&2
exit 1
