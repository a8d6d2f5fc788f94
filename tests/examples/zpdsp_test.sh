#!/usr/bin/env bash
# usage: zpdsp_test.sh ZPDSP SOURCE-FOLDER ZPDSP_BENCH
# Makes its audio with SoX, LAME, flac, oggenc, opusenc and FFmpeg, which with opusdec and mpg123
# convert it as zpdsp suggests.
set -euo pipefail
zpdsp=$1
clip=$2/examples/clip.flac
bench=$3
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

prints '^zpdsp 3.6.1, with the module 3.06.1.3084 of 2015-01-15 ' --version
prints '^usage: ' --help
"$zpdsp" -h | cmp - <("$zpdsp" --help) || fail "zpdsp -h differs from zpdsp --help"

# Every name that is listed with rates gives a result, and no other does: each of those is refused
# with what the list says of it. A note follows the rows.
"$zpdsp" --list | sed '1d; /^$/,$d' >list
algorithms=()
while read -r name rest; do
    if [[ $rest == *none ]]; then
        purpose=$(sed -E 's/ +none$//' <<<"$rest")
        refuses "^zpdsp: $name $purpose (result 0x90a1" "$name" "$clip"
    else
        prints . "$name" "$clip"
        algorithms+=("$name")
    fi
done <list

prints '<FP_BLOCK ' QUOR-Q-3s-MQ "$clip"
"$zpdsp" quor-q-3s-mq - <"$clip" | cmp - out ||
    fail "quor-q-3s-mq of the clip as standard input differs from QUOR-Q-3s-MQ of the file"

# What every command prints for one file, to the byte but for the two computing times, one element
# to a line: the clip, a second of digital silence and the clip again, in which ACR finds a change of
# channel and one of content. SoX copies the samples unchanged. A change that is meant is taken by
# writing the new output over the known one.
silence gap.wav 22050 1 1
sox -R "$clip" gap.wav "$clip" twice.wav
{
    echo "\$ zpdsp --list"
    "$zpdsp" --list
    for name in "${algorithms[@]}"; do
        echo "\$ zpdsp $name twice.wav"
        "$zpdsp" "$name" twice.wav | timeless | sed 's/></>\n</g'
    done
} >outputs.txt
diff -u "$2/tests/examples/zpdsp_outputs.txt" outputs.txt || fail "zpdsp prints otherwise than it did"

# Missing and stray arguments: a sentence that says which, and the usage after a blank line.
while IFS='|' read -r arguments sentence; do
    read -ra words <<<"$arguments"
    status=0
    "$zpdsp" "${words[@]}" >out 2>err || status=$?
    [[ $status == 2 && ! -s out && $(head -n 1 err) == "zpdsp: $sentence" ]] &&
        sed -n 3p err | grep -q '^usage: ' || fail "zpdsp $arguments: $status, $(cat err)"
done <<'EOF'
|Give an algorithm and a file.
ACR|Give both an algorithm and a file, not ACR alone.
ACR a.wav b.wav|b.wav is one argument too many.
ACR a.wav b.wav c.wav|2 arguments are too many, from b.wav on.
--list extra|extra is one argument too many.
--help extra|extra is one argument too many.
--version extra|extra is one argument too many.
EOF
for option in --lsit -x; do
    ! "$zpdsp" "$option" ACR "$clip" >out 2>err || fail "zpdsp $option succeeded"
    [[ ! -s out ]] && grep -qx -- "zpdsp: There is no option $option; see zpdsp --help." err ||
        fail "zpdsp $option: $(cat err)"
