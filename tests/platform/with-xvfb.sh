#!/usr/bin/env bash
# Runs a command under an X server of its own: starts Xvfb on a free display
# (it picks the number itself), runs the command with DISPLAY set to it, and
# stops the server by its process id however the command ends. The server
# also dies with this script (parent-death signal) if the script is killed.
#   with-xvfb.sh command [arguments...]
# QUILLORN_XVFB_DPI (default 120) is the resolution the screen reports.
set -euo pipefail
dpi=${QUILLORN_XVFB_DPI:-120}
export QUILLORN_XVFB_DPI=$dpi
ready=$(mktemp)
setpriv --pdeathsig KILL Xvfb -displayfd 3 -screen 0 1024x768x24 -dpi "$dpi" \
    -nolisten tcp -noreset 3>"$ready" 2>/dev/null &
xvfb=$!
stop() {
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
    rm -f "$ready"
}
trap stop EXIT
for _ in $(seq 200); do
    [ -s "$ready" ] && break
    if ! kill -0 "$xvfb" 2>/dev/null; then
        echo "with-xvfb.sh: Xvfb did not start" >&2
        exit 1
    fi
    sleep 0.05
done
[ -s "$ready" ] || { echo "with-xvfb.sh: Xvfb did not answer" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$ready")"
unset QUILLORN_HEADLESS
"$@"
