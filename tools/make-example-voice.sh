#!/usr/bin/env bash
# Makes examples/voice.flac, the bundled example: a short sung-ish monophonic
# voice, six sustained syllables on the notes E4 G4 A4 C5 B4 A4, synthesised
# with espeak-ng (kept nearly monotone per syllable) and moved onto the notes
# with sox. Mono, 44100 Hz, 16-bit FLAC. Needs espeak-ng and sox.
# Usage: tools/make-example-voice.sh [OUTPUT]
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-examples/voice.flac}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# espeak-ng sings each syllable near this pitch (Hz) with the settings below.
base=306
notes=(329.63 392.00 440.00 523.25 493.88 440.00)
syllables=(laa loo lee laa lay laa)

parts=()
for i in "${!notes[@]}"; do
    raw="$work/raw$i.wav"
    espeak-ng -v en+f3 -s 90 -m -w "$raw" \
        "<speak><prosody range=\"x-low\" pitch=\"250Hz\">${syllables[$i]}aa</prosody></speak>"
    cents=$(awk -v f="${notes[$i]}" -v b="$base" 'BEGIN { printf "%d", 1200 * log(f / b) / log(2) }')
    part="$work/note$i.wav"
    # Trim the silence espeak-ng leaves around the syllable, shift it onto the
    # note, and give it a short rest.
    sox -D "$raw" -r 44100 "$part" silence 1 0.01 1% reverse silence 1 0.01 1% reverse \
        pitch "$cents" rate 44100 pad 0 0.12
    parts+=("$part")
done

sox -D "${parts[@]}" -r 44100 -c 1 -b 16 "$work/voice.wav" pad 0.1 0.2 norm -3
sox -D "$work/voice.wav" -C 8 "$out"
echo "wrote $out: $(soxi -D "$out") s, $(stat -c %s "$out") bytes"
