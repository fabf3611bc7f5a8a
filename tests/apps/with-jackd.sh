#!/usr/bin/env bash
# Runs a command with a JACK server of its own: jackd on the dummy back end
# (no sound card) at 48000 Hz and 256 frames a period, under a name of its own
# so that it never meets a user's server, with JACK_DEFAULT_SERVER set to that
# name for the command. The server is stopped by its process id however the
# command ends, and dies with this script (parent-death signal) if the script
# is killed.
#   with-jackd.sh command [arguments...]
set -euo pipefail
name="quillorn-test-$$"
log=$(mktemp)
export JACK_NO_AUDIO_RESERVATION=1 JACK_NO_START_SERVER=1
# A long client timeout: the tests share the machine with builds.
setpriv --pdeathsig KILL jackd --name "$name" --timeout 5000 --silent \
    -d dummy -r 48000 -p 256 >"$log" 2>&1 &
jackd_pid=$!
stop() {
    kill "$jackd_pid" 2>/dev/null || true
    wait "$jackd_pid" 2>/dev/null || true
    rm -f "$log"
}
trap stop EXIT
if ! jack_wait --server "$name" --wait --timeout 10 >/dev/null 2>&1 ||
    ! kill -0 "$jackd_pid" 2>/dev/null; then
    echo "with-jackd.sh: jackd did not start:" >&2
    cat "$log" >&2
    exit 1
fi
export JACK_DEFAULT_SERVER="$name"
"$@"
