#!/usr/bin/env bash
# Starts an installed or packaged winvyx as a user who has no settings yet and
# checks that the folder where it writes them is the one its manual page
# names; then ends it with SIGTERM, as a log-out does, and checks that it ends
# by that signal and leaves no temporary folder behind, nor a short folder of
# its runtime folder.
# checksettingsfolder.sh <bin/winvyx> <winvyx.1.gz> <empty work folder>
set -euo pipefail
program=$(readlink -f "$1") manual=$(readlink -f "$2") work=$(mkdir -p "$3" && cd "$3" && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }

# The folder the manual names for the user's settings (the .I line before the
# text that says so), with "~" for the home folder.
named=$(gzip -dc "$manual" | awk '/^\.I /{folder=$2; next} /^the user.s settings/{print folder; exit}')
[ -n "$named" ] || fail "the manual page names no folder for the user's settings"

mkdir -p "$work/home" "$work/tmp" "$work/reg"
chmod 700 "$work/tmp"
# A runtime folder too long for socket paths gets a short one of the user's
# own in /tmp/vyx-<uid>, whose link "runtime" names the folder it serves: the
# program removes it as it ends; the check removes it should the program fail.
runtime=$(readlink -f "$work/tmp")
removeShortFolders() {
  local root="/tmp/vyx-$(id -u)" keyed
  for keyed in "$root"/*/; do
    [ "$(readlink "${keyed}runtime" 2>/dev/null)" = "$runtime" ] && rm -rf "$keyed"
  done
  rmdir "$root" 2>/dev/null || true
}
trap removeShortFolders EXIT
home=$(cd "$work/home" && pwd)
(
  cd "$work"
  unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME WINVYX_CRASH_REPORTER QT_MESSAGE_PATTERN
  export HOME=$home QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$work/tmp TMPDIR=$work/tmp WINVYX_REGISTRY_DIR=$work/reg
  exec "$program" >"$work/winvyx.out" 2>&1
) &
pid=$!
# One read of its state: the shell may reap the program between a look at
# /proc and a read of it, and a gone program has ended as a zombie has.
ended() {
  local stat
  stat=$(cat "/proc/$pid/stat" 2>/dev/null) || return 0
  [ -z "$stat" ] || [ "$(cut -d' ' -f1 <<<"${stat##*) }")" = Z ]
}
settings=
for ((i = 0; i < 600; ++i)); do
  settings=$(find "$home" -name vozuguilocaln.ini 2>/dev/null | head -1)
  [ -n "$settings" ] && break
  ended && break
  sleep 0.1
done
if [ -z "$settings" ]; then
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  fail "the program wrote no settings below $home: $(cat "$work/winvyx.out")"
fi
written=$(dirname "$settings")
[ "$written" = "${named/#\~/$home}" ] || {
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  fail "the manual page names $named for the user's settings; the program wrote them into ${written/#$home/\~}"
}

# SIGTERM ends it the way Exit does: it ends by that signal, its temporary folder gone.
kill -TERM "$pid"
for ((i = 0; i < 600; ++i)); do
  ended && break
  sleep 0.1
done
ended || { kill -KILL "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fail "SIGTERM did not end the program"; }
status=0
wait "$pid" || status=$?
[ "$status" = 143 ] || fail "the program ended with $status after SIGTERM, not by the signal (143): $(cat "$work/winvyx.out")"
left=$(find "$work/tmp" -maxdepth 1 -name 'vozugui*')
[ -z "$left" ] || fail "SIGTERM left the temporary folder $left"
for keyed in /tmp/vyx-"$(id -u)"/*/; do
  if [ "$(readlink "${keyed}runtime" 2>/dev/null)" = "$runtime" ]; then
    fail "SIGTERM left the short folder $keyed of the runtime folder"
  fi
done
echo "settings in $named, as the manual page says; SIGTERM cleaned up"
