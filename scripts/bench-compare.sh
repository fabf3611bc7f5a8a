#!/usr/bin/env bash
# Before and after figures of two release builds of quillorn, side by side:
# the whole render process per preset (CPU time and callgrind's instruction
# count), whether the two renders are the same to the byte, and bench_engine's
# real-time factors where both builds have it (bench/reliability/bench_compare.py).
# Each side is a build folder holding quillorn and its library, or a commit,
# which is then built with the release preset in build/compare/COMMIT (the
# first time only).
#   scripts/bench-compare.sh BEFORE AFTER [PRESET...]    (default presets 1 3 9)
#   scripts/bench-compare.sh main build/release 1 3 9
#   QUILLORN_BENCH_CPU    the CPU every program runs on (default the last one allowed)
#   QUILLORN_COMPARE_RUNS runs per whole-process figure, the best counts (default 5)
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -lt 2 ]; then
    sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
fi
bash scripts/install-deps.sh valgrind python3

# A build folder as given, or the release build of a commit.
build_of() {
    if [ -x "$1/quillorn" ]; then
        echo "$1"
        return
    fi
    local commit
    commit=$(git rev-parse --verify --quiet "$1^{commit}") || {
        echo "bench-compare.sh: '$1' is neither a build folder with quillorn nor a commit" >&2
        exit 1
    }
    local tree=build/compare/$commit
    if [ ! -x "$tree/build/release/quillorn" ]; then
        echo "Building $1 ($commit) in $tree" >&2
        rm -rf "$tree"
        mkdir -p "$tree"
        git archive "$commit" | tar -x -C "$tree"
        (cd "$tree" && cmake --preset release >/dev/null &&
            cmake --build --preset release -j "${QUILLORN_COMPARE_JOBS:-4}" \
                --target quillorn_cli quillorn bench_engine >/dev/null)
    fi
    echo "$tree/build/release"
}

before=$(build_of "$1")
after=$(build_of "$2")
shift 2
python3 bench/reliability/bench_compare.py "$before" "$after" build/compare-work \
    examples/voice.flac "$@"
