#!/usr/bin/env bash
# Installs, builds and runs the whole test suite headless; then builds the Debian package, checks
# it, installs it and runs the installed programs (scripts/check-package.sh); then the whole suite
# once more under AddressSanitizer and UndefinedBehaviorSanitizer, and the fuzz targets for a
# minute each. Benchmarks are built, not run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen QT_QPA_OFFSCREEN_NO_GLX=1

# Runs a build's suite. Everything a test needs is installed above, so a test that skips (no
# server, no X server, no locale) hides a fault here: it runs once more alone, and still skipping
# fails the run with the test's name and reason.
suite() {
  local dir=$1 log
  log=$(mktemp)
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 300 | tee "$log"
  local skipped
  skipped=$(sed -n 's/^[[:space:]]*[0-9]* - \([^ ]*\) (Skipped)$/\1/p' "$log" | paste -sd '|')
  rm -f "$log"
  [ -z "$skipped" ] && return 0
  echo "skipped, run once more: $skipped"
  log=$(mktemp)
  ctest --test-dir "$dir" -R "^($skipped)\$" --output-on-failure --timeout 300 | tee "$log"
  if grep -q '(Skipped)$' "$log"; then
    rm -f "$log"
    echo "tests skipped although everything they need is installed" >&2
    return 1
  fi
  rm -f "$log"
}

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
suite build

bash scripts/check-package.sh build

# The whole suite once more under AddressSanitizer and UndefinedBehaviorSanitizer, the window and
# the entry point included; the random user makes twice as many actions per seed there.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DWONING_CORE_ONLY=OFF -DWONING_SANITIZE=ON -DWONING_BENCH=OFF
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 WONING_MONKEY_ACTIONS=4000 suite build-asan

# The libFuzzer targets, a minute each, all at once.
bash scripts/fuzz.sh 60
