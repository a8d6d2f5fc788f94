#!/usr/bin/env bash
# Trains the classifier's timbre model on music and speech from Debian's packages, and rewrites its
# table in the source tree. The normal build and the tests need none of this.
#
#   tools/train_acr_model.sh            trains with the chosen variance floor
#   tools/train_acr_model.sh choose     trains with each candidate floor, and measures each model
#                                       on the tracks for choosing, in a copy of the sources; the
#                                       table is left as it was, even if this is stopped
#   tools/train_acr_model.sh measure    measures the model in the tree on the tracks for testing
#   tools/train_acr_model.sh prepare    only converts the audio of all three sets
#
# The audio comes from three sets of packages that share none. The model learns from the first,
# the floor is chosen on the second, and the figures in docs/formats/acr.md come from the third.
# Set ACR_AUDIO to a folder to keep the converted audio there between runs.
set -euo pipefail
export LC_ALL=C  # so that files are listed in the same order everywhere
source "$(dirname "$0")/setup.sh"

table=$root/src/qelt/qelt_fingerprint/engines/acr/trained_mixture.cpp
# What `choose` measured, for gaps between tracks and inside one: 0.6 reported 86.8% and 36.5%,
# 0.7 85.5% and 31.2%, 0.8 82.2% and 27.0%. This one keeps both furthest from their bounds, which
# are at least 65% and at most 55%.
floor=0.7
candidate_floors=(0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 1.0)

# Learning: music in several styles, and speech read by people and by a synthesiser.
training_music=(singularity-music wesnoth-1.16-music planetblupi-music-ogg colobot-common-sounds)
training_speech=(fillets-ng-data-cs asterisk-core-sounds-en-wav espeak-ng)
choosing=(pushover-data hyperrogue-music lincity-ng-data fillets-ng-data)
testing=(drascula-music warzone2100-music asc-music extremetuxracer-data)

# Where each package keeps its music.
declare -A music_of=(
    [singularity-music]=/usr/share/games/singularity/music
    [wesnoth-1.16-music]=/usr/share/games/wesnoth/1.16/data/core/music
    [planetblupi-music-ogg]=/usr/share/planetblupi/music
    [colobot-common-sounds]=/usr/share/games/colobot/music
    [pushover-data]=/usr/share/pushover/themes
    [hyperrogue-music]=/usr/share/hyperrogue/music
    [lincity-ng-data]=/usr/share/games/lincity-ng/music
    [fillets-ng-data]=/usr/share/games/fillets-ng/music
    [drascula-music]=/usr/share/scummvm/drascula/audio
    [warzone2100-music]=/usr/share/games/warzone2100/music
    [asc-music]=/usr/share/games/asc/music
    [extremetuxracer-data]=/usr/share/games/etr/music
)

# A track teaches at most its first three minutes, so that no package outweighs the others.
longest_training_track=180
# The measurements splice 52.3 s out of a track.
shortest_measured_track=60

voices=(en-us en-gb+f3 en-gb-scotland+m3 en-us+f5)
text=/usr/share/common-licenses/GPL-3
text_package=base-files
# What decodes the audio and speaks the text: the samples depend on their versions too.
converters=(sox libvorbis0a opus-tools espeak-ng)

need_packages sox libsox-fmt-all opus-tools clang-format "${training_music[@]}" \
    "${training_speech[@]}" "${choosing[@]}" "${testing[@]}"

work=$(mktemp -d)
trap 'rm -r "$work"' EXIT
audio=${ACR_AUDIO:-$work/audio}

# convert FILE OUT [EFFECT...]: to the programs' format, without dither, which is random.
convert() {
    case $1 in
    *.opus)
        opusdec --quiet --rate 48000 "$1" "$work/decoded.wav"
        set -- "$work/decoded.wav" "${@:2}"
        ;;
    esac
    sox -V1 --no-dither "$1" --rate 44100 --channels 1 --bits 16 --encoding signed "$2" "${@:3}"
}

tracks_of() {
    find "${music_of[$1]}" -type f \( -name '*.ogg' -o -name '*.opus' -o -name '*.mp3' \) | sort
}

# append_all NAME: converts the files named on standard input, one after the other, into NAME.raw.
append_all() {
    local file
    while read -r file; do
        convert "$file" "$work/track.raw"
        cat "$work/track.raw" >>"$audio/training.part/$1.raw"
    done
}

