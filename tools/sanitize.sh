#!/usr/bin/env bash
# Sanitizer runs: every unit and OpenCL test built with AddressSanitizer and
# UndefinedBehaviorSanitizer, and the thread-pool and cached-image tests built with
# ThreadSanitizer. Each build has its own folder (build-asan, build-tsan).
# `tools/sanitize.sh asan` or `tsan` runs one of them.
# Exits non-zero on any report or failed test.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=$(nproc)
SUPP="$PWD/tools/sanitizers"

configure() {  # folder, sanitizers
  # GCC's flow warnings misfire on the instrumented code; the plain build judges warnings.
  # shellcheck disable=SC2086
  cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=Release ${VQ_CMAKE_ARGS:-} \
    -DVQ_SANITIZE="$2" -DVQ_BUILD_BENCH=OFF -DVQ_WERROR=OFF > /dev/null
}

asan() {
  configure build-asan address,undefined
  cmake --build build-asan -j"$JOBS"
  ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1" \
  LSAN_OPTIONS="suppressions=$SUPP/lsan.supp:print_suppressions=0" \
  UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$SUPP/ubsan.supp" \
    ctest --test-dir build-asan -L unit -j"$JOBS" --output-on-failure --timeout 1800
  # The update check's relay and dialog in real windows, where a reply must never reach a
  # dialog that is gone; without the leak check (the GUI toolkit keeps allocations until exit).
  ASAN_OPTIONS="detect_leaks=0:abort_on_error=0:strict_string_checks=1" \
  UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$SUPP/ubsan.supp" \
    ctest --test-dir build-asan -R '^(test_velquin_update_net|test_velquin_shell_dialogs)$' \
      --output-on-failure --timeout 1800
  # The OpenCL code on PoCL's CPU device, without the leak check: its exit-time scan of the
  # runtime's threads crashes now and then, and the runtime keeps allocations until exit anyway.
  # Overflows, double releases and use after free still show; the unit run checks for leaks.
  ASAN_OPTIONS="detect_leaks=0:abort_on_error=0:strict_string_checks=1" \
  UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$SUPP/ubsan.supp" \
    ctest --test-dir build-asan -L gpu -j"$JOBS" --output-on-failure --timeout 1800
}

tsan() {
  configure build-tsan thread
  cmake --build build-tsan -j"$JOBS" --target test_threadpool test_cached_file_image
  TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$SUPP/tsan.supp" \
    ctest --test-dir build-tsan -R '(^|/)(ThreadPool|CF)[A-Za-z]*\.' -j"$JOBS" \
      --output-on-failure --timeout 1800
}

what=${1:-all}
if [ "$what" = all ] || [ "$what" = asan ]; then
  start=$SECONDS; asan; echo "sanitize: AddressSanitizer + UBSan part took $((SECONDS - start)) s"
fi
if [ "$what" = all ] || [ "$what" = tsan ]; then
  start=$SECONDS; tsan; echo "sanitize: ThreadSanitizer part took $((SECONDS - start)) s"
fi
