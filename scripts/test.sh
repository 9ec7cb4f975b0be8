#!/usr/bin/env bash
# Installs what is needed, builds every configuration and runs every test.
# Prints a closing line "N passed, N failed" and exits non-zero on any failure.
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=${LF_JOBS:-$(nproc)}
builds=${LF_BUILD_DIR:-$root/build}

scripts/install-deps.sh || { echo "install-deps failed"; echo "0 passed, 1 failed"; exit 1; }

passed=0
failed=0
failures=()

# Adds the counts from a GoogleTest run's output to the tally; a run that
# printed no summary counts as one failure.
tally_gtest() {
  local name=$1 log=$2 rc=$3 p f
  p=$(grep -E '^\[  PASSED  \] [0-9]+ test' "$log" | tail -1 | sed -E 's/^\[  PASSED  \] ([0-9]+).*/\1/')
  f=$(grep -E '^\[  FAILED  \] [0-9]+ test' "$log" | tail -1 | sed -E 's/^\[  FAILED  \] ([0-9]+).*/\1/')
  p=${p:-0}
  f=${f:-0}
  if [ "$rc" -ne 0 ] && [ "$f" -eq 0 ]; then f=1; fi
  passed=$((passed + p))
  failed=$((failed + f))
  [ "$f" -eq 0 ] || failures+=("$name")
  echo "== $name: $p passed, $f failed"
}

# A step without tests of its own: one pass or one failure.
tally_step() {
  local name=$1 rc=$2
  if [ "$rc" -eq 0 ]; then passed=$((passed + 1)); echo "== $name: ok"
  else failed=$((failed + 1)); failures+=("$name"); echo "== $name: FAILED"; fi
}

configure_and_build() {
  local dir=$1; shift
  cmake -S "$root" -B "$dir" -G Ninja -DLF_WERROR=ON "$@" >"$dir.configure.log" 2>&1 &&
    ninja -C "$dir" -j "$jobs" >"$dir.build.log" 2>&1
  local rc=$?
  [ $rc -eq 0 ] || { tail -40 "$dir.configure.log" "$dir.build.log" 2>/dev/null; }
  return $rc
}

mkdir -p "$builds"

# 1. Native unit tests.
if configure_and_build "$builds/native" -DLF_BENCH=ON; then
  "$builds/native/tests/lf_tests" --gtest_brief=1 >"$builds/native.test.log" 2>&1
  rc=$?; cat "$builds/native.test.log" | grep -vE '^\[ *(OK|RUN) *\]' | tail -30
  tally_gtest native "$builds/native.test.log" $rc
else
  tally_step "native build" 1
fi

# 2. The same under AddressSanitizer and UndefinedBehaviorSanitizer.
if configure_and_build "$builds/sanitize" -DLF_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug; then
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$builds/sanitize/tests/lf_tests" --gtest_brief=1 >"$builds/sanitize.test.log" 2>&1
  rc=$?; tail -30 "$builds/sanitize.test.log"
  tally_gtest sanitizers "$builds/sanitize.test.log" $rc
else
  tally_step "sanitizer build" 1
fi

# --- Fuzzing: the payload reader ---------------------------------------------
# Builds the libFuzzer target with clang under the sanitizers and runs it for a
# fixed time from the committed seed corpus; any crash fails the run.
fuzz_dir="$builds/fuzz"
if CC=clang CXX=clang++ cmake -S "$root" -B "$fuzz_dir" -G Ninja -DLF_WERROR=ON -DLF_FUZZ=ON -DLF_SANITIZE=ON \
     -DCMAKE_BUILD_TYPE=Debug >"$fuzz_dir.configure.log" 2>&1 &&
   ninja -C "$fuzz_dir" -j "$jobs" payload_reader_fuzz >"$fuzz_dir.build.log" 2>&1; then
  rm -rf "$fuzz_dir/corpus" && mkdir -p "$fuzz_dir/corpus"
  "$fuzz_dir/fuzz/payload_reader_fuzz" -max_total_time="${LF_FUZZ_SECONDS:-30}" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$fuzz_dir/" "$fuzz_dir/corpus" "$root/fuzz/corpus/payload_reader" >"$fuzz_dir.run.log" 2>&1
  rc=$?; grep -E '^(Done|stat::number_of_executed_units)|ERROR|SUMMARY' "$fuzz_dir.run.log" | tail -5
  tally_step "fuzz payload reader" $rc
else
  tail -40 "$fuzz_dir.configure.log" "$fuzz_dir.build.log" 2>/dev/null
  tally_step "fuzz payload reader build" 1
fi
# --- end of fuzzing -------------------------------------------------------------

echo
if [ "${#failures[@]}" -gt 0 ]; then echo "failed: ${failures[*]}"; fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
