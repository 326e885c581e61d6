#!/usr/bin/env bash
# Builds everything and runs every check through ctest.
#   scripts/test.sh                 all stages below, in order
#   scripts/test.sh STAGE...        only the named stages
# Stages:
#   main       Release build (plug-in, tests, benchmarks); unit, host and benchmark smoke tests
#   sanitize   the tests again, built with AddressSanitizer and UndefinedBehaviorSanitizer (clang)
#   stress     the concurrency stress test under ThreadSanitizer (clang)
#   fuzz       libFuzzer on host state and preset files, HALCYRA_FUZZ_SECONDS each (default 60)
# Any sanitizer report or fuzzer crash fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

stages=("$@")
((${#stages[@]})) || stages=(main sanitize stress fuzz)

needs_clang=0
for s in "${stages[@]}"; do
    case "$s" in
        main) ;;
        sanitize | stress | fuzz) needs_clang=1 ;;
        *) echo "unknown stage: $s (main, sanitize, stress, fuzz)" >&2; exit 2 ;;
    esac
done

if ((needs_clang)); then scripts/deps.sh check; else scripts/deps.sh test; fi

jobs=${HALCYRA_JOBS:-$(nproc)}
here=$(pwd)
# Reports name functions only through the symbolizer, and the leak suppressions match
# function names.
symbolizer=external_symbolizer_path=$(command -v llvm-symbolizer-14 || command -v llvm-symbolizer || true)
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:$symbolizer"
export LSAN_OPTIONS="suppressions=$here/tests/sanitizers/lsan.supp:print_suppressions=0:$symbolizer"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:$symbolizer"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$here/tests/sanitizers/tsan.supp:$symbolizer"

configure() { # build-folder, extra cmake arguments...
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja "$@"
}

for stage in "${stages[@]}"; do
    echo "=== stage: $stage"
    case "$stage" in
        main)
            configure build/test -DCMAKE_BUILD_TYPE=Release
            cmake --build build/test -j "$jobs"
            ctest --test-dir build/test --output-on-failure -j "$jobs"
            ;;
        sanitize)
            configure build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
                -DHALCYRA_SANITIZE=address,undefined -DHALCYRA_FUZZ=ON -DHALCYRA_BUILD_BENCH=OFF
            cmake --build build/asan -j "$jobs"
            ctest --test-dir build/asan --output-on-failure -j "$jobs" -LE fuzz
            ;;
        fuzz)
            [[ -d build/asan ]] || configure build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
                -DCMAKE_CXX_COMPILER=clang++ -DHALCYRA_SANITIZE=address,undefined -DHALCYRA_FUZZ=ON -DHALCYRA_BUILD_BENCH=OFF
            cmake --build build/asan -j "$jobs"
            ctest --test-dir build/asan --output-on-failure -L fuzz -j "$jobs"
            ;;
        stress)
            configure build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
                -DHALCYRA_SANITIZE=thread -DHALCYRA_BUILD_BENCH=OFF
            cmake --build build/tsan -j "$jobs" --target halcyra_stress_tests
            ctest --test-dir build/tsan --output-on-failure -R '^stress\.'
            ;;
    esac
done
