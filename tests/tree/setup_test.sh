#!/usr/bin/env bash
# scripts/setup installs the test identity provider's packages only where the
# tests are set up (not for the demo, WINVYX_SETUP_TESTS=0), and there only
# when they are missing or older than their lock file. Run on a small copy of
# the tree, with stand-ins for dpkg-query, node and npm that note each call.
set -euo pipefail
source_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work=$(mktemp -d "${TMPDIR:-/tmp}/setuptest.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

tree=$work/tree
mkdir -p "$tree/scripts" "$tree/tests/oidc" "$tree/resources/htmleditor" "$work/bin"
cp "$source_root/scripts/setup" "$tree/scripts/setup"
echo '{}' >"$tree/resources/htmleditor/package-lock.json"
calls=$work/npm-calls
cat >"$work/bin/dpkg-query" <<'STUB'
#!/bin/sh
printf 'install ok installed'
STUB
cat >"$work/bin/node" <<'STUB'
#!/bin/sh
exit 0
STUB
cat >"$work/bin/npm" <<STUB
#!/bin/sh
echo "\$*" >>"$calls"
STUB
chmod +x "$work/bin/"*

# run <what> <WINVYX_SETUP_TESTS> <node_modules: none|current|stale> <expected: ci|none>
run() {
  local what=$1 tests=$2 modules=$3 expected=$4 oidc=$tree/tests/oidc
  rm -rf "$oidc/node_modules" "$calls"
  echo '{"lockfileVersion": 3}' >"$oidc/package-lock.json"
  if [ "$modules" != none ]; then
    mkdir -p "$oidc/node_modules/oidc-provider"
    touch "$oidc/node_modules/.package-lock.json"
    if [ "$modules" = current ]; then
      touch -d '1 hour ago' "$oidc/package-lock.json"
    else
      touch -d '1 hour ago' "$oidc/node_modules/.package-lock.json"
    fi
  fi
  local out
  if ! out=$(WINVYX_SETUP_TESTS=$tests PATH="$work/bin:$PATH" bash "$tree/scripts/setup" 2>&1); then
    fail "$what: setup failed: $out"
    return
  fi
  local ran=none
  if [ -f "$calls" ] && grep -q '^ci ' "$calls"; then
    ran=ci
  fi
  [ "$ran" = "$expected" ] || fail "$what: npm ci $([ "$ran" = ci ] && echo ran || echo "did not run")"
}

run "the demo, nothing installed" 0 none none
run "the demo, packages older than their lock file" 0 stale none
run "the demo, packages current" 0 current none
run "the tests, nothing installed" 1 none ci
run "the tests, packages older than their lock file" 1 stale ci
run "the tests, packages current" 1 current none

if [ "$failures" -gt 0 ]; then
  exit 1
fi
echo "setup installs the identity provider's packages for the tests only, when missing or stale"
