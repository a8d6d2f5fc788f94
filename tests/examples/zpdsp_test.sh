#!/usr/bin/env bash
# usage: zpdsp_test.sh ZPDSP SOURCE-FOLDER
# Makes its audio with SoX and LAME.
set -euo pipefail
zpdsp=$1
clip=$2/examples/clip.flac
source "$(dirname "$0")/zpdsp_common.sh"
cd "$(mktemp -d)"
trap 'rm -r "$PWD"' EXIT

# silence FILE RATE CHANNELS SECONDS: a 16-bit WAV file.
silence() {
    perl -e 'my ($rate, $channels, $seconds) = @ARGV; my $bytes = 2 * $rate * $channels * $seconds;
        print pack("a4Va4a4VvvVVvva4V", "RIFF", 36 + $bytes, "WAVE", "fmt ", 16, 1, $channels,
            $rate, 2 * $rate * $channels, 2 * $channels, 16, "data", $bytes), "\0" x $bytes' \
        "${@:2}" >"$1"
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
