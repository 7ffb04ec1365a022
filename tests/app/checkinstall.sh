#!/usr/bin/env bash
# Installs the build into a staging folder and checks the tree a desktop needs:
# the program with its libraries, its dictionary and every program it starts
# in one folder, its starter, the desktop entry (valid, and the handler of
# vozuurl links), the icon, the HTML editor's page and the Debian documents.
# The installed program writes the user's settings where its manual page says
# and ends by SIGTERM the way Exit does. Then each helper program starts from
# the installed tree and does its work, and a crash of the installed program
# reaches the installed crash reporter.
# checkinstall.sh <build folder> <empty staging folder> <source folder>
set -euo pipefail
build=$1 stage=$2 source=$3
fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$stage"
cmake --install "$build" --prefix "$stage/usr" >/dev/null || fail "install failed"
lib=$stage/usr/lib/winvyx
for f in bin/winvyx lib/winvyx/winvyx lib/winvyx/winvyxcrash lib/winvyx/guilaunch lib/winvyx/mapimailer \
         lib/winvyx/outlookmailer lib/winvyx/acrobatprinter lib/winvyx/AcroRd32.exe lib/winvyx/libpvdtblu.so \
         lib/winvyx/libvozubitmaps.so lib/winvyx/libwinvyxchart.so \
         lib/winvyx/libwinvyxprintpreview.so lib/winvyx/libmapi32.so lib/winvyx/libmsi.so lib/winvyx/libforeignmodule.so \
         lib/winvyx/data/msg.dat \
         share/applications/winvyx.desktop share/icons/hicolor/256x256/apps/winvyx.png \
         share/doc/winvyx/copyright share/doc/winvyx/changelog.gz share/man/man1/winvyx.1.gz \
         etc/xdg/winvyx/registry/HKEY_LOCAL_MACHINE.ini; do
  [ -e "$stage/usr/$f" ] || fail "missing from the installed tree: $f"
done
# The HTML editor's page and its editor, where the build made them; the
# editor's samples stay out.
if [ -e "$build/htmleditor/editor.html" ]; then
  for f in editor.html editor.js node_modules/ckeditor4/ckeditor.js; do
    [ -e "$lib/htmleditor/$f" ] || fail "missing from the installed tree: lib/winvyx/htmleditor/$f"
  done
  [ ! -e "$lib/htmleditor/node_modules/ckeditor4/samples" ] || fail "the editor's samples are installed"
fi
if command -v desktop-file-validate >/dev/null; then
  out=$(desktop-file-validate "$stage/usr/share/applications/winvyx.desktop" 2>&1) || fail "desktop entry not valid: $out"
  [ -z "$out" ] || fail "desktop entry not valid: $out"
fi
grep -q "MimeType=x-scheme-handler/vozuurl;" "$stage/usr/share/applications/winvyx.desktop" &&
  grep -q "Exec=winvyx %u" "$stage/usr/share/applications/winvyx.desktop" || fail "the desktop entry does not take vozuurl links"
# The installed programs find their libraries beside them, not in the build.
libs=$(ldd "$lib/winvyx")
! grep -q "not found" <<<"$libs" && grep -q "libvozubitmaps.so => $lib/" <<<"$libs" ||
  fail "the installed program does not find its libraries beside it: $libs"

# The manual page names the folder where the installed program writes the
# user's settings, and SIGTERM ends the program the way Exit does.
"$source/tests/app/checksettingsfolder.sh" "$stage/usr/bin/winvyx" "$stage/usr/share/man/man1/winvyx.1.gz" \
  "$stage/settings" || fail "the installed program and its manual page"

