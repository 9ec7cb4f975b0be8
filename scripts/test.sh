#!/usr/bin/env bash
# Installs what is needed, builds every configuration and runs every test.
# Prints a closing line "N passed, N failed" and exits non-zero on any failure.
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=${LF_JOBS:-$(nproc)}
builds=${LF_BUILD_DIR:-$root/build}
# Let ccache reuse objects between clones in different folders.
export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1

scripts/install-deps.sh || { echo "install-deps failed"; echo "0 passed, 1 failed"; exit 1; }

passed=0
failed=0
failures=()

# Adds the counts from a GoogleTest run's output to the tally; a run that
# failed or passed nothing without naming a failed test counts as one failure.
tally_gtest() {
  local name=$1 log=$2 rc=$3 p f
  p=$(grep -E '^\[  PASSED  \] [0-9]+ test' "$log" | tail -1 | sed -E 's/^\[  PASSED  \] ([0-9]+).*/\1/')
  f=$(grep -E '^\[  FAILED  \] [0-9]+ test' "$log" | tail -1 | sed -E 's/^\[  FAILED  \] ([0-9]+).*/\1/')
  p=${p:-0}
  f=${f:-0}
  if { [ "$rc" -ne 0 ] || [ "$p" -eq 0 ]; } && [ "$f" -eq 0 ]; then f=1; fi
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

# Prints how long a stage took, from its start in $SECONDS.
stage_time() { echo "== $1 took $((SECONDS - $2)) s"; }

# configure_and_build DIR [CMAKE ARGS...]: every target, or only those named
# in $targets.
configure_and_build() {
  local dir=$1; shift
  cmake -S "$root" -B "$dir" -G Ninja -DLF_WERROR=ON "$@" >"$dir.configure.log" 2>&1 &&
    ninja -C "$dir" -j "$jobs" ${targets:-} >"$dir.build.log" 2>&1
  local rc=$?
  [ $rc -eq 0 ] || { tail -n 40 "$dir.configure.log" "$dir.build.log" 2>/dev/null; }
  return $rc
}

mkdir -p "$builds"

# 0. The scripts' own tests (how install-deps.sh reads apt's source lists,
#    the layer check), then the layer check of this tree: no folder includes
#    one that the README's Layout table does not allow it.
for t in tests/scripts/*_test.sh; do
  "$t" >"$builds/$(basename "$t" .sh).log" 2>&1
  rc=$?; grep -v '^ok: ' "$builds/$(basename "$t" .sh).log"
  tally_step "$t" $rc
done
python3 scripts/check-layers.py
tally_step "layer order" $?

# 1. Native unit tests.
t0=$SECONDS
if configure_and_build "$builds/native" -DLF_BENCH=ON; then
  "$builds/native/tests/lf_tests" --gtest_brief=1 >"$builds/native.test.log" 2>&1
  rc=$?; cat "$builds/native.test.log" | grep -vE '^\[ *(OK|RUN) *\]' | tail -30
  tally_gtest native "$builds/native.test.log" $rc
else
  tally_step "native build" 1
fi
stage_time "native stage" $t0

# 2. The same under AddressSanitizer and UndefinedBehaviorSanitizer (only
#    the tests are built: nothing else of this build is run).
t0=$SECONDS
if targets=lf_tests configure_and_build "$builds/sanitize" -DLF_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug; then
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$builds/sanitize/tests/lf_tests" --gtest_brief=1 >"$builds/sanitize.test.log" 2>&1
  rc=$?; tail -30 "$builds/sanitize.test.log"
  tally_gtest sanitizers "$builds/sanitize.test.log" $rc
else
  tally_step "sanitizer build" 1
fi
stage_time "sanitizer stage" $t0

# ---- Windows builds ------------------------------------------------------------
# The libraries come from scripts/win-deps.sh and scripts/win-heif-deps.sh
# (built once, then cached).

# Windows' own DLLs, lower case: a program of ours may import these and no other.
windows_dlls=(
  kernel32 user32 gdi32 advapi32 shell32 comctl32 comdlg32 winmm ole32 oleaut32
  msvcrt ucrtbase shlwapi version msimg32 imm32 uxtheme dwmapi shcore ntdll
  ws2_32 bcrypt crypt32 rpcrt4 setupapi powrprof msvfw32 avifil32 winspool.drv
  gdiplus mpr userenv
)

# Checks the DLL imports of every .exe, .com and .scr below the given build folders;
# one tally entry per program.
check_windows_imports() {
  local objdump=$1; shift
  local f dll base n=0 bad
  while IFS= read -r -d '' f; do
    n=$((n + 1))
    bad=()
    while read -r dll; do
      base=$(echo "$dll" | tr '[:upper:]' '[:lower:]')
      base=${base%.dll}
      case " ${windows_dlls[*]} " in *" $base "*) continue ;; esac
      case "$base" in api-ms-win-*) continue ;; esac
      bad+=("$dll")
    done < <("$objdump" -p "$f" | sed -n 's/^[[:space:]]*DLL Name: //p')
    [ "${#bad[@]}" -eq 0 ] || echo "${f#"$root"/} imports ${bad[*]}"
    tally_step "imports of ${f#"$builds"/}" "${#bad[@]}"
  done < <(find "$@" -path '*/CMakeFiles' -prune -o -type f \( -iname '*.exe' -o -iname '*.com' -o -iname '*.scr' \) -print0)
  [ "$n" -gt 0 ] || tally_step "Windows programs to check" 1
}

