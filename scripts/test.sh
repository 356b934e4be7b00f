#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test:
#   1. installs the Debian packages (scripts/install-deps.sh),
#   2. Release build in build/ and the whole suite,
#   3. ASan+UBSan build in build-asan/ and the whole suite,
#   4. TSan build in build-tsan/ and the tests labelled "concurrency".
# Exits non-zero on the first failure. CTest prints its summary for each run.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
jobs="$(nproc)"
start=$SECONDS
passed=0
failed=0

# run_ctest <build-dir> [ctest arguments...]: runs one suite, adds its counts
# to the totals and stops the script on a failure.
run_ctest() {
  local dir="$1"; shift
  local log="$dir/ctest-summary.log"
  local rc=0
  # Twice as many tests as cores: a test process spends much of its time
  # starting, waiting for its oracle or exiting (the sanitizers' leak check).
  # The sanitizer builds run each executable's tests in a few shards (see
  # tests/CMakeLists.txt): a failing shard's output keeps its start and its
  # end, where GoogleTest lists the failed tests.
  (cd "$dir" && LOCPATH="$root/build/locale" ctest --output-on-failure -j "$((jobs * 2))" \
    --test-output-size-failed 1048576 --test-output-truncation middle "$@") 2>&1 | tee "$log" || rc=$?
  local line
  line="$(grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -1 || true)"
  if [[ -n "$line" ]]; then
    local f total
    f="$(sed -E 's/.*, ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<<"$line")"
    total="$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")"
    passed=$((passed + total - f))
    failed=$((failed + f))
  fi
  if [[ $rc -ne 0 ]]; then
    echo "tests: $passed passed, $((failed > 0 ? failed : 1)) failed"
    exit "$rc"
  fi
}

bash scripts/install-deps.sh

# Test-time locales (numbers must not follow the host's locale): a German
# locale generated into the build tree, found through LOCPATH.
bash scripts/make-test-locales.sh build/locale

bash scripts/build.sh build -DCMAKE_BUILD_TYPE=Release
bash scripts/slowest-units.sh build
run_ctest build

# Suppressions: the one by-design leak (a factory replaced under its id).
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The ASan+UBSan build links the Release build's test objects rather than
# compiling the tests again (tests/CMakeLists.txt says why that is sound).
bash scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Release -DVRD_SANITIZE=address \
  -DVRD_TEST_OBJECTS_FROM="$root/build"
run_ctest build-asan -LE no-asan

export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/scripts/tsan.supp"
BUILD_TARGET=vrd_concurrency_tests bash scripts/build.sh build-tsan -DCMAKE_BUILD_TYPE=Release -DVRD_SANITIZE=thread
run_ctest build-tsan -L concurrency --no-tests=ignore

echo "test.sh: all suites passed in $((SECONDS - start)) s"
echo "tests: $passed passed, $failed failed"
