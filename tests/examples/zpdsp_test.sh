#!/usr/bin/env bash
# usage: zpdsp_test.sh ZPDSP SOURCE-FOLDER
# Makes its audio with SoX and LAME.
set -euo pipefail
zpdsp=$1
clip=$2/examples/clip.flac
cd "$(mktemp -d)"
trap 'rm -r "$PWD"' EXIT

fail() {
    echo "$*"
    exit 1
}

# prints PATTERN ARGUMENT...: success, and nothing on standard error.
prints() {
    "$zpdsp" "${@:2}" >out 2>err || fail "zpdsp ${*:2} failed: $(cat err)"
    [[ ! -s err ]] || fail "zpdsp ${*:2} warned: $(cat err)"
    grep -q -- "$1" out || fail "zpdsp ${*:2} did not print $1"
}

# refuses PATTERN ARGUMENT...: one line on standard error, nothing else, and a failing exit.
refuses() {
    ! "$zpdsp" "${@:2}" >out 2>err || fail "zpdsp ${*:2} succeeded"
    [[ ! -s out && $(wc -l <err) == 1 ]] && grep -q -- "$1" err || fail "zpdsp ${*:2}: $(cat err)"
}

# silence FILE RATE CHANNELS SECONDS: a 16-bit WAV, whose header is little-endian.
silence() {
    local size=$(($2 * $3 * $4 * 2)) header
    header=$(printf 'RIFF%sWAVEfmt %s%s%s%s%s%s%sdata%s' "$(le 4 $((size + 36)))" "$(le 4 16)" \
        "$(le 2 1)" "$(le 2 "$3")" "$(le 4 "$2")" "$(le 4 $(($2 * $3 * 2)))" "$(le 2 $(($3 * 2)))" \
        "$(le 2 16)" "$(le 4 $size)")
    { printf '%b' "$header" && head -c $size /dev/zero; } >"$1"
}

# le BYTES NUMBER: the number as escapes for printf %b, least significant byte first.
le() {
    local i
    for ((i = 0; i < $1; i++)); do
        printf '\\x%02x' $((($2 >> (8 * i)) & 0xff))
    done
}

# cut FILE PART WHOLE: keeps that part of the bytes, as an interrupted copy would.
cut() {
    head -c $(($(stat -c %s "$1") * $2 / $3)) "$1" >"cut-$1"
}

# Documents that give their computing times differ in nothing else from run to run. A time of 0 is
# left out, so the whole element goes.
timeless() {
    sed -E 's#<(COMP|TOTAL)_TIME UNITS="ms">[0-9]*</\1_TIME>##g'
}

command -v sox >/dev/null && command -v lame >/dev/null || fail "SoX and LAME are needed"

prints '^zpdsp 3.06.1.3084' --version
prints '^usage: ' --help
"$zpdsp" -h | cmp - <("$zpdsp" --help)

# Every name that is listed with rates gives a result, and no other does.
"$zpdsp" --list | tail -n +2 >list
algorithms=()
while read -r name rest; do
    if [[ $rest == *none ]]; then
        refuses "$name .*(result 0x90a1" "$name" "$clip"
    else
        prints . "$name" "$clip"
        algorithms+=("$name")
    fi
done <list

prints '<FP_BLOCK ' QUOR-Q-3s-MQ "$clip"
"$zpdsp" quor-q-3s-mq - <"$clip" | cmp - out

# What every command prints for one file, to the byte but for the two computing times, one element
# to a line: the clip, a second of digital silence and the clip again, in which ACR finds a change of
# channel and one of content. SoX copies the samples unchanged. A change that is meant is taken by
# writing the new output over the known one.
silence gap.wav 22050 1 1
sox -R "$clip" gap.wav "$clip" twice.wav
for name in "${algorithms[@]}"; do
    echo "\$ zpdsp $name twice.wav"
    "$zpdsp" "$name" twice.wav | timeless | sed 's/></>\n</g'