done
# Standard input where the algorithm goes.
for file in "$clip" -; do
    status=0
    "$zpdsp" - "$file" >out 2>err </dev/null || status=$?
    [[ $status == 2 && ! -s out &&
        $(cat err) == "zpdsp: - is standard input, not an algorithm: zpdsp ALGORITHM -" ]] ||
        fail "zpdsp - $file: $status, $(cat err)"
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
sox -R -r 44100 -c 2 -n -b 16 tvr5-shorter.wav synth 73729s pinknoise
sox -R -r 44100 -c 2 -n -b 16 tvr5-short.wav synth 122880s pinknoise
sox -R -r 44100 -c 2 -n -b 16 tvr5-enough.wav synth 122881s pinknoise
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
Tessimo-Q quiet.wav the module found no sound loud enough, or too little of it, in the 5.00 s read\.$
Tessimo-R noise10ms.wav the module found no sound loud enough, or too little of it, in the 0.01 s read\.$
Tessimo-Q noise1s.wav the audio is too short; it needs 4 s from the first sound, and ends at 1.00 s (result 0x10a101a4)\.$
Tessimo-Q late.wav the audio is too short; it needs 4 s from the first sound, and ends at 10.00 s (result 0x10a101a4)\.$
QUOR-Q-3s-MQ short.wav the audio is too short, 1.00 s of the 3.35 s it needs (result 0x10a101a4)\.$
QUOR-Q-6s-MQ quiet.wav the audio is too short, 5.00 s of the 6.69 s it needs (result 0x10a101a4)\.$
QUOR-Q-1.5s-LQ noise2s.wav the audio is too short, 2.00 s of the 3.35 s it needs (result 0x90a101a4)\.$
TVR5 noise1s.wav the audio is too short; a stream of 1.00 s gives no record, and every stream from 2.61 s gives one (result 0x10a101a4)\.$
TVR5 tvr5-short.wav the audio is too short; a stream of 2.78 s gives no record, and every stream from 2.79 s gives one (result 0x10a101a4)\.$
NanoQUOR-Q noise10ms.wav the audio is too short, 10 ms of the 390 ms it needs (result 0x10a101a4)\.$
ACR noise10ms.wav the audio is too short, 10 ms of the 47 ms it needs\.$
ACR noise22k.wav the audio is too short, 50 ms of the 93 ms it needs\.$
EOF
# TVR5 pads the end of a stream by less as it grows: a frame more than the last length without a
# record at 44.1 kHz in stereo gives one, and so does a much shorter stream.
prints . TVR5 tvr5-enough.wav
prints . TVR5 tvr5-shorter.wav

# An input that holds nothing, or can't be read, is called so.
: >empty.wav
refuses '^zpdsp: empty.wav is empty\.$' QUOR-R empty.wav
refuses '^zpdsp: standard input is empty\.$' QUOR-R - </dev/null
refuses '^zpdsp: Cannot read standard input: Bad file descriptor\.$' QUOR-R - <&-
refuses '^zpdsp: Cannot read standard input: Bad file descriptor\.$' QUOR-R - 0>>empty.wav

# A full standard output, whether zpdsp prints at the end or line by line.
for arguments in "--list" "QUOR-R $clip" "ACR $clip"; do
    read -ra words <<<"$arguments"
    status=0
    "$zpdsp" "${words[@]}" >/dev/full 2>err || status=$?
    [[ $status == 1 &&
        $(cat err) == "zpdsp: Cannot write to standard output: No space left on device." ]] ||
        fail "zpdsp $arguments >/dev/full: $status, $(cat err)"
done

# Each conversion that zpdsp suggests runs with the tools that the README names, gives a file of
# all the audio (in seconds, the last column), which the algorithm then takes, and gives the same
# bytes on every run, and so the same fingerprint.
sox -R -n -r 44100 -b 24 deep.aiff synth 3 pinknoise
sox -R -n -r 48000 -b 16 noise48k.wav synth 3 pinknoise
sox -R -n -r 44100 -c 6 -b 16 noise6c.wav synth 3 pinknoise
sox -R noise6c.wav noise6c.flac
# Six channels at a rate that Chroma refuses, which one command mixes down and converts.
sox -R -n -r 48000 -c 6 -b 16 noise6c48k.wav synth 3 pinknoise
sox -R noise6c48k.wav noise6c48k.flac
sox -R noise6c48k.wav noise6c48k.ogg
flac --silent --ogg -o noise6c48k.oga noise6c48k.wav
opusenc --quiet noise6c48k.wav noise6c48k.opus
flac --silent --ogg -o noise48k.oga noise48k.wav
flac --silent --ogg -o noise6c.oga noise6c.wav
flac --silent --ogg --serial-number=7 -o second48k.oga noise48k.wav
cat noise48k.oga second48k.oga >chain48k.oga
oggenc --quiet -o noise6c.ogg noise6c.wav
lame --quiet noise48k.wav noise48k.mp3
opusenc --quiet noise48k.wav noise.opus
opusenc --quiet noise6c.wav noise6c.opus
# Opus whose channels have no layout, MPEG audio in a WAV, and formats that zpdsp doesn't read, as
# FFmpeg writes them.
ffmpeg -v error -i noise6c.wav -ac 3 -c:a libopus -mapping_family 255 unlaid.opus < <(:)
ffmpeg -v error -i noise6c48k.wav -c:a libopus -mapping_family 255 unlaid6c.opus < <(:)
ffmpeg -v error -i noise48k.wav -c:a libmp3lame -f wav mpeg.wav < <(:)
ffmpeg -v error -i noise48k.wav -c:a aac noise.m4a < <(:)
ffmpeg -v error -i noise48k.wav -c:a wmav2 noise.wma < <(:)
# Big-endian WAV, which SoX reads right, compressed or at a rate that Chroma refuses; and a WAV
# whose data comes after more than 64 MiB of chunks, sparse.
sox -R noise48k.wav -B rifx48k.wav
sox -R noise48k.wav -B -e ima-adpcm rifx-ima.wav
# RF64, whose sizes FFmpeg leaves at 0 through a pipe, and SoX then takes for no audio.
ffmpeg -v error -i noise48k.wav -rf64 always -f wav - < <(:) | cat >rf64.wav
perl -e 'print pack("a4Va4a4VvvVVvva4V", "RIFF", 0, "WAVE", "fmt ", 16, 1, 1, 48000, 96000, 2, 16,
    "JUNK", 64 * 1024 * 1024)' >far-data.wav
