#!/usr/bin/env bash
# The whole test suite: formatting, the Linux build, the same tests under
# AddressSanitizer + UndefinedBehaviorSanitizer, and the 32-bit Windows build
# under wine. Stops at the first failure.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

step() { printf '\n=== %s\n' "$*"; }

step "clang-format"
git ls-files '*.h' '*.cpp' | xargs clang-format --dry-run --Werror

for preset in dev asan; do
    step "$preset: build"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
    step "$preset: test"
    ctest --preset "$preset" -j "$jobs"
done

step "mingw: build (32-bit Windows)"
cmake --preset mingw >/dev/null
cmake --build --preset mingw -j "$jobs"
step "mingw: test under wine"
export WINEDEBUG=-all
wineboot --init >/dev/null 2>&1 || true
ctest --preset mingw
