#!/usr/bin/env bash
# The tree checks check or fail: run on small trees of their own, they count
# the files they checked, in a checkout of another user's (root only: a tree
# handed to another user), whose settings they never obey, and without git;
# they fail, saying why, where no file can be listed; and a walk without git
# passes over build folders and installed packages, and over nothing else.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work=$(mktemp -d "${TMPDIR:-/tmp}/treechecks.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# expect <what> <exit code> <text in the output> <command...>
expect() {
  local what=$1 code=$2 text=$3 out rc=0
  shift 3
  out=$("$@" 2>&1) || rc=$?
  if [ "$rc" != "$code" ] || ! grep -qF -- "$text" <<<"$out"; then
    fail "$what: exit $rc, expected $code with \"$text\": $out"
  fi
}

format=1
tool=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$tool" ] || ! [[ "$("$tool" --version)" =~ version\ 14\. ]]; then
  echo "clang-format 14 is missing: the format check's cases are left out"
  format=0
fi

tree=$work/tree
mkdir -p "$tree/docs"
printf 'int main() { return 0; }\n' >"$tree/main.cpp"
printf '[the docs](docs/page.md)\n' >"$tree/README.md"
printf '[back](../README.md)\n' >"$tree/docs/page.md"
git -C "$tree" init -q
git -C "$tree" add main.cpp README.md docs/page.md
run_checks() {
  local label=$1 sources=${2:-1}
  [ "$format" = 0 ] || expect "format, $label" 0 "$sources files keep the format" "$here/format.sh" "$tree"
  expect "links, $label" 0 "of 2 Markdown files resolves" python3 "$here/markdown_links.py" "$tree"
}
run_checks "a checkout of one's own"

# Another user's checkout carries that user's settings: a command they name
# (here core.fsmonitor, which git runs to list files) never runs for the checks.
git -C "$tree" config core.fsmonitor "touch '$work/obeyed'; false"
if [ "$(id -u)" = 0 ] && chown -R 65534:65534 "$tree" 2>/dev/null; then
  [ "$format" = 0 ] || expect "format, a checkout of another user's" 0 "1 files keep the format" "$here/format.sh" "$tree"
  [ ! -e "$work/obeyed" ] || fail "format ran a command of the other user's settings"
  rm -f "$work/obeyed"
  expect "links, a checkout of another user's" 0 "of 2 Markdown files resolves" python3 "$here/markdown_links.py" "$tree"
  [ ! -e "$work/obeyed" ] || fail "links ran a command of the other user's settings"
  chown -R 0:0 "$tree"
fi
git -C "$tree" config --unset core.fsmonitor

# What git cannot read is no tree with nothing to check.
mv "$tree/.git" "$work/saved.git"
echo "gitdir: $work/nowhere" >"$tree/.git"
[ "$format" = 0 ] || expect "format, a checkout git cannot read" 1 "git cannot list the files of $tree" "$here/format.sh" "$tree"
expect "links, a checkout git cannot read" 1 "git cannot list the files of $tree" python3 "$here/markdown_links.py" "$tree"

# Without git: what a walk finds outside build folders and installed packages.
rm "$tree/.git"
mkdir -p "$tree/build-debug" "$tree/tests/node_modules/pkg"
printf 'int  unformatted( ){return 0;}\n' >"$tree/build-debug/made.cpp"
printf '[gone](nothing.md)\n' >"$tree/tests/node_modules/pkg/README.md"
printf '[gone](nothing.md)\n' >"$tree/build-debug/README.md"
# Only folders are passed over by their names: a file whose name begins like a build folder's is checked.
printf '#pragma once\n' >"$tree/buildinfo.h"
run_checks "a tree without git" 2

empty=$work/empty
mkdir -p "$empty"
[ "$format" = 0 ] || expect "format, no file" 1 "nothing was checked" "$here/format.sh" "$empty"
expect "links, no file" 1 "nothing was checked" python3 "$here/markdown_links.py" "$empty"

if [ "$failures" -gt 0 ]; then
  exit 1
fi
echo "the tree checks count what they check and fail where they cannot list it"
