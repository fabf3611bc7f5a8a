#!/usr/bin/env bash
# The benchmark table: the effect's real-time factor per factory preset and
# sample rate (from bench_engine and from the quillorn host as a whole
# process), beside comparable programs from Debian run as whole processes on
# the same input in the same run (mda Tracker, Vocoder and TalkBox and x42
# fat1 through lv2file, aubiopitch with yinfft), all on one CPU, with the
# ratios of quillorn's whole process to the peers' and the comparisons that
# count spelt out (preset 1 against mda Tracker, the spectral presets against
# mda Vocoder, every preset against x42 fat1); the effect's latency,
# silence-after-loud cost, peak resident memory and counted heap per instance
# (limit 512 KiB); the real-time factor with the autocorrelation detector and
# with the robust one; then the gross pitch errors of the three detectors on
# sung tones (detector_figures).
# Expects the release build (make bench builds it). Figures are printed, not
# judged: nothing here passes or fails on a speed.
#   QUILLORN_BENCH_SECONDS  length of the input (default 60)
#   QUILLORN_BENCH_CPU      the CPU every program runs on (default the last one allowed)
#   --all                   afterwards run every bench_* program as well
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh lv2file mda-lv2 x42-plugins aubio-tools lilv-utils python3

build=build/release
for program in quillorn bench_engine bench_denormal effect_figures voice_input detector_figures; do
    if [ ! -x "$build/$program" ]; then
        echo "bench.sh: $build/$program is missing; run 'make bench'" >&2
        exit 1
    fi
done

python3 bench/reliability/bench_table.py "$build" "$build/bench-work" "${QUILLORN_BENCH_SECONDS:-60}"

if [ "${1:-}" = "--all" ]; then
    shopt -s nullglob
    for b in "$build"/bench_*; do
        [ -x "$b" ] && "$b"
    done
fi
