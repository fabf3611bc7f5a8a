#!/usr/bin/env bash
# Runs a Windows program under wine on the X server that with-xvfb.sh started
# (DISPLAY), in a wine prefix of its own beside the program, with a wine
# server that this script starts and stops by its process id.
#   with-xvfb.sh with-wine-display.sh program.exe [arguments...]
set -euo pipefail
program=$1
shift
export WINEPREFIX="$(cd "$(dirname "$program")" && pwd)/wine-display-prefix"
export WINEDEBUG=-all
# No Mono or Gecko installers on a fresh prefix.
export WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
wineserver --foreground --persistent &
server=$!
stop() {
    # The server ends the wine processes of this prefix (services and device
    # hosts that wine starts itself), then itself; failing that, by its id.
    wineserver -k 2>/dev/null || true
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
}
trap stop EXIT
wine wineboot --init >/dev/null 2>&1 || true
wine "$program" "$@"
