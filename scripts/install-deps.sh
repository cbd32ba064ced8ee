#!/usr/bin/env bash
# Installs what building, running and testing the module needs on Debian 12 (as root or with sudo).
# libxkbcommon-dev lets Qt's CMake package find XKB instead of reporting it missing at every
# configure; poppler-utils reads the reports back in the tests; file is what CPack's Debian
# generator uses to find the programs whose libraries make the package's dependencies; lintian and
# man-db check the package and its manual pages (scripts/check-package.sh); qt6-translations-l10n
# holds Qt's own Dutch words; xvfb, openbox, metacity, tint2, xdotool and x11-utils give the window
# tests a throw-away X server with a window manager: openbox, and metacity with a tint2 task bar.
# postgresql brings the server for the tests; postgresql-client-15 (Debian 12's client, which the
# package's "postgresql-client" dependency takes) holds pg_dump and pg_restore, which make and
# restore a server's backups, and is named apart since the program needs it where no server runs.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  libsqlite3-dev sqlite3
  libpq-dev postgresql postgresql-client-15
  qt6-base-dev qt6-base-dev-tools libgl1-mesa-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  fontconfig fonts-dejavu-core
  libxkbcommon-dev
  poppler-utils file
  lintian man-db
  qt6-translations-l10n
  xvfb openbox metacity tint2 xdotool x11-utils
  clang-14 libclang-rt-14-dev
  locales
)
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
# A Dutch locale, whose decimal comma the tests run the server's numbers under: a Qt program takes
# LC_NUMERIC from the environment of an office desk.
ensure_dutch_locale() {
  if ! locale -a 2>/dev/null | grep -qix 'nl_NL.utf-\?8'; then
    "${sudo_cmd[@]}" localedef -i nl_NL -f UTF-8 nl_NL.UTF-8
  fi
}
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  ensure_dutch_locale
  exit 0
fi
# Non-interactive and quiet: debconf asks nothing and warns of nothing (it would say it delays
# configuration for want of apt-utils), and apt's own output goes to a log that is shown only when
# the install fails, so a run's output starts with what the build and the tests say.
log=$(mktemp -t woning-install.XXXXXX)
trap 'rm -f "$log"' EXIT
echo "install-deps: installing ${#missing[@]} packages: ${missing[*]}"
if ! "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive DEBCONF_NOWARNINGS=yes \
  sh -c 'apt-get update -qq && apt-get install -y -qq -o Dpkg::Use-Pty=0 "$@"' install-deps "${missing[@]}" \
  >"$log" 2>&1; then
  cat "$log" >&2
  echo "install-deps: apt-get failed; its output is above" >&2
  exit 1
fi
ensure_dutch_locale
