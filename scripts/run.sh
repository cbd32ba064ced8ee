#!/usr/bin/env bash
# Installs what is missing, builds, creates the demo database in ./demo (once) and starts the host.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)" --target zurv-host Woning
if [ ! -f demo/zurv.sqlite ]; then
  ./build/host/zurv-host init demo --demo
fi
# Without arguments the module opens at once on the first demo client; closing it leaves the
# client list, from which any client can be opened again. Arguments replace "demo --open 1".
if [ $# -eq 0 ]; then
  set -- demo --open 1
fi
exec ./build/host/zurv-host run "$@"