done >outputs.txt
diff -u "$2/tests/examples/zpdsp_outputs.txt" outputs.txt || fail "zpdsp prints otherwise than it did"

# Stray arguments.
for arguments in "--list extra" "--help extra" "--version extra" "" "ACR" "ACR a.wav b.wav"; do
    read -ra words <<<"$arguments"
    status=0
    "$zpdsp" "${words[@]}" >out 2>err || status=$?
    [[ $status == 2 && ! -s out ]] && grep -q '^usage: ' err || fail "zpdsp $arguments: $status"
done
for option in --lsit -x; do
    ! "$zpdsp" "$option" ACR "$clip" >out 2>err || fail "zpdsp $option succeeded"
    [[ ! -s out ]] && grep -qx -- "zpdsp: There is no option $option; see zpdsp --help." err ||
        fail "zpdsp $option: $(cat err)"
done

# Reasons for no result: what the audio lacks, how much the algorithm needs at the file's rate, and
# the code where it isn't success.
silence quiet.wav 44100 2 5
silence short.wav 44100 1 1
silence video.wav 48000 2 1
silence surround.wav 44100 6 1
sox -R -n -r 44100 -b 16 noise1s.wav synth 1 pinknoise
sox -R -n -r 44100 -b 16 noise2s.wav synth 2 pinknoise
sox -R -n -r 44100 -b 16 noise10ms.wav synth 0.01 pinknoise
sox -R -n -r 22050 -b 16 noise22k.wav synth 0.05 pinknoise
sox -R -n -r 44100 -b 16 late.wav trim 0 8 : synth 2 pinknoise
prints 'silence' ACR quiet.wav
refuses 'Cannot open missing.wav' QUOR-R missing.wav
refuses 'Cannot read list as' QUOR-R list
refuses 'no algorithm named Nothing.*0x90a1000b' Nothing "$clip"
refuses '48000 Hz.*sox.*0x90a1000b' Chroma video.wav
refuses 'one or two channels.*0x90a1000b' QUOR-R surround.wav
while read -r name file reason; do
    refuses "^zpdsp: $name has no result for $file: $reason" "$name" "$file"
done <<'EOF'
QUOR-R quiet.wav the module found the 5.00 s read silent, or with less than the 2.65 s of sound it needs\.$
QUOR-R noise1s.wav the module found the 1.00 s read silent, or with less than the 2.65 s of sound it needs\.$
Tessimo-Q quiet.wav the module found the 5.00 s read silent, or with less than the 4 s of sound it needs\.$
Tessimo-R noise10ms.wav the module found the 0.01 s read silent, or with less than the 4 s of sound it needs\.$
Tessimo-Q noise1s.wav the audio is too short; it needs 4 s from the first sound, and ends at 1.00 s (result 0x10a101a4)\.$
Tessimo-Q late.wav the audio is too short; it needs 4 s from the first sound, and ends at 10.00 s (result 0x10a101a4)\.$
QUOR-Q-3s-MQ short.wav the audio is too short, 1.00 s of the 3.35 s it needs (result 0x10a101a4)\.$
QUOR-Q-6s-MQ quiet.wav the audio is too short, 5.00 s of the 6.69 s it needs (result 0x10a101a4)\.$
QUOR-Q-1.5s-LQ noise2s.wav the audio is too short, 2.00 s of the 3.35 s it needs (result 0x90a101a4)\.$
TVR5 noise1s.wav the audio is too short, 1.00 s of the 2.61 s it needs (result 0x10a101a4)\.$
NanoQUOR-Q noise10ms.wav the audio is too short, 0.01 s of the 390 ms it needs (result 0x10a101a4)\.$
ACR noise10ms.wav the audio is too short, 0.01 s of the 47 ms it needs\.$
ACR noise22k.wav the audio is too short, 0.05 s of the 93 ms it needs\.$
EOF