truncate -s $((44 + 64 * 1024 * 1024)) far-data.wav
sox -R noise48k.wav -c 1 -t wav - | tail -c +37 >>far-data.wav
while read -r name file seconds; do
    ! "$zpdsp" "$name" "$file" >out 2>err || fail "zpdsp $name $file succeeded"
    command=$(sed -E 's/.* with: (.*OUT\.wav( IN)?)( \(result .*)?$/\1/' err)
    [[ $command != "$(cat err)" ]] || fail "zpdsp $name $file suggests no command: $(cat err)"
    for run in 1 2; do
        command=${command//OUT.wav/run$run.wav}
        bash -o pipefail -c "${command//IN/$file}" < <(:) >/dev/null 2>&1 ||
            fail "$command fails for $file"
        command=${command//run$run.wav/OUT.wav}
    done
    cmp -s run1.wav run2.wav || fail "$command gives other bytes on each run, for $file"
    lasts=$(printf '%.1f' "$(sox --info -D run1.wav)")
    [[ $lasts == "$seconds" ]] || fail "$command gives $lasts s of the $seconds s in $file"
    prints . "$name" run1.wav
    rm run1.wav run2.wav
done <<'EOF'
QUOR-R deep.aiff 3.0
Chroma noise48k.wav 3.0
QUOR-R noise6c.wav 3.0
QUOR-R noise6c.flac 3.0
QUOR-R noise6c.ogg 3.0
Chroma noise48k.oga 3.0
Chroma chain48k.oga 6.0
QUOR-R noise6c.oga 3.0
Chroma noise48k.mp3 3.0
Chroma noise.opus 3.0
QUOR-R noise6c.opus 3.0
QUOR-R unlaid.opus 3.0
QUOR-R mpeg.wav 3.0
Chroma noise6c48k.wav 3.0
Chroma noise6c48k.flac 3.0
Chroma noise6c48k.ogg 3.0
Chroma noise6c48k.oga 3.0
Chroma noise6c48k.opus 3.0
Chroma unlaid.opus 3.0
Chroma unlaid6c.opus 3.0
QUOR-R noise.m4a 3.0
QUOR-R noise.wma 3.0
Chroma rifx48k.wav 3.0
QUOR-R rifx-ima.wav 3.0
QUOR-R far-data.wav 3.0
Chroma rf64.wav 3.0
EOF

# The benchmark takes every name that zpdsp lists with rates, and names them for a name it doesn't
# know.
! "$bench" Nothing >out 2>err || fail "zpdsp_bench Nothing succeeded"
grep -q '^zpdsp_bench: Nothing is neither a row nor a file\. The rows are ' err ||
    fail "zpdsp_bench Nothing: $(cat err)"
sed -E 's/.*The rows are (.*)\./\1/; s/, /\n/g' err | sort >rows
cut -d ' ' -f 1 list | grep -vxFf <(grep ' none$' list | cut -d ' ' -f 1) | sort | diff - rows ||
    fail "zpdsp_bench takes other rows than zpdsp lists with rates"

# It runs on the CPU path that it is given, of those the machine has.
! "$bench" --cpu-path=none >out 2>err || fail "zpdsp_bench --cpu-path=none succeeded"
grep -q '^zpdsp_bench: none is not a CPU path of this machine, whose paths are baseline' err ||
    fail "zpdsp_bench --cpu-path=none: $(cat err)"
silence bench.wav 44100 2 4
"$bench" --cpu-path=baseline bench.wav NanoQUOR-Q >out 2>err || fail "zpdsp_bench: $(cat err)"
grep -q '^4 s at 44100 Hz in 2 channels, on the baseline path\.' out && grep -q '^NanoQUOR-Q  ' out ||
    fail "zpdsp_bench --cpu-path=baseline: $(cat out)"
