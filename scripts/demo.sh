#!/usr/bin/env bash
# The main job on the bundled example: sings examples/voice.flac through every
# factory preset into build/demo/, prints a table of the results, and shows
# what the effect hears in the voice. Run by 'make demo' after the release build.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/release/quillorn
voice=examples/voice.flac
out=build/demo
mkdir -p "$out"

printf '%-2s  %-18s  %-40s  %11s  %11s  %10s\n' "#" "preset" "output file" "peak" "RMS" "speed"
for i in $(seq 1 10); do
    name=$("$bin" presets | sed -n "s/^ *$i  //p")
    slug=$(printf '%s' "$name" | tr 'A-Z' 'a-z' | tr -c 'a-z0-9' '-' | tr -s '-')
    file="$out/$(printf '%02d' "$i")-${slug%-}.wav"
    # --align: the outputs line up with the voice, ready to mix with it.
    summary=$("$bin" render "$voice" -o "$file" --preset "$i" --align)
    peak=$(sed -n 's/.*peak [^(]*(\([^)]*\)).*/\1/p' <<<"$summary")
    rms=$(sed -n 's/.*RMS [^(]*(\([^)]*\)).*/\1/p' <<<"$summary")
    speed=$(sed -n 's/.*, \([0-9.]*x\) real time.*/\1/p' <<<"$summary")
    printf '%-2s  %-18s  %-40s  %11s  %11s  %10s\n' "$i" "$name" "$file" "$peak" "$rms" \
        "$speed"
done
echo "(speed: how many times faster than real time)"

echo
echo "What the effect hears in $voice (per frame: $out/voice-pitch.csv):"
"$bin" analyse "$voice" --csv "$out/voice-pitch.csv" ||
    echo "(analysis not available in this build)"
