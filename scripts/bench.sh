#!/usr/bin/env bash
# Runs every benchmark program of the release build.
set -euo pipefail
cd "$(dirname "$0")/.."
shopt -s nullglob
for b in build/release/bench_*; do
    [ -x "$b" ] && "$b"
done
