#!/usr/bin/env bash
# Builds the Debian package from the build folder and checks it with lintian:
# no error, no warning that the package's overrides do not judge, and no
# hardening tag even among the informational ones. The editor's samples stay
# out and the programs are stripped. The copyright file carries every licence
# it names (or points to the system's copy), and the packaged program writes
# the user's settings where its manual page says.
# checkpackage.sh <build folder> <empty work folder> [fortified|unfortified]
# A build made without the C library's checked calls on purpose (the sanitizer
# builds, a Debug build) says "unfortified": lintian's tag for those calls is
# then expected, every other hardening tag still fails.
set -euo pipefail
build=$1 work=$2 fortified=${3:-fortified}
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v dpkg-deb >/dev/null || { echo "SKIP: dpkg-deb is not installed (not a Debian system)"; exit 77; }

rm -rf "$work"
mkdir -p "$work/tmp"
# lintian leaves its ELF cache files in the temporary folder: keep them in ours.
export TMPDIR="$work/tmp"
cpack -G DEB -B "$work" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1 || fail "cpack: $(tail -20 "$work/cpack.log")"
deb=$(ls "$work"/*.deb)
files=$(dpkg-deb -c "$deb")
grep -q "ckeditor4/samples" <<<"$files" && fail "the editor's samples are in the package"
for f in usr/lib/winvyx/winvyxcrash usr/lib/winvyx/guilaunch usr/share/doc/winvyx/copyright usr/share/man/man1/winvyx.1.gz \
         etc/xdg/winvyx/registry/HKEY_LOCAL_MACHINE.ini; do
  grep -q " \./$f\$" <<<"$files" || fail "missing from the package: $f"
done
# The reader is registered under App Paths where the package puts it, in a
# configuration file that an update leaves as the administrator changed it.
registry=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./etc/xdg/winvyx/registry/HKEY_LOCAL_MACHINE.ini)
grep -qFx 'Microsoft\Windows\CurrentVersion\App%20Paths\AcroRd32.exe\Path="/usr/lib/winvyx"' <<<"$registry" ||
  fail "the package does not register the reader under App Paths: $registry"
dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles | grep -qx /etc/xdg/winvyx/registry/HKEY_LOCAL_MACHINE.ini ||
  fail "the registry file is not a configuration file of the package"
# Every licence the copyright file names is in it in full, or in the system's
# common licences it points to.
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/winvyx/copyright >"$work/copyright"
python3 - "$work/copyright" <<'PYTHON' || fail "the copyright file names a licence it does not carry"
import os, re, sys
text = open(sys.argv[1]).read()
used, full = set(), set()
for paragraph in re.split(r'\n\s*\n', text):
    match = re.search(r'^License: *(.+)$', paragraph, re.M)
    if not match:
        continue
    if paragraph.startswith('Files:'):
        used.update(name.strip() for name in re.split(r' and | or ', match.group(1)))
    elif paragraph.count('\n') > 3:
        full.add(match.group(1).strip())
common = re.findall(r'/usr/share/common-licenses/([A-Za-z0-9.+-]+)', text)
for name in common:
    if not os.path.exists('/usr/share/common-licenses/' + name):
        sys.exit('no common licence ' + name)
missing = sorted(name for name in used - full - {'proprietary'} if name.rstrip('+') not in common)
if missing:
    sys.exit('licences without their text: ' + ', '.join(missing))
PYTHON
# The packaged program writes the user's settings where its manual page says,
# and SIGTERM ends it the way Exit does.
dpkg-deb -x "$deb" "$work/root"
"$(dirname "$0")/checksettingsfolder.sh" "$work/root/usr/bin/winvyx" "$work/root/usr/share/man/man1/winvyx.1.gz" \
  "$work/settings" || fail "the packaged program and its manual page"

# The dependencies come from the package's programs and libraries.
if command -v dpkg-shlibdeps >/dev/null; then
  depends=$(dpkg-deb -f "$deb" Depends)
  for p in libc6 libqt5core5a libqt5webenginewidgets5 libdw1; do
    grep -q "\b$p (" <<<"$depends" || fail "the package does not depend on $p: $depends"
  done
fi

if ! command -v lintian >/dev/null; then
  echo "SKIP: lintian is not installed (scripts/setup installs it); the package was built"
  exit 77
fi
# lintian warns when it runs as root; that is no finding about the package.
# Its informational, pedantic and experimental tags are asked for too: none of
# them may be about the hardening of the programs and libraries.
lintian -I -E --pedantic --tag-display-limit 0 --fail-on error,warning "$deb" >"$work/lintian.txt" 2>&1 || {
  cat "$work/lintian.txt" >&2
  fail "lintian found errors or warnings"
}
hardening=$(grep "hardening-" "$work/lintian.txt" || true)
if [ "$fortified" = unfortified ]; then
  hardening=$(grep -v "hardening-no-fortify-functions" <<<"$hardening" || true)
fi
if [ -n "$hardening" ]; then
  echo "$hardening" >&2
  fail "lintian found programs or libraries built without Debian's hardening"
fi
# The other tags, each with its count.
awk '/^[A-Z]: /{print $1, $3}' "$work/lintian.txt" | sort | uniq -c | sort -rn
rm -rf "$work"
echo "package clean"
