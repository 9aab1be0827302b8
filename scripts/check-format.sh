#!/usr/bin/env bash
# Fails when a C or C++ source file of the project is not laid out as
# .clang-format says (Debian's clang-format). Fix with:
#   clang-format -i $(git ls-files '*.cpp' '*.h' '*.c')
#   scripts/check-format.sh [ROOT]
set -uo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root" || exit 1
format="$(command -v clang-format || ls /usr/bin/clang-format-* 2>/dev/null | head -1)"
if [ -z "$format" ]; then
  echo "check-format: clang-format is not installed" >&2
  exit 1
fi
mapfile -t files < <(find common platform settings rules slots wintools watch ui app tests bench fuzz \
  -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) | sort)
if ! "$format" --dry-run --Werror "${files[@]}"; then
  echo "check-format: the files above are not formatted (clang-format -i FILE)" >&2
  exit 1
fi
echo "check-format: ${#files[@]} files formatted"
