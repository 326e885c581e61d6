#!/usr/bin/env bash
# Builds everything and runs every check through ctest.
#   scripts/test.sh                 all stages below, in order
#   scripts/test.sh STAGE...        only the named stages
# Stages:
#   main       Release build (plug-in, tests, benchmarks); unit, host and benchmark smoke tests
#   sanitize   the tests again, built with AddressSanitizer and UndefinedBehaviorSanitizer (clang)
#   stress     the concurrency stress test under ThreadSanitizer (clang)
#   fuzz       libFuzzer on host state and preset files, HALCYRA_FUZZ_SECONDS each (default 60)
#   arm64      on an x86-64 machine: the DSP, state and format tests and the LV2 and
#              CLAP editions cross-built for 64-bit ARM (build/arm64), the tests run under
#              qemu-aarch64-static, and the LV2 edition rendered through lilv there and
#              compared bit for bit with the x86-64 build's (main's build/test, whose
#              programs the cross build also runs); on any other machine it says so
#              and passes, the main stage there being the native run
# Any sanitizer report or fuzzer crash fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

stages=("$@")
((${#stages[@]})) || stages=(main arm64 sanitize stress fuzz)

# The arm64 stage cross-builds from x86-64 only.
cross_machine=false
[[ $(uname -m) == x86_64 ]] && cross_machine=true

needs_clang=0
needs_cross=0
for s in "${stages[@]}"; do
    case "$s" in
        main) ;;
        arm64) [[ $cross_machine == true ]] && needs_cross=1 ;;
        sanitize | stress | fuzz) needs_clang=1 ;;
        *) echo "unknown stage: $s (main, arm64, sanitize, stress, fuzz)" >&2; exit 2 ;;
    esac
done

group=test
((needs_clang)) && group=check
if ((needs_cross)); then scripts/deps.sh "$group" cross; else scripts/deps.sh "$group"; fi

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
        arm64)
            if [[ $cross_machine != true ]]; then
                echo "skipped: the arm64 stage cross-builds on x86-64; this $(uname -m) machine runs every test natively in main"
                continue
            fi
            # The build machine's programs and the x86-64 reference bundle and renderer:
            # main's build folder (built there already when main ran first).
            [[ -f build/test/build.ninja ]] || configure build/test -DCMAKE_BUILD_TYPE=Release
            cmake --build build/test -j "$jobs" --target halcyra_embed halcyra_lv2_description halcyra_vstpresets \
                halcyra_lv2_render Halcyra_LV2 halcyra_sound_fixture Halcyra_Standalone
            # Without link-time optimisation: 45 s less of two cores, the same output (the
            # packaged, optimised libraries were compared by hand: docs/testing.md).
            configure build/arm64 -DCMAKE_BUILD_TYPE=Release -DHALCYRA_BUILD_BENCH=OFF -DHALCYRA_LTO=OFF \
                -DCMAKE_TOOLCHAIN_FILE="$here/cmake/toolchains/aarch64-linux-gnu.cmake" -DHALCYRA_HOST_TOOLS="$here/build/test"
            # Only what the cross tests need: the test programs, the LV2 and CLAP editions
            # (their editor code included), the renderer, the program (its render is compared too).
            cmake --build build/arm64 -j "$jobs" --target halcyra_cross_tests
            ctest --test-dir build/arm64 --output-on-failure -j "$jobs" -L cross
            # The figures of the bit-exact comparisons.
            cat build/arm64/tests/render/render/compare.txt build/arm64/tests/renderer/compare/compare.txt
            ;;
        stress)
            configure build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
                -DHALCYRA_SANITIZE=thread -DHALCYRA_BUILD_BENCH=OFF
            cmake --build build/tsan -j "$jobs" --target halcyra_stress_tests
            ctest --test-dir build/tsan --output-on-failure -R '^stress\.'
            ;;
    esac
done
