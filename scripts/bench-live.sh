#!/usr/bin/env bash
# quillorn live on a JACK server of its own (the dummy back end, 48000 Hz,
# 256 frames a period), singing a steady tone (jack_simple_client's sine)
# into it: the latency its ports report, the server's DSP load with and
# without it (jack_cpu_load, percent of a period), and the xruns. Then the
# CPU time per period of its audio side alone (bench_live: mean and worst
# period per factory preset). Figures are printed, not judged.
#   bench-live.sh [BUILD]   (default build/release; make bench builds it)
#   QUILLORN_BENCH_SECONDS  seconds of each load reading (default 10)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build/release}")
seconds=${QUILLORN_BENCH_SECONDS:-10}
for program in quillorn bench_live; do
    if [ ! -x "$build/$program" ]; then
        echo "bench-live.sh: $build/$program is missing; run 'make bench'" >&2
        exit 1
    fi
done

export QUILLORN=$build/quillorn SECONDS_EACH=$seconds
tests/apps/with-jackd.sh bash -c '
set -euo pipefail
work=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
# The mean and the highest of the load lines jack_cpu_load prints each second.
load() {
    timeout "$SECONDS_EACH" jack_cpu_load 2>/dev/null |
        awk "/DSP load/ { n++; s += \$4; if (\$4 > m) m = \$4 } END { if (n) printf \"mean %.2f%%, highest %.2f%% (%d readings)\", s / n, m, n }" || true
}
jack_simple_client >/dev/null 2>&1 &
pids+=($!)
sleep 1
echo "server load, a sine client alone: $(load)"
"$QUILLORN" live --no-window --name bench-live >"$work/out" 2>"$work/err" &
live=$!
pids+=($live)
for _ in $(seq 100); do jack_lsp bench-live:in >/dev/null 2>&1 && break; sleep 0.1; done
jack_connect jack_simple_client:output1 bench-live:in
sleep 1
echo "server load, with quillorn live: $(load)"
echo "ports: $(jack_lsp -l bench-live:out_1 | grep capture | sed "s/^[[:space:]]*//") (output), $(jack_lsp -l bench-live:in | grep playback | sed "s/^[[:space:]]*//") (input)"
kill -INT "$live"
wait "$live" || true
grep -E "latency|xrun" "$work/err" | sed "s/^/quillorn: /"
'
echo
"$build/bench_live" --benchmark_counters_tabular=true
