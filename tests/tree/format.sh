#!/usr/bin/env bash
# Fails when a C++ file of the tree differs from what clang-format makes of it
# with the repository's .clang-format, and names each such file. Another
# clang-format than version 14 (Debian 12's) formats differently: the check
# then skips (exit 77), saying so.
set -euo pipefail
root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}"
cd "$root"

tool=""
for candidate in clang-format-14 clang-format; do
  if command -v "$candidate" >/dev/null 2>&1; then
    tool="$candidate"
    break
  fi
done
if [ -z "$tool" ]; then
  echo "skipped: clang-format is not installed (scripts/setup installs it)"
  exit 77
fi
version="$("$tool" --version)"
if ! [[ "$version" =~ version\ 14\. ]]; then
  echo "skipped: $tool is not version 14, which the tree is formatted with: $version"
  exit 77
fi

# The files git keeps. A checkout of another user's is one git refuses
# ("dubious ownership"): its settings (hooks, core.fsmonitor) are that user's
# and must not run for us, so its files are found by a walk, as without git:
# every file outside build folders, installed packages and git's own folder.
own_checkout() {
  local me entry
  me="$(id -u)"
  for entry in . .git; do
    [ "$(stat -c %u "$entry")" = "$me" ] || return 1
  done
}
if { [ -d .git ] || [ -f .git ]; } && command -v git >/dev/null 2>&1 && own_checkout; then
  if ! listed=$(git ls-files -- '*.cpp' '*.h' ':!fuzz/corpus/*' 2>&1); then
    echo "git cannot list the files of $root: $listed"
    exit 1
  fi
else
  listed=$(find . -type d \( -name 'build*' -o -name node_modules -o -name .git -o -path ./fuzz/corpus \) -prune -o \
    \( -name '*.cpp' -o -name '*.h' \) -type f -print | sed 's|^\./||' | sort)
fi
mapfile -t files < <(sed '/^$/d' <<<"$listed")
if [ ${#files[@]} -eq 0 ]; then
  echo "no C++ file found in $root: nothing was checked"
  exit 1
fi

differ=()
for ((i = 0; i < ${#files[@]}; i += 100)); do
  while read -r file; do
    differ+=("$file")
  done < <("$tool" --dry-run "${files[@]:i:100}" 2>&1 | sed -n 's/^\(.*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' | sort -u)
done
if [ ${#differ[@]} -gt 0 ]; then
  echo "${#differ[@]} of ${#files[@]} files differ from their format (fix with: $tool -i <file>):"
  printf '  %s\n' "${differ[@]}"
  exit 1
fi
echo "${#files[@]} files keep the format of .clang-format"