# The training set: one file per package.
prepare_training() {
    local package track i=0 out=$audio/training
    [[ -d $out ]] && return
    rm -rf "$out.part"
    mkdir -p "$out.part"
    for package in "${training_music[@]}"; do
        tracks_of "$package" | while read -r track; do
            convert "$track" "$work/track.raw" trim 0 "$longest_training_track"
            cat "$work/track.raw" >>"$out.part/$package.raw"
        done
    done
    find /usr/share/games/fillets-ng/sound -path '*/cs/*.ogg' | sort | append_all fillets-ng-data-cs
    printf '%s\n' /usr/share/asterisk/sounds/en_US_f_Allison/[a-d]*.wav |
        append_all asterisk-core-sounds-en-wav
    for i in "${!voices[@]}"; do
        sed -n "$((10 + 25 * i)),+24p" "$text" | tr '\n' ' ' |
            espeak-ng -v "${voices[i]}" -w "$work/voice.wav"
        convert "$work/voice.wav" "$work/track.raw"
        cat "$work/track.raw" >>"$out.part/espeak-ng.raw"
    done
    mv "$out.part" "$out"
}

# prepare_measured NAME PACKAGE...: a file per track that is long enough, in a folder per package.
prepare_measured() {
    local package track out=$audio/$1
    [[ -d $out ]] && return
    rm -rf "$out.part"
    for package in "${@:2}"; do
        mkdir -p "$out.part/$package"
        tracks_of "$package" | while read -r track; do
            local name=${track#"${music_of[$package]}"/}
            # The extension stays in the name, for a package may have x.ogg beside x.mp3.
            local raw=$out.part/$package/${name//\//-}.raw
            if [[ -e $raw ]]; then
                echo "$track: $raw is already taken" >&2
                return 1
            fi
            convert "$track" "$raw"
            # two bytes a sample
            (($(stat -c %s "$raw") >= 88200 * shortest_measured_track)) || rm "$raw"
        done
    done
    mv "$out.part" "$out"
}

# Comment lines that name the packages that the training audio came from or went through, with
# their versions.
versions() {
    echo "// on audio that came from, or through, these versions of Debian's packages:"
    printf '%s\n' "${training_music[@]}" "${training_speech[@]}" "$text_package" "${converters[@]}" |
        sort -u | xargs dpkg-query -W -f='//     ${Package} ${Version}\n'
}

# train FLOOR [TABLE]: writes the table for that floor into TABLE, by default the tree's.
train() {
    local trainer=$root/build/release/bin/train_acr_model
    versions >"$work/versions"
    (cd "$audio/training" && "$trainer" --variance-floor "$1" *.raw) |
        awk -v versions="$work/versions" '
            /^\/\/ Run that script again/ { while ((getline line < versions) > 0) print line }
            { print }' |
        clang-format --assume-filename="$table" >"$work/table"
    cp "$work/table" "${2:-$table}"
}

# measure SET [SOURCES]: measures the model in SOURCES, by default the tree.
measure() {
    local sources=${2:-$root}
    (source "$sources/tools/setup.sh" && build release measure_acr_gaps)
    "$sources/build/release/bin/measure_acr_gaps" "$audio/$1"/*/*.raw
}

# copy_sources FOLDER: the files that git tracks in the tree, as they are now.
copy_sources() {
    mkdir "$1"
    git -C "$root" ls-files -z | tar -C "$root" --null --files-from - --create | tar -C "$1" --extract
}

build release train_acr_model
case ${1:-train} in
train)
    prepare_training
    train "$floor"
    ;;
choose)
    prepare_training
    prepare_measured choosing "${choosing[@]}"
    copy_sources "$work/sources"
    for candidate in "${candidate_floors[@]}"; do
        train "$candidate" "$work/sources/${table#"$root"/}"
        echo "Variance floor $candidate"
        measure choosing "$work/sources"
    done
    ;;
measure)
    prepare_measured testing "${testing[@]}"
    measure testing
    ;;
prepare)
    prepare_training
    prepare_measured choosing "${choosing[@]}"
    prepare_measured testing "${testing[@]}"
    ;;
*)
    echo "usage: $0 [train | choose | measure | prepare]" >&2
    exit 2
    ;;
esac
