#!/usr/bin/env bash
# The whole test suite: formatting, the Linux build, the same tests under
# AddressSanitizer + UndefinedBehaviorSanitizer, the thread-safety test under
# ThreadSanitizer, both fuzzers for a minute each, and the 32-bit Windows
# build under wine. Stops at the first failure. Nothing here is timed: speed
# and memory are measured by `make bench`, which never passes or fails.
# The tests of real windows (ctest label "display": X11 windows natively and
# under the sanitizers, Win32 windows under wine) start their own Xvfb and wine
# server and stop them; every other test keeps its forms off-screen.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
# The clang tools of the version the installer pins.
clang_major=$(sed -n 's/^clang_major=//p' scripts/install-deps.sh)
: "${clang_major:?no clang_major in scripts/install-deps.sh}"

step() { printf '\n=== %s\n' "$*"; }

step "clang-format"
git ls-files '*.h' '*.cpp' | xargs "clang-format-$clang_major" --dry-run --Werror

for preset in dev asan; do
    step "$preset: build"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
    step "$preset: test"
    ctest --preset "$preset" -j "$jobs" --no-tests=error
done

# Only the thread-safety test runs under ThreadSanitizer; only what it needs is
# built.
step "tsan: build the thread-safety test"
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs" --target test_thread_safety quillorn
step "tsan: test"
ctest --preset tsan -R '^ThreadSafety\.' --no-tests=error

# Each fuzzer runs for a bounded time from its committed seeds (left as they
# are: new inputs go to a folder in the build); a crash or sanitizer report
# fails the run, and its input is kept beside the fuzzer.
step "fuzz: build (clang, libFuzzer)"
# A build folder made with another compiler is configured afresh: changing the
# compiler of an existing cache would drop the preset's other settings.
if [ -f build/fuzz/CMakeCache.txt ] &&
    ! grep -q "^CMAKE_CXX_COMPILER:[A-Z]*=\(.*/\)\?clang++-$clang_major\$" build/fuzz/CMakeCache.txt; then
    rm -rf build/fuzz/CMakeCache.txt build/fuzz/CMakeFiles
fi
cmake --preset fuzz -DCMAKE_C_COMPILER="clang-$clang_major" \
    -DCMAKE_CXX_COMPILER="clang++-$clang_major" >/dev/null
cmake --build --preset fuzz -j "$jobs"
fuzz_seconds=${QUILLORN_FUZZ_SECONDS:-60}
targets=(fuzz_settings_text fuzz_transform)
pids=()
for target in "${targets[@]}"; do
    mkdir -p "build/fuzz/corpus-$target"
    "build/fuzz/$target" -max_total_time="$fuzz_seconds" -timeout=25 -print_final_stats=1 \
        -artifact_prefix="build/fuzz/$target-" "build/fuzz/corpus-$target" "fuzz/corpus/$target" \
        >"build/fuzz/$target.log" 2>&1 &
    pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
    target=${targets[$i]}
    step "fuzz: $target, $fuzz_seconds s"
    if wait "${pids[$i]}"; then
        grep -E '^(Done|stat::(number_of_executed_units|new_units_added))' "build/fuzz/$target.log"
    else
        cat "build/fuzz/$target.log"
        failed=1
    fi
done
[ "$failed" -eq 0 ]

step "mingw: build (32-bit Windows)"
cmake --preset mingw >/dev/null
cmake --build --preset mingw -j "$jobs"
step "mingw: test under wine"
export WINEDEBUG=-all
wineboot --init >/dev/null 2>&1 || true
ctest --preset mingw --no-tests=error