# Thirty seconds of stereo sound, in every format, whole and damaged.
sox -R -n -r 44100 -b 16 song.wav synth 30 sine 200-3000 pinknoise tremolo 3 60 vol 0.5
sox -R song.wav song.flac
sox -R song.wav song.ogg
lame --quiet -b 128 song.wav song.mp3
lame --quiet -V 2 --add-id3v2 --tt Song song.wav tagged.mp3
perl -0777 -pe 'for (my $i = 5000; $i < length; $i += 5000) { vec($_, $i, 8) ^= 0xff }' \
    song.ogg >flipped.ogg
cut song.wav 1 3
cut song.flac 1 2
cut song.ogg 1 2
cut song.mp3 1 2
cut tagged.mp3 1 2

for file in song.wav song.flac song.ogg song.mp3; do
    for name in "${algorithms[@]}"; do
        prints . "$name" "$file"
    done
done

# A damaged file gives no result, but a sentence that says how far it could be read. ACR's lines
# come as the audio is read, and the sentence ends them.
damaged='is damaged: read [0-9]+\.[0-9] s( of [0-9]+\.[0-9] s)?\.$'
for file in flipped.ogg cut-song.wav cut-song.flac cut-song.ogg cut-song.mp3 cut-tagged.mp3; do
    for name in "${algorithms[@]}"; do
        if [[ $name == ACR ]]; then
            ! "$zpdsp" "$name" "$file" >out 2>&1 || fail "zpdsp $name $file succeeded"
            [[ $(wc -l <out) -gt 1 ]] && tail -n 1 out | grep -Eq "^zpdsp: $file $damaged" ||
                fail "zpdsp $name $file: $(cat out)"
        else
            refuses "^zpdsp: $file " "$name" "$file"
            grep -Eq "$damaged" err || fail "zpdsp $name $file: $(cat err)"
        fi
    done
done
# A FLAC stream may leave its length unsaid (36 bits from the 21st byte): the decoder's error tells.
perl -0777 -pe 'vec($_, 21, 8) &= 0xf0; substr($_, 22, 4) = "\0" x 4' song.flac >unsaid.flac
cut unsaid.flac 1 2
prints . NanoQUOR-Q unsaid.flac
refuses 'cut-unsaid.flac is damaged: read 1[45]\.[0-9] s\.$' NanoQUOR-Q cut-unsaid.flac
refuses 'cut-song.wav is damaged: read 10.0 s of 30.0 s\.$' NanoQUOR-Q cut-song.wav
refuses 'cut-song.flac is damaged: read 1[45]\.[0-9] s of 30.0 s\.$' NanoQUOR-Q cut-song.flac
refuses 'cut-tagged.mp3 is damaged: read 1[45]\.[0-9] s of 30.0 s\.$' NanoQUOR-Q cut-tagged.mp3

# The length of an MP3 without a frame count is an estimate from its size, which is no promise:
# whole files of all kinds give no warning. The first begins with near silence, whose small
# frames make the estimate too large.
sox -R -n -r 44100 -b 16 quiet-start.wav synth 4 sine 440 vol 0.001 : synth 10 whitenoise vol 0.5
sox -R song.wav excerpt.wav trim 0 7.3
while read -r wave options; do
    for tag in "" -t; do
        # shellcheck disable=SC2086
        lame --quiet $tag $options "$wave" mp3.mp3
        "$zpdsp" NanoQUOR-Q mp3.mp3 >out 2>err && [[ ! -s err ]] ||
            fail "lame $tag $options $wave: $(cat err)"
    done
done <<'EOF'
quiet-start.wav -V 0
quiet-start.wav -b 320
song.wav -b 128
song.wav -V 2
song.wav --abr 96
song.wav -V 6 --resample 22.05
song.wav -b 24 --resample 8 -m m
excerpt.wav -b 64
excerpt.wav -V 4 --add-id3v2 --tt Excerpt
EOF

