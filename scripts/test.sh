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

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
ctest --test-dir build -j "$jobs" --output-on-failure --timeout 300

bash scripts/check-package.sh build

# The whole suite once more under AddressSanitizer and UndefinedBehaviorSanitizer, the window and
# the entry point included; the random user makes twice as many actions per seed there.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DWONING_CORE_ONLY=OFF -DWONING_SANITIZE=ON -DWONING_BENCH=OFF
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 WONING_MONKEY_ACTIONS=4000 \
  ctest --test-dir build-asan -j "$jobs" --output-on-failure --timeout 300

# The libFuzzer targets, a minute each, all at once.
bash scripts/fuzz.sh 60
