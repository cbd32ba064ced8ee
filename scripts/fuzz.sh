#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz and runs them all at once, each for
# SECONDS (default 60) on a scratch corpus that starts from its seeds in tests/fuzz/corpus. An
# input that breaks a target is kept in build-fuzz/findings/TARGET/; the script then fails.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
targets=(fuzz_local_sql fuzz_value_reading fuzz_edit_mask fuzz_aliases_file fuzz_window_settings)

CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DWONING_CORE_ONLY=ON -DWONING_FUZZ=ON -DWONING_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "$(nproc)"

for t in "${targets[@]}"; do
  mkdir -p "build-fuzz/corpus/$t" "build-fuzz/findings/$t"
  (
    set +e
    "build-fuzz/tests/fuzz/$t" "build-fuzz/corpus/$t" "tests/fuzz/corpus/$t" \
      -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="build-fuzz/findings/$t/" \
      >"build-fuzz/$t.log" 2>&1
    echo $? >"build-fuzz/$t.rc"
  ) &
done
wait

failed=0
for t in "${targets[@]}"; do
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "build-fuzz/$t.log" | tail -1)
  rc=$(cat "build-fuzz/$t.rc")
  echo "$t: ${runs:-?} executions in ${seconds} s, exit $rc"
  if [ "$rc" -ne 0 ]; then
    failed=1
    tail -40 "build-fuzz/$t.log"
  fi
done
exit $failed