# Without a frame count a VBR MP3 is read to its end, as far as another decoder reads it. LAME's
# leaves out the 529 samples by which the synthesis delays the sound; ours keeps them where no
# LAME tag says how many to leave out.
duration() {
    "$zpdsp" TVR5 "$1" | grep -o '<DURATION UNITS="ms">[0-9]*<'
}
lame --quiet -V 2 -t song.wav untagged.mp3
lame --quiet --decode untagged.mp3 decoded.wav
sox decoded.wav delayed.wav pad 529s
[[ $(duration untagged.mp3) == "$(duration delayed.wav)" ]] ||
    fail "untagged.mp3 lasts $(duration untagged.mp3), not $(duration delayed.wav)"

# A VBRI frame (an Info frame rewritten here) declares the length too.
perl -0777 -pe 'substr($_, 36, 24) = "VBRI" . pack("n3N", 1, 0, 75, length) . substr($_, 44, 4) .
    pack("n4", 0, 1, 4, 1)' song.mp3 >vbri.mp3
cut vbri.mp3 1 2
prints . NanoQUOR-Q vbri.mp3
refuses 'cut-vbri.mp3 is damaged: read 1[45]\.[0-9] s of 30.0 s\.$' NanoQUOR-Q cut-vbri.mp3

# Where the decoder loses the stream, the file is damaged, unless all the audio it declares is read:
# a tag it doesn't know, such as APE's, may follow.
{ head -c 200000 untagged.mp3 && head -c 5000 /dev/zero && tail -c +200001 untagged.mp3; } >lost.mp3
refuses 'lost.mp3 is damaged: read [0-9.]* s\.$' NanoQUOR-Q lost.mp3
{ cat song.mp3 && printf 'APETAGEX%024d%05000dAPETAGEX%024d' 0 0 0; } >ape.mp3
prints . NanoQUOR-Q ape.mp3

# Standard input is read as it arrives, with the same results as the file.
for file in song.wav tagged.mp3 untagged.mp3; do
    for name in "${algorithms[@]}"; do
        cat "$file" | "$zpdsp" "$name" - | timeless >piped
        "$zpdsp" "$name" "$file" | timeless | cmp - piped || fail "$name differs for piped $file"
    done
done
cat song.ogg | "$zpdsp" QUOR-Q-3s-MQ - | cmp - <("$zpdsp" QUOR-Q-3s-MQ song.ogg)
refuses 'standard input is damaged: read 10.0 s of 30.0 s\.$' QUOR-R - < <(cat cut-song.wav)
refuses 'standard input is damaged: read 1[45]\.[0-9] s of 30.0 s\.$' QUOR-R - < <(cat cut-tagged.mp3)
refuses 'Cannot read standard input as WAV, Ogg or MP3 audio\.$' QUOR-R - < <(cat list)
refuses '^zpdsp: Cannot read FLAC through a pipe; give the file by its name instead' \
    QUOR-R - < <(cat song.flac)
for file in song.flac tagged.mp3; do
    "$zpdsp" QUOR-Q-3s-MQ - <"$file" | cmp - <("$zpdsp" QUOR-Q-3s-MQ "$file")
done

# A header that declares 4 GiB, as writers do that don't know the length, declares nothing.
perl -0777 -pe 'substr($_, 40, 4) = "\xff" x 4' song.wav >unknown-length.wav
prints . QUOR-R - < <(cat unknown-length.wav)
prints . QUOR-R unknown-length.wav

# On a pipe that stays open, the classes appear as their audio comes.
mkfifo live
for file in song.wav song.ogg tagged.mp3; do
    "$zpdsp" ACR - <live >out &
    exec 3>live
    cat "$file" >&3
    for ((tenths = 0; tenths < 50; tenths++)); do
        [[ ! -s out ]] || break
        sleep 0.1
    done
    [[ -s out ]] || fail "ACR printed nothing while $file was in an open pipe"
    exec 3>&-
    wait $!
done
