#!/usr/bin/env bash
# Builds the Debian package from an existing build in ./build, checks its files and dependencies,
# runs lintian on it (no error and no warning may remain), installs it and runs the installed
# programs: a demo database, its totals, a report, the checks, the manual page and the window
# pictures. A package that was not installed before the check is removed again after it.
# Installing needs root (or sudo); without either the install step is skipped with a note.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

rm -f "$build"/zurv-woning_*.deb
cmake --build "$build" --target package
shopt -s nullglob
debs=("$build"/zurv-woning_*.deb)
if [ ${#debs[@]} -ne 1 ]; then
  echo "check-package: expected one zurv-woning package in $build, found ${#debs[@]}" >&2
  exit 1
fi
deb=$(realpath "${debs[0]}")
echo "check-package: $deb"

fail() { echo "check-package: $*" >&2; exit 1; }

contents=$(dpkg-deb --contents "$deb")
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
for path in ./usr/bin/zurv-host ./usr/bin/woning-shots "./usr/lib/$multiarch/zurv/libWoning.so" \
            ./usr/share/applications/zurv-host.desktop ./usr/share/icons/hicolor/scalable/apps/zurv-host.svg \
            ./usr/share/doc/zurv-woning/README.md ./usr/share/doc/zurv-woning/eigen-woning.html \
            ./usr/share/doc/zurv-woning/copyright ./usr/share/doc/zurv-woning/docs/data.md \
            ./usr/share/doc/zurv-woning/changelog.gz ./usr/share/man/man1/zurv-host.1.gz \
            ./usr/share/man/man1/woning-shots.1.gz; do
  grep -qE " ${path//./\\.}( |$)" <<<"$contents" || fail "the package lacks $path"
done

dpkg-deb --info "$deb" >/dev/null
[ "$(dpkg-deb --field "$deb" Package)" = zurv-woning ] || fail "wrong package name"
depends=$(dpkg-deb --field "$deb" Depends)
for dependency in libqt6core6 libqt6gui6 libqt6widgets6 libsqlite3-0 libpq5 libstdc++6 fonts-dejavu-core qt6-translations-l10n postgresql-client; do
  grep -qE "(^|, )${dependency//+/\\+}( |,|$)" <<<"$depends" || fail "Depends lacks $dependency: $depends"
done
echo "check-package: files and dependencies as expected"

# lintian warns that it runs as root; its findings are what count. Informational tags (hardening
# flags of the toolchain's defaults, words it takes for misspelt English in Dutch texts) do not fail.
command -v lintian >/dev/null || fail "lintian is missing (scripts/install-deps.sh installs it)"
lintian_status=0
lintian_output=$(lintian --fail-on error,warning "$deb" 2>&1) || lintian_status=$?
grep -v "running with root privileges" <<<"$lintian_output" || true
[ "$lintian_status" = 0 ] || fail "lintian reports errors or warnings on $deb"
echo "check-package: lintian without errors or warnings"

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  if sudo -n true 2>/dev/null; then sudo_cmd=(sudo); else
    echo "check-package: not root and no sudo: the package is built and checked, not installed"
    exit 0
  fi
fi
installed_before=$(dpkg-query -W -f='${Status}' zurv-woning 2>/dev/null | grep -c "install ok installed" || true)
work=$(mktemp -d)
cleanup() {
  rm -rf "$work"
  if [ "$installed_before" = 0 ]; then "${sudo_cmd[@]}" dpkg --purge zurv-woning >/dev/null 2>&1 || true; fi
}
trap cleanup EXIT
# Quiet as the install script is: apt's lines go to a log shown only when the install fails.
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive DEBCONF_NOWARNINGS=yes \
  apt-get install -y -qq -o Dpkg::Use-Pty=0 "$deb" >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log" >&2; fail "installing $deb failed"; }

# From the installed paths, with no display and outside the build tree.
cd "$work"
unset DISPLAY WAYLAND_DISPLAY
/usr/bin/zurv-host init "$work/demo" --demo
[ -f "$work/demo/zurv.sqlite" ] || fail "init --demo made no database"
/usr/bin/zurv-host totals "$work/demo" 1 | grep -q "^Klant 1: Jansen, J.P." || fail "totals of the demo client"
/usr/bin/zurv-host report "$work/demo" 1 -o "$work/overzicht.pdf"
pdftotext "$work/overzicht.pdf" - | grep -q "Overzicht eigen woning 2013" || fail "the installed report has no title"
QT_QPA_PLATFORM=offscreen /usr/bin/woning-shots "$work/shots" >"$work/shots.log" 2>&1 ||
  fail "woning-shots failed: $(cat "$work/shots.log")"
ls "$work"/shots/hoofd-*.png >/dev/null 2>&1 || fail "woning-shots wrote no pictures"
# The test script's offscreen platform is unset too, so that run meets the session a user has.
if env -u QT_QPA_PLATFORM timeout 30 /usr/bin/zurv-host run "$work/demo" 2>"$work/run.err"; then
  fail "run without a display succeeded"
fi
grep -q "grafische sessie" "$work/run.err" || fail "run without a display: $(cat "$work/run.err")"
# The demo's clients 2 to 4 are clean; the report refuses to replace the database.
/usr/bin/zurv-host check "$work/demo" 2 3 4 | grep -q "Geen bijzonderheden" || fail "check of the clean demo clients"
if /usr/bin/zurv-host report "$work/demo" 2 -o "$work/demo/zurv.sqlite" 2>/dev/null; then
  fail "report replaced the database"
fi
/usr/bin/zurv-host totals "$work/demo" 1 >/dev/null || fail "the database is gone after a refused report"
MANPAGER=cat man zurv-host 2>/dev/null | grep -q "zurv-host client add" || fail "man zurv-host shows no manual page"
MANPAGER=cat man woning-shots 2>/dev/null | grep -q "OUTDIR" || fail "man woning-shots shows no manual page"
echo "check-package: installed and ran zurv-host init --demo, totals, report, check, man and woning-shots"
