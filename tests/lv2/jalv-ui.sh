#!/usr/bin/env bash
# The LV2 plug-in with its UI in jalv's GTK front end (which embeds X11 UIs),
# under the X server that with-xvfb.sh started and a JACK server of this
# script's own on the dummy back end (a server name of its own, so that it
# never meets another one), started with its clients and stopped by process
# id however the script ends:
# - the editor's window (the one of 829 x 387 pixels inside jalv's) shows
#   exactly what `quillorn snapshot` draws for the same preset, before and
#   after a click on preset button 8;
# - that click changes the control ports the host holds: jalv's saved state
#   has the preset's values;
# - jack_iodelay, looped through the plug-in (bypassed, so that the signal
#   passes as it is, as late as the effect's), measures the latency the
#   plug-in reports plus one JACK period;
# - in the developer mode a click on the LCD draws the copy-and-store box
#   inside the editor (jalv's idle calls go on) and puts the settings text
#   on the clipboard.
#   with-xvfb.sh jalv-ui.sh LV2_FOLDER QUILLORN_CLI
set -euo pipefail
lv2dir=$1
cli=$2
rate=48000
period=1024
uri=urn:quillorn:lv2:quillorn
folder=$(mktemp -d)
export JACK_DEFAULT_SERVER="quillorn-test-$$-$RANDOM"
export JACK_NO_AUDIO_RESERVATION=1
# GTK without a session: no accessibility bus, settings in memory, files of
# its own kept in the folder.
export NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory
export HOME="$folder/home" XDG_CONFIG_HOME="$folder/home/.config" XDG_DATA_HOME="$folder/home/.local"
mkdir -p "$HOME"

pids=()
finish() {
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[$i]}" 2>/dev/null || true
        wait "${pids[$i]}" 2>/dev/null || true
    done
    rm -rf "$folder"
}
trap finish EXIT
fail() {
    echo "jalv-ui.sh: $*" >&2
    for log in jackd.log jalv.err jalv.out iodelay.out; do
        [ -f "$folder/$log" ] && { echo "--- $log:" >&2; tail -n 20 "$folder/$log" | tr '\r' '\n' >&2; }
    done
    exit 1
}
# Runs in the background, dying with this script, and is stopped at the end.
start() {
    setpriv --pdeathsig KILL "$@" &
    pids+=($!)
}

start jackd --no-realtime --name "$JACK_DEFAULT_SERVER" -d dummy -r "$rate" -p "$period" \
    >"$folder/jackd.log" 2>&1
jack_wait --server "$JACK_DEFAULT_SERVER" --wait --timeout 20 >/dev/null 2>&1 ||
    fail "the JACK server did not start"

# Bypassed from the start (the UI ignores that port): the measurement below
# needs the signal itself; the editor and the ports work as ever.
start env LV2_PATH="$lv2dir" QUILLORN_DEVELOPER_MODE=1 stdbuf -oL jalv.gtk3 --print-controls --control enabled=0 "$uri" \
    >"$folder/jalv.out" 2>"$folder/jalv.err"

# The editor: the deepest window of its size in the tree (inside GTK's
# socket and plug of the same size).
editor_window() {
    xwininfo -root -tree 2>/dev/null | awk '/ 829x387\+/ {
        match($0, /^ */)
        if (RLENGTH > depth) { depth = RLENGTH; id = $1 }
    } END { print id }'
}
# Waits until the editor window shows the headless picture of the snapshot
# arguments given.
shows() {
    local name=$1
    shift
    "$cli" snapshot -q --collecting -o "$folder/$name.png" "$@"
    convert "$folder/$name.png" -depth 8 "rgb:$folder/$name.rgb"
    local window
    for _ in $(seq 150); do
        window=$(editor_window)
        if [ -n "$window" ] &&
            import -window "$window" -depth 8 "rgb:$folder/shot.rgb" 2>/dev/null &&
            cmp -s "$folder/shot.rgb" "$folder/$name.rgb"; then
            echo "$window"
            return 0
        fi
        sleep 0.2
    done
    import -window "$window" "$folder/shot.png" 2>/dev/null || true
    compare -metric AE "$folder/shot.png" "$folder/$name.png" null: 2>&1 || true
    return 1
}

window=$(shows preset1 --preset 1) || fail "the editor does not show preset 1 as the snapshot does"
echo "The editor, window $window, shows what quillorn snapshot --preset 1 draws"

# Dub Bass: preset button 8, at 550, 14 (24 x 34).
xdotool mousemove --sync --window "$window" 562 31 click 1
shows preset8 --preset 8 >/dev/null || fail "after the click the editor does not show preset 8"
echo "A click on preset button 8 shows what quillorn snapshot --preset 8 draws"

