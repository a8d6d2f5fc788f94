#!/usr/bin/env bash
# Trains the classifier's timbre model on music and speech from Debian's packages, and rewrites its
# table in the source tree. The normal build and the tests need none of this.
#
#   tools/train_acr_model.sh [TRAINER]    TRAINER is a train_acr_model that is already built
set -euo pipefail
export LC_ALL=C  # so that files are listed in the same order everywhere
source "$(dirname "$0")/setup.sh"

table=$root/src/qelt/qelt_fingerprint/engines/acr/trained_mixture.cpp
music=/usr/share/games/singularity/music
prompts=/usr/share/asterisk/sounds/en_US_f_Allison

# The other eight tracks are kept back, for judging the model on music that it has not heard.
tracks=("A New Journey" "Advanced Simulacra" "By-Product" "Deprecation" "Inevitable" "Nebula"
        "Through Space" "lose/March Thee to Dis")
voices=(en-us en-gb+f3 en-gb-scotland+m3 en-us+f5)
text=/usr/share/common-licenses/GPL-3

need_packages singularity-music asterisk-core-sounds-en-wav espeak-ng sox clang-format
trainer=${1:-$root/build/release/bin/train_acr_model}
(($# > 0)) || build release train_acr_model

work=$(mktemp -d)
trap 'rm -r "$work"' EXIT

# prepare NAME FILE...: joins the files into the trainer's format, without dither, which is random.
prepare() {
    sox -V1 --no-dither "${@:2}" --rate 44100 --channels 1 --bits 16 --encoding signed "$work/$1.raw"
}

for i in "${!tracks[@]}"; do
    prepare "music-$i" "$music/${tracks[i]}.ogg"
done
prepare prompts "$prompts"/[a-d]*.wav
for i in "${!voices[@]}"; do
    sed -n "$((10 + 25 * i)),+24p" "$text" | tr '\n' ' ' |
        espeak-ng -v "${voices[i]}" -w "$work/voice.wav"
    prepare "voice-$i" "$work/voice.wav"
done

"$trainer" "$work"/*.raw | clang-format --assume-filename="$table" >"$work/table"
cp "$work/table" "$table"