# 3. The unit tests cross-compiled for x86_64 and run under Wine, in a
#    throwaway prefix on a virtual display (scripts/with-wine.sh).
t0=$SECONDS
win64_built=0
if prefix64=$(scripts/win-deps.sh x86_64 | tail -1) && [ -n "$prefix64" ] &&
   heif64=$(scripts/win-heif-deps.sh x86_64 | tail -1) && [ -n "$heif64" ] &&
   configure_and_build "$builds/win64" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-x86_64.cmake" \
     -DLF_WIN_DEPS_PREFIX="$prefix64" -DLF_WIN_HEIF_PREFIX="$heif64"; then
  win64_built=1
  log="$builds/win64.test.log"
  timeout "${LF_WINE_TIMEOUT:-1200}" scripts/with-wine.sh \
    wine "$builds/win64/tests/lf_tests.exe" 2>&1 | tr -d '\r' >"$log"
  rc=${PIPESTATUS[0]}
  grep -vE '^\[ *(OK|RUN|-+) *\]|^$' "$log" | tail -30
  tally_gtest "windows x86_64 under Wine" "$log" "$rc"
  # A Wine run that ran nothing Windows-specific proves nothing.
  grep -q '^\[       OK \] Win32Smoke\.' "$log"
  tally_step "Win32 smoke tests ran under Wine" $?
else
  tally_step "windows x86_64 build" 1
fi
stage_time "windows x86_64 stage" $t0

# 4. The i686 programs we ship compile (these machines cannot run 32-bit
#    code, so its tests would only be compiled, never run).
t0=$SECONDS
win32_built=0
if prefix32=$(scripts/win-deps.sh i686 | tail -1) && [ -n "$prefix32" ] &&
   heif32=$(scripts/win-heif-deps.sh i686 | tail -1) && [ -n "$heif32" ] &&
   targets="lumaframer_scr lumaframer lumaframer_windowless" \
   configure_and_build "$builds/win32" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-i686.cmake" \
     -DLF_WIN_DEPS_PREFIX="$prefix32" -DLF_WIN_HEIF_PREFIX="$heif32"; then
  win32_built=1
fi
tally_step "windows i686 build" $((1 - win32_built))
stage_time "windows i686 stage" $t0

# 5. Every Windows program is self-contained: it imports Windows' own DLLs only.
if [ $win64_built -eq 1 ]; then check_windows_imports x86_64-w64-mingw32-objdump "$builds/win64"; fi
if [ $win32_built -eq 1 ]; then check_windows_imports i686-w64-mingw32-objdump "$builds/win32"; fi
# ---- end of Windows builds ---------------------------------------------------

# ---- The packages a user installs ---------------------------------------------
# scripts/package.sh writes the Debian package, the zips and the installers;
# the end-to-end tests (test_packages.py) install and run what it wrote.
t0=$SECONDS
unset LF_PACKAGES_DIR
if [ $win64_built -eq 1 ] && [ -x "$builds/native/tools/lumaframer" ]; then
  win32_build=()
  if [ $win32_built -eq 1 ]; then win32_build=("$builds/win32"); fi
  LF_DIST="$builds/dist" scripts/package.sh "$builds/native" "$builds/win64" "${win32_build[@]}" \
    >"$builds/package.log" 2>&1
  rc=$?
  grep -E '^(package|licences|E):' "$builds/package.log" | tail -20
  tally_step "packages" $rc
  if [ $rc -eq 0 ]; then export LF_PACKAGES_DIR="$builds/dist"; fi
else
  tally_step "packages (they need the native and the x86_64 builds)" 1
fi
stage_time "package stage" $t0
# ---- end of packages -----------------------------------------------------------

# ---- End-to-end tests of the player --------------------------------------------
# The real lumaframer.scr of the x86_64 build under Wine on a virtual display,
# with screen savers packed by the native command (tests/e2e/run_e2e.sh).
t0=$SECONDS
if [ $win64_built -eq 1 ] && [ -x "$builds/native/tools/lumaframer" ]; then
  log="$builds/e2e.test.log"
  timeout "${LF_E2E_TIMEOUT:-1500}" tests/e2e/run_e2e.sh "$builds/native" "$builds/win64" 2>&1 | tr -d '\r' >"$log"
  rc=${PIPESTATUS[0]}
  grep -vE '^\[ *(OK|RUN) *\]' "$log" | tail -30
  tally_gtest "end-to-end under Wine" "$log" "$rc"
else
  tally_step "end-to-end tests (they need the native and the x86_64 builds)" 1
fi
stage_time "end-to-end stage" $t0
# ---- end of end-to-end tests ---------------------------------------------------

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
