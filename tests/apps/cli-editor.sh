#!/usr/bin/env bash
# quillorn editor in a window of its own, under the X server that
# with-xvfb.sh started: a click on preset button 8 ("Dub Bass") is printed as
# the parameter changes a host sees, and Ctrl-C ends the program cleanly.
#   with-xvfb.sh cli-editor.sh path/to/quillorn
set -euo pipefail
cli=$1
folder=$(mktemp -d)
"$cli" editor --set Cutoff=0.5 >"$folder/out" 2>"$folder/err" &
pid=$!
finish() {
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    rm -rf "$folder"
}
trap finish EXIT
fail() {
    echo "cli-editor.sh: $*" >&2
    echo "--- output:" >&2; cat "$folder/out" >&2
    echo "--- errors:" >&2; cat "$folder/err" >&2
    exit 1
}
window=
for _ in $(seq 100); do
    window=$(xdotool search --name '^Quillorn$' 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && grep -q 'EnvGain' "$folder/out" && break
    sleep 0.1
done
[ -n "$window" ] || fail "no window"
grep -q '^  Cutoff       0.5 ' "$folder/out" || fail "the settings were not shown"
# The editor is the window's child; preset button 8 is at 550, 14 (24 x 34).
xdotool mousemove --sync --window "$window" 562 31 click 1
for _ in $(seq 100); do
    grep -q '^  Osc2Level    0.007 ' "$folder/out" && break
    sleep 0.1
done
grep -q '^  Osc2Level    0.007 ' "$folder/out" || fail "the preset's level was not printed"
grep -q '^  Cutoff       0 ' "$folder/out" || fail "the preset's cutoff was not printed"
kill -INT "$pid"
status=0
wait "$pid" || status=$?
[ "$status" -eq 130 ] || fail "ended with $status, not 130"
grep -q 'interrupted by SIGINT' "$folder/err" || fail "no word of the interruption"
