#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-fuzz/, and runs each target from the seeds it makes
# itself for a fixed number of runs (all targets at once). Prints one line per target and fails
# when any target found a fault; the input that caused it is kept in build-fuzz/fuzz-out/.
#
#   tools/fuzz.sh                      the short CI run (VQ_FUZZ_RUNS runs per target)
#   VQ_FUZZ_RUNS=1000000 tools/fuzz.sh longer runs
#   VQ_FUZZ_SECONDS=3600 tools/fuzz.sh each target for an hour instead of a run count
#   VQ_FUZZ_TARGETS="fuzz_xml" ...     only these targets
#
# The corpus a run grows stays in build-fuzz/fuzz-corpus/<target> and the next run starts from
# it; remove that folder to start from the seeds again.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=${VQ_FUZZ_BUILD_DIR:-build-fuzz}
RUNS=${VQ_FUZZ_RUNS:-3000}
SECONDS_EACH=${VQ_FUZZ_SECONDS:-}
JOBS=${VQ_FUZZ_JOBS:-$(nproc)}
ALL_TARGETS="fuzz_photo_import fuzz_xml fuzz_opt_script fuzz_project_file fuzz_exif fuzz_lens_db
  fuzz_websocket fuzz_update_reply fuzz_share_reply fuzz_hand_over"
TARGETS=${VQ_FUZZ_TARGETS:-$ALL_TARGETS}

tools/install-deps.sh
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(cd .. && pwd)}
CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
  -DVQ_FUZZ=ON -DVQ_BUILD_TESTS=OFF -DVQ_BUILD_BENCH=OFF >/dev/null
# shellcheck disable=SC2086
cmake --build "$BUILD_DIR" -j"$JOBS" --target $TARGETS

# One OpenMP thread per fuzzer: the targets run side by side.
export OMP_NUM_THREADS=1 OMP_WAIT_POLICY=PASSIVE
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
limits=(-rss_limit_mb=2048 -malloc_limit_mb=1024 -timeout=20 -max_len=65536 -seed=1
        -print_final_stats=1)
if [ -n "$SECONDS_EACH" ]; then limits+=(-max_total_time="$SECONDS_EACH"); else limits+=(-runs="$RUNS"); fi

out="$BUILD_DIR/fuzz-out"
mkdir -p "$out"
pids=()
for t in $TARGETS; do
  corpus="$BUILD_DIR/fuzz-corpus/$t"
  mkdir -p "$corpus"
  VQ_FUZZ_WRITE_SEEDS="$corpus" "$BUILD_DIR/fuzz/$t"
  ( cd "$out" && exec "../fuzz/$t" "${limits[@]}" -artifact_prefix="$t-" "../fuzz-corpus/$t" \
      >"$t.log" 2>&1 ) &
  pids+=("$!")
done

status=0
i=0
for t in $TARGETS; do
  if wait "${pids[$i]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/$t.log" | tail -1)
    echo "fuzz $t: ${runs:-?} runs without a fault"
  else
    echo "fuzz $t: FAULT (see $out/$t.log; input kept as $out/$t-*)"
    tail -40 "$out/$t.log"
    status=1
  fi
  i=$((i + 1))
done
exit $status
