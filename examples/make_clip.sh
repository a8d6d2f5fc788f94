#!/usr/bin/env bash
# Makes clip.flac, eight seconds of plucked strings, with SoX.
set -euo pipefail
cd "$(dirname "$0")"

effects=()
for chord in "C3 E4" "C3 G4" "E3 C5" "G3 B4" "A2 A4" "A2 E4" "C3 A4" "E3 G4" \
    "F2 F4" "F2 A4" "A2 D5" "C3 C5" "G2 B4" "G2 D4" "B2 G4" "C3 C4"; do
    read -r bass tune <<<"$chord"
    effects+=("|sox -R -r 44100 -n -p synth 0.5 pluck $bass pluck $tune remix - fade 0 0.5 0.05")
done
sox -R "${effects[@]}" -b 16 clip.flac rate 22050 gain -n -3