# The host's control values: jalv's state, saved through its Save dialog.
top=$(xdotool search --name '^Quillorn$' | head -n 1)
[ -n "$top" ] || fail "no jalv window"
# File, its first item (Save).
xdotool mousemove --sync --window "$top" 15 12 click 1
sleep 0.5
xdotool key Down Return
for _ in $(seq 100); do
    xdotool search --name '^Save State$' >/dev/null 2>&1 && break
    sleep 0.1
done
xdotool search --name '^Save State$' >/dev/null 2>&1 || fail "jalv's Save dialog did not open"
xdotool type --delay 5 "$folder/state"
# The first Return may only close the name's completion list.
for _ in $(seq 10); do
    xdotool key Return
    sleep 0.5
    [ -s "$folder/state/state.ttl" ] && break
done
[ -s "$folder/state/state.ttl" ] || fail "jalv saved no state"
sleep 0.5

# Port symbol and value pairs of a Turtle file's lv2:port nodes (of the
# subject given, or of every subject), through sordi's N-Triples.
port_values() {
    sordi "$1" 2>/dev/null | awk -v subject="$2" '
        $2 == "<http://lv2plug.in/ns/lv2core#port>" && (subject == "" || $1 == subject) { port[$3] = 1 }
        $2 == "<http://lv2plug.in/ns/lv2core#symbol>" { gsub(/"/, "", $3); symbol[$1] = $3 }
        $2 == "<http://lv2plug.in/ns/ext/presets#value>" { v = $3; sub(/^"/, "", v); sub(/".*$/, "", v); value[$1] = v }
        END { for (p in port) if (p in symbol) print symbol[p], value[p] }' | sort
}
port_values "$lv2dir/quillorn.lv2/presets.ttl" "<$uri:preset:8>" >"$folder/preset8.values"
port_values "$folder/state/state.ttl" "" >"$folder/state.values"
[ "$(wc -l <"$folder/preset8.values")" -eq 37 ] || fail "preset 8 has not 37 port values"
# Every port of the preset as the host holds it (to float precision: the UI
# writes faceplate values computed from the normalised ones).
join "$folder/preset8.values" "$folder/state.values" | awk '
    { n++; d = $2 - $3; if (d < 0) d = -d; m = ($2 < 0 ? -$2 : $2); if (m < 1) m = 1
      if (d > 1e-5 * m) { print "  " $1 ": preset " $2 ", host " $3; bad++ } }
    END { if (n != 37 || bad > 0) { print "  " n " ports compared, " bad+0 " differ"; exit 1 } }' ||
    fail "the host's control ports are not preset 8's after the click"
echo "The click changed the host's control ports to preset 8's values"

# The latency through JACK.
start stdbuf -o0 jack_iodelay >"$folder/iodelay.out" 2>&1
for _ in $(seq 100); do
    jack_lsp 2>/dev/null | grep -qx 'jack_delay:out' && break
    sleep 0.1
done
jack_connect jack_delay:out Quillorn:in
jack_connect Quillorn:out jack_delay:in
# The plug-in's reported latency, as jalv tells JACK: the only latency on
# the plug-in's ports, the other clients in the loop having none.
latency=$(jack_lsp -l Quillorn: | awk '/latency = \[/ {
    gsub(/[][]/, ""); if ($(NF - 1) > max) max = $(NF - 1) } END { print max + 0 }')
[ "$latency" -gt 0 ] || fail "JACK knows no latency of the plug-in"
measured=
for _ in $(seq 100); do
    # The last two readings agree.
    measured=$(tr '\r' '\n' <"$folder/iodelay.out" |
        awk '/frames .* total roundtrip latency/ { previous = last; last = $1 }
             END { if (last != "" && last == previous) print last }')
    [ -n "$measured" ] && break
    sleep 0.2
done
[ -n "$measured" ] || fail "jack_iodelay measured nothing"
expected=$((latency + period))
echo "jack_iodelay: $measured frames; the plug-in reports $latency, plus one period of $period"
awk -v m="$measured" -v e="$expected" 'BEGIN { exit !(m == e) }' ||
    fail "measured $measured frames, not $expected"

# The developer's box, inside the editor: the LCD is at 631, 35 (93 x 13).
xdotool mousemove --sync --window "$window" 677 41 click 1
copied=
for _ in $(seq 50); do
    copied=$(timeout 2 xclip -o -selection clipboard 2>/dev/null || true)
    [ -n "$copied" ] && break
    sleep 0.2
done
case "$copied" in
*"|Tracking   = 0.3|"*"|EnvGain    = "*) ;;
*) fail "the clipboard holds no settings text: '$copied'" ;;
esac
[ "$(timeout 2 xclip -o -selection primary 2>/dev/null || true)" = "$copied" ] ||
    fail "the primary selection is not the settings text"
import -window "$window" -depth 8 "rgb:$folder/shot.rgb"
! cmp -s "$folder/shot.rgb" "$folder/preset8.rgb" || fail "no box was drawn"
echo "The developer's box is drawn in the editor and its text is on the clipboard"