# Every run below keeps its files in the staging folder.
run=$stage/run
mkdir -p "$run/home" "$run/tmp" "$run/reg" "$run/outbox" "$run/printed" "$run/local"
chmod 700 "$run/tmp"
# A runtime folder too long for socket paths has short folders of its own in
# /tmp/vyx-<uid>, each with a link "runtime" back to it: the run's go with it.
real_run=$(realpath "$run")
clear_short_folders() {
  local d
  for d in /tmp/vyx-"$(id -u)"/*/; do
    case "$(readlink "${d}runtime" 2>/dev/null)" in "$real_run" | "$real_run"/*) rm -rf "$d" ;; esac
  done
  rmdir /tmp/vyx-"$(id -u)" 2>/dev/null || true
}
trap clear_short_folders EXIT
export QT_QPA_PLATFORM=offscreen HOME=$run/home XDG_CONFIG_HOME=$run/home/.config XDG_RUNTIME_DIR=$run/tmp \
  TMPDIR=$run/tmp WINVYX_REGISTRY_DIR=$run/reg WINVYX_MAIL_OUTBOX=$run/outbox WINVYX_PRINTER_OUTBOX=$run/printed \
  WINVYX_BOX_JOURNAL=$run/boxes.jsonl WINVYX_OUTLOOK_PROFILE=$run/profile.json
unset WINVYX_CRASH_REPORTER QT_MESSAGE_PATTERN
echo '{}' >"$run/profile.json"

# Waits up to a minute for a condition.
wait_for() {
  local i
  for ((i = 0; i < 600; ++i)); do
    if eval "$1"; then return 0; fi
    sleep 0.1
  done
  return 1
}

# guilaunch answers its help.
(cd "$run" && "$lib/guilaunch" --help >/dev/null 2>&1) || fail "guilaunch --help did not end with 0"
grep -q '"title":"guilaunch"' "$run/boxes.jsonl" || fail "guilaunch showed no help: $(cat "$run/boxes.jsonl")"

# Both mailers hand a mail on: MapiMailer through the installed Simple MAPI
# library, OutlookMailer with the installed dictionary of its working folder.
printf '[VODIDIDU]\nTO1=a@example.com\nSUBJECT=installed\n' >"$run/job.aml"
(cd "$run" && "$lib/mapimailer" "$run/job.aml" >"$run/mapimailer.out" 2>&1) ||
  fail "mapimailer: $(cat "$run/mapimailer.out" "$run/boxes.jsonl" 2>/dev/null)"
(cd "$lib" && "$lib/outlookmailer" "$run/job.aml" >"$run/outlookmailer.out" 2>&1) ||
  fail "outlookmailer: $(cat "$run/outlookmailer.out" "$run/boxes.jsonl" 2>/dev/null)"
[ "$(ls "$run/outbox" | wc -l)" = 2 ] || fail "the mailers wrote $(ls "$run/outbox" | wc -l) mails, not 2"

# The installation registers the installed reader under App Paths in the
# machine's registry (the system's config folder below the prefix), by its
# folder and by its full path, as a reader's installation registers itself.
registry=$stage/usr/etc/xdg/winvyx/registry/HKEY_LOCAL_MACHINE.ini
app_paths='Microsoft\Windows\CurrentVersion\App%20Paths\AcroRd32.exe\'
grep -qFx "${app_paths}Path=\"$lib\"" "$registry" &&
  grep -qFx "${app_paths}Default=\"$lib/AcroRd32.exe\"" "$registry" ||
  fail "the reader is not registered under App Paths: $(cat "$registry")"
# AcrobatPrinter finds it there and prints through it.
cp "$source/fuzz/corpus/fuzz_pdfreader_pages/text_page.pdf" "$run/invoice.pdf"
(cd "$run" && env -u WINVYX_REGISTRY_DIR XDG_CONFIG_DIRS="$stage/usr/etc/xdg" \
  "$lib/acrobatprinter" "$run/invoice.pdf" "Office" >"$run/acrobatprinter.out" 2>&1) ||
  fail "acrobatprinter: $(cat "$run/acrobatprinter.out" "$run/boxes.jsonl" 2>/dev/null)"
[ -s "$run/printed/Office/invoice.pdf" ] || fail "the installed reader printed nothing"

# The installed program, killed by a signal once it handles them, has the
# installed crash reporter write the error report: before a login into the
# local settings' "errorReports" folder. The reporter shows no box where there
# is no desktop, so the program ends by itself with the reporter's verdict.
(cd "$run" && exec "$stage/usr/bin/winvyx" -localdata "$run/local" >"$run/winvyx.out" 2>&1) &
pid=$!
catches_abort() { local m; m=$(awk '/^SigCgt/{print $2}' "/proc/$pid/status" 2>/dev/null) && ((0x$m >> 5 & 1)); }
# One read of its state: the shell may reap the program between a look at
# /proc and a read of it, and a gone program has ended as a zombie has.
ended() {
  local stat
  stat=$(cat "/proc/$pid/stat" 2>/dev/null) || return 0
  [ -z "$stat" ] || [ "$(cut -d' ' -f1 <<<"${stat##*) }")" = Z ]
}
stop_program() {
  local child
  for child in $(cat /proc/"$pid"/task/*/children 2>/dev/null); do kill -KILL "$child" 2>/dev/null || true; done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
# The signal comes once the program waits in its event loop: a signal that lands
# inside the allocator leaves the program's own part of the report unwritten.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$pid/stat" 2>/dev/null; }
last_ticks=-1
idle() {
  local now
  now=$(cpu_ticks) || return 1
  [ "$now" = "$last_ticks" ] && return 0
  last_ticks=$now
  sleep 0.4
  return 1
}
wait_for catches_abort || { stop_program; fail "the installed program never handled signals"; }
wait_for idle || { stop_program; fail "the installed program never came to rest"; }
kill -ABRT "$pid"
wait_for ended || { stop_program; fail "the installed program did not end after its crash: $(cat "$run/winvyx.out")"; }
status=0
wait "$pid" || status=$?
out=$(cat "$run/winvyx.out")
grep -q "could not be started" <<<"$out" && fail "the crash reporter was not found: $out"
[ "$status" = 255 ] || fail "the crashed program ended with $status, not 255: $out"
grep -q "Exception: ABORT" <<<"$out" || fail "the crash reporter did not report the failure: $out"
report=$run/local/errorReports/SYS.FEHL
[ -s "$report" ] || fail "no error report in $report: $(find "$run" -name SYS.FEHL -o -name winsysflog) $out"
grep -q "Exception: ABORT" "$report" && grep -q "winvyx.exe" "$report" ||
  fail "the error report does not name the failure: $(cat "$report")"

rm -rf "$stage"
echo "installed tree complete"
