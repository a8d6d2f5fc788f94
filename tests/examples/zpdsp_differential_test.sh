#!/usr/bin/env bash
# usage: zpdsp_differential_test.sh DECODED_AUDIO WORK PART
# Reads files as zpdsp does (DECODED_AUDIO gives its samples), by name and through a pipe, and as
# the mature readers do: FFmpeg and libsndfile, and SoX where those two disagree. zpdsp must read
# what they read, or stop with a sentence that says why: damage only where the file is cut, and a
# refusal only with a command that, run as printed, gives what they read. PART `writers` makes the
# files with every writer at hand, to a file and to a pipe; PART `headers` puts audio behind WAV
# headers made at random from a fixed seed, and knows what each holds; PART `large` reads saved
# pipes above 2 GiB. ZPDSP_RANDOM_HEADERS sets how many headers (60), ZPDSP_RANDOM_SEED their
# seed (1), and ZPDSP_LONG=1 makes a long run: 3000 headers, and all the large files, through a
# pipe too. ZPDSP_KEEP=1 keeps the files, in WORK-PART.
set -euo pipefail
decoded_audio=$(realpath "$1")
work=$2-$3
part=$3
zpdsp_failures=0

rm -rf "$work"
mkdir -p "$work"
cd "$work"
[[ -n ${ZPDSP_KEEP:-} ]] || trap 'rm -rf "$work"' EXIT

# The sentences of zpdsp that tell of damage, and of the audio in a pipe that goes on past its
# header, for which the file by name is the remedy; any other is a refusal, which must end with a
# command.
damaged='^zpdsp: .* is damaged: read [0-9.]* s'
by_name='give zpdsp the file by name\.$'
with_command='convert it with: (.*)$'
# The formats that zpdsp says it reads, as ffprobe names them: a refusal of one as a format that it
# doesn't read is wrong.
read_formats='^(flac|mp3|ogg,(flac|vorbis|opus))$'

# The frames of the chunks at the end of data of unknown length that another reader may read as
# audio, and decode as it will.
kMostChunkFrames=1024

difference() {
    echo "$*"
    zpdsp_failures=$((zpdsp_failures + 1))
}

# decode READER FILE SAMPLES: the file's audio, as 16-bit samples at its own rate and channels, as
# that reader gives it; empty where it gives none.
decode() {
    case $1 in
        ffmpeg) ffmpeg -v quiet -i "$2" -f s16le -c:a pcm_s16le -y "$3" </dev/null ;;
        libsndfile) sndfile-convert -pcm16 "$2" "$3" ;;
        sox) sox -R "$2" -t s16 "$3" ;;
    esac >/dev/null 2>&1 || : >"$3"
}

# agree SAMPLES REFERENCE: the same audio, to the tolerance of the row, in lengths that differ by at
# most `slack` frames, as may the last frames, which a reader may take from a partial frame or a
# chunk.
agree() {
    local ours theirs first
    read -r ours theirs first < <("$decoded_audio" --compare "$1" "$2" "$channels" "$tolerance")
    ((ours > 0 && (first < 0 || first + slack >= (ours < theirs ? ours : theirs)) &&
        ours - theirs <= slack && theirs - ours <= slack))
}

# prefix SAMPLES REFERENCE: the samples are those of the reference up to where they end.
prefix() {
    local ours theirs first
    read -r ours theirs first < <("$decoded_audio" --compare "$1" "$2" "$channels" "$tolerance")
    ((first < 0 && ours <= theirs + slack))
}

frames_of() {
    echo $(($(stat -c %s "$1") / 2 / channels))
}

# reference FILE: into reference.raw, what the mature readers read, and into `readers` who read
# it; nothing where they read nothing, or disagree with no tie broken. A reader whose audio is much
# shorter than `least` frames read nothing.
reference() {
    local reader read=()
    for reader in ffmpeg libsndfile; do
        decode "$reader" "$1" "$reader.raw"
        (($(frames_of "$reader.raw") * 10 >= least * 9 && $(frames_of "$reader.raw") > 0)) &&
            read+=("$reader")
    done
    readers=${read[*]}
    # They may differ on the bytes of a chunk that they read as audio.
    local slack=$((slack + kMostChunkFrames))
    if ((${#read[@]} == 2)) && ! agree ffmpeg.raw libsndfile.raw; then
        decode sox "$1" sox.raw
        readers=none
        for reader in libsndfile ffmpeg; do
            agree sox.raw "$reader.raw" && readers="$reader, as SoX" && read=("$reader") && break
        done
        [[ $readers != none ]] || read=()
    fi
    if ((${#read[@]} > 0)); then
        cp "${read[0]}.raw" reference.raw
    else
        rm -f reference.raw
    fi
}

# judged NAME WHAT FILE EXPECT: whether zpdsp's reading of FILE (given by name, or as standard
# input where NAME is -), called WHAT, holds against truth.raw. EXPECT is `whole`, `cut` (damage
# or a shorter whole may be said), `cut-stated` (the header states more than the file holds, so
# damage must be said) or `tail` (bytes after the audio may be read as more of it, and damage
# said where they end inside a frame).
judged() {
    local name=$1 what=$2 file=$3 expect=$4 status=0 sentence command
    if [[ $name == - ]]; then
        "$decoded_audio" - ours.raw < <(cat "$file") >/dev/null 2>err || status=$?
    else
        "$decoded_audio" "$file" ours.raw >/dev/null 2>err || status=$?
    fi
    sentence=$(cat err)
    if ((status == 0)) && [[ -z $sentence ]]; then
        # What the others read may be other than what a header holds, where they read a chunk
        # after data of unknown length as audio: zpdsp may read as they do, whatever that chunk's
        # bytes give as samples.
        [[ -f others.raw ]] && slack=$((slack + kMostChunkFrames)) agree ours.raw others.raw &&
            return 0
        if [[ $expect == whole ]]; then
            agree ours.raw truth.raw && return 0
        elif [[ $expect == cut ]]; then
            prefix ours.raw truth.raw && return 0
        elif [[ $expect == tail ]]; then
            (($(frames_of ours.raw) + slack >= $(frames_of truth.raw))) &&
                slack=$((1 << 40)) prefix ours.raw truth.raw && return 0
        fi
        difference "$what: zpdsp reads $(frames_of ours.raw) frames where the others read" \
            "$(frames_of truth.raw) ($readers), or other audio"
        return 1
    fi
    if [[ $sentence =~ $damaged ]]; then
        [[ $expect != whole ]] && prefix ours.raw truth.raw && return 0
        [[ $expect == tail ]] && slack=$((1 << 40)) prefix ours.raw truth.raw && return 0
        difference "$what: zpdsp says \"${sentence#zpdsp: }\" where the others read" \
            "$(frames_of truth.raw) frames ($readers)"
        return 1
    fi
    if [[ $name == - && $sentence =~ $by_name ]]; then
        [[ $verdict_by_name == read ]] && return 0
        difference "$what: zpdsp advises the file by name, which it refuses too: $sentence"
        return 1
    fi
    if [[ ! $sentence =~ $with_command ]]; then
        difference "$what: zpdsp refuses with no command, where the others read" \
            "$(frames_of truth.raw) frames ($readers): $sentence"
        return 1
    fi
    if [[ $sentence == *"Cannot read "* && $(format_of "$file") =~ $read_formats ]]; then
        difference "$what: zpdsp says it doesn't read $(format_of "$file"): $sentence"
        return 1
    fi
    if ! advised "$sentence" "$file"; then
        difference "$what: zpdsp's advice fails: $command"
        return 1
    fi
    if [[ $expect == whole ]] && agree ours.raw truth.raw; then
        return 2
    fi
    [[ $expect != whole ]] && prefix ours.raw truth.raw && return 2
    difference "$what: zpdsp's advice, $command, gives $(frames_of ours.raw) frames where the" \
        "others read $(frames_of truth.raw) ($readers), or other audio"
    return 1
}

# advised SENTENCE FILE: runs the command that ends the sentence on the file, as printed, into
# `command`, and what zpdsp reads of what it gives into ours.raw; fails where the command does.
advised() {
    [[ $1 =~ $with_command ]] || return 1
    command=${BASH_REMATCH[1]}
    command=${command//OUT.wav/converted.wav}
    command=${command//IN/$2}
    rm -f converted.wav ours.raw
    bash -c "$command" </dev/null >/dev/null 2>&1 || return 1
    "$decoded_audio" converted.wav ours.raw >/dev/null 2>&1 || true
}

format_of() {
    ffprobe -v quiet -show_entries format=format_name:stream=codec_name -of csv=p=0 "$1" |
        sort -r | paste -sd, -
}

# check FILE EXPECT: FILE read by name and through a pipe, each as it should be; truth.raw holds
# what the file holds, and `channels`, `tolerance` and `slack` how to compare.
check() {
    local status=0
    verdict_by_name=refused
    judged "$1" "$1 by name" "$1" "$2" || status=$?
    ((status != 0)) || verdict_by_name="read"
    judged - "$1 through a pipe" "$1" "$2" || true
    checked=$((checked + 1))
}

# What the writers are given: tone.wav, 10 s of stereo at 44.1 kHz, in mono, and encoded, with a
# picture for a cover.
make_sources() {
    sox -R -n -r 44100 -c 2 -b 16 tone.wav synth 10 sine 200-3000 pinknoise vol 0.5
    sox -R tone.wav -c 1 tone-mono.wav
    sox -R tone.wav -t raw tone.raw
    lame --quiet tone.wav tone.mp3
    oggenc -Q tone.wav -o tone.ogg
    opusenc --quiet tone.wav tone.opus
    flac -s tone.wav -o tone.flac
    ffmpeg -v error -f lavfi -i color=size=16x16 -frames:v 1 cover.png </dev/null
}

# VLC refuses to run as root, and runs as nobody on what is given to it through pipes.
vlc() {
    local as=()
    ((EUID != 0)) || as=(setpriv --reuid=65534 --regid=65534 --clear-groups env HOME=/tmp)
    "${as[@]}" cvlc -q - --sout "#transcode{$1}:std{access=file,mux=$2,dst=-}" vlc://quit \
        2>/dev/null
}
export -f vlc

gst() {
    gst-launch-1.0 -q filesrc location=tone.wav ! wavparse ! audioconvert ! "$@"
}
export -f gst

# writer NAME EXTENSION LOSSY SECONDS PIPED TO_FILE TO_PIPE: the writer's file and its pipe's
# output, each checked, in a folder of its own; what differs goes to its `differences`.
writer() {
    local name=$1 extension=$2 lossy=$3 seconds=$4 piped=$5 to_file=$6 to_pipe=$7 file expect
    mkdir "$name"
    cd "$name"
    ln -s ../tone* ../cover.png .
    channels=2
    tolerance=0
    slack=441
    if [[ $lossy == lossy ]]; then
        tolerance=0.2
        slack=4800
    elif [[ $lossy == blocks ]]; then
        # Others read the last block whole, where a fact chunk may end the audio inside it.
        slack=2048
    fi
    # The frames of its seconds at the least rate, 8 kHz: a reader that gives much fewer reads
    # nothing.
    least=$((seconds * 8000))
    for file in "file-$name.$extension" "pipe-$name.$extension"; do
        expect=whole
        if [[ $file == file-* ]]; then
            [[ -n $to_file ]] || continue
            bash -c "${to_file//OUT/$file}" </dev/null >/dev/null 2>&1 || true
        else
            [[ -n $to_pipe ]] || continue
            expect=$piped
            bash -c "$to_pipe" </dev/null 2>/dev/null | cat >"$file" || true
        fi
        [[ -s $file ]] || { difference "$name made nothing in $file"; continue; }
        channels=$(ffprobe -v quiet -show_entries stream=channels -of csv=p=0 "$file" | sed -n 1p)
        [[ $channels =~ ^[0-9]+$ ]] || channels=2
        reference "$file"
        if [[ -f reference.raw ]]; then
            cp reference.raw truth.raw
            check "$file" "$expect"
        else
            lasts "$file"
        fi
    done
    echo "$checked" >checked
}

# The writers, each to a file and to a pipe. A row: a name, the extension of the format, whether
# the decoding is lossy (or of blocks), the seconds that it holds, what to expect of the pipe's
# output (as `judged` takes it: SoX from an MP3 states its estimate of the length, longer than the
# audio), the command to a file (OUT) and the command to a pipe. They read the sources; the rows
# run side by side.
check_writers() {
    make_sources
    local name extension lossy seconds piped to_file to_pipe
    while IFS='|' read -r name extension lossy seconds piped to_file to_pipe; do
        while (($(jobs -r | wc -l) >= $(nproc))); do
            wait -n || true
        done
        (
            writer "$name" "$extension" "$lossy" "$seconds" "$piped" "$to_file" "$to_pipe" \
                >"$name.differences"
        ) &
    done <<'ROWS'
gst-wavenc|wav|lossless|10|whole|gst wavenc ! filesink location=OUT|gst wavenc ! fdsink fd=1
gst-wavenc-s24|wav|lossless|10|whole|gst audio/x-raw,format=S24LE ! wavenc ! filesink location=OUT|gst audio/x-raw,format=S24LE ! wavenc ! fdsink fd=1
gst-wavenc-f32|wav|lossless|10|whole|gst audio/x-raw,format=F32LE ! wavenc ! filesink location=OUT|gst audio/x-raw,format=F32LE ! wavenc ! fdsink fd=1
gst-wavenc-mono-u8|wav|lossless|10|whole|gst audio/x-raw,format=U8,channels=1 ! wavenc ! filesink location=OUT|gst audio/x-raw,format=U8,channels=1 ! wavenc ! fdsink fd=1
gst-flacenc|flac|lossless|10|whole|gst flacenc ! filesink location=OUT|gst flacenc ! fdsink fd=1
gst-vorbisenc|ogg|lossy|10|whole|gst vorbisenc ! oggmux ! filesink location=OUT|gst vorbisenc ! oggmux ! fdsink fd=1
gst-opusenc|opus|lossy|10|whole|gst audioresample ! opusenc ! oggmux ! filesink location=OUT|gst audioresample ! opusenc ! oggmux ! fdsink fd=1
gst-flac-ogg|oga|lossless|10|whole|gst flacenc ! oggmux ! filesink location=OUT|gst flacenc ! oggmux ! fdsink fd=1
gst-lamemp3enc|mp3|lossy|10|whole|gst lamemp3enc ! filesink location=OUT|gst lamemp3enc ! fdsink fd=1
sndfile-pcm16|wav|lossless|10|whole|sndfile-convert -pcm16 tone.wav OUT|
sndfile-pcm24|wav|lossless|10|whole|sndfile-convert -pcm24 tone.wav OUT|
sndfile-float32|wav|lossless|10|whole|sndfile-convert -float32 tone.wav OUT|
sndfile-ima|wav|blocks|10|whole|sndfile-convert -ima-adpcm tone.wav OUT|
sndfile-ima-mono|wav|blocks|10|whole|sndfile-convert -ima-adpcm tone-mono.wav OUT|
sndfile-ms|wav|blocks|10|whole|sndfile-convert -ms-adpcm tone.wav OUT|
sndfile-gsm|wav|blocks|10|whole|sndfile-convert -gsm610 tone-mono.wav OUT|
sndfile-alaw|wav|lossless|10|whole|sndfile-convert -alaw tone.wav OUT|
sndfile-ulaw|wav|lossless|10|whole|sndfile-convert -ulaw tone.wav OUT|
sndfile-rifx|wav|lossless|10|whole|sndfile-convert -pcm16 -endian=big tone.wav OUT|
sndfile-rf64|wav|lossless|10|whole|sndfile-convert tone.wav OUT.rf64 && mv OUT.rf64 OUT|
sndfile-flac|flac|lossless|10|whole|sndfile-convert tone.wav OUT|
sndfile-vorbis|ogg|lossy|10|whole|sndfile-convert tone.wav OUT|
mpv|wav|lossless|10|whole|mpv --really-quiet --no-video tone.wav --o=OUT|mpv --really-quiet --no-video tone.wav --of=wav --o=-
mpv-flac|flac|lossless|10|whole|mpv --really-quiet --no-video tone.wav --o=OUT|mpv --really-quiet --no-video tone.wav --of=flac --o=-
mpv-mp3|mp3|lossy|10|whole|mpv --really-quiet --no-video tone.wav --o=OUT|mpv --really-quiet --no-video tone.wav --of=mp3 --o=-
vlc|wav|lossless|10|whole||cat tone.wav | vlc acodec=s16l wav
vlc-flac-ogg|oga|lossless|10|whole||cat tone.wav | vlc acodec=flac ogg
vlc-vorbis|ogg|lossy|10|whole||cat tone.wav | vlc acodec=vorb ogg
vlc-mp3|mp3|lossy|10|whole||cat tone.wav | vlc acodec=mpga,ab=192 raw
sox|wav|lossless|10|whole|sox -R tone.wav OUT|sox -R tone.wav -t wav -
sox-rifx|wav|lossless|10|whole|sox -R tone.wav -B OUT|sox -R tone.wav -B -t wav -
sox-ima|wav|blocks|10|whole|sox -R tone.wav -e ima-adpcm OUT|sox -R tone.wav -e ima-adpcm -t wav -
sox-from-mp3|wav|lossy|10|cut-stated|sox tone.mp3 OUT|sox tone.mp3 -t wav -
ffmpeg|wav|lossless|10|whole|ffmpeg -v error -i tone.wav OUT|ffmpeg -v error -i tone.wav -f wav -
ffmpeg-rf64|wav|lossless|10|whole|ffmpeg -v error -i tone.wav -rf64 always OUT|ffmpeg -v error -i tone.wav -rf64 always -f wav -
ffmpeg-s24-extensible|wav|lossless|10|whole|ffmpeg -v error -i tone.wav -c:a pcm_s24le -ac 2 -channel_layout stereo -write_bext 1 OUT|ffmpeg -v error -i tone.wav -c:a pcm_s24le -write_bext 1 -f wav -
ffmpeg-ps-mp2|mpg|lossy|10|whole|ffmpeg -v error -i tone.wav -c:a mp2 -b:a 192k -f mpeg OUT|ffmpeg -v error -i tone.wav -c:a mp2 -b:a 192k -f mpeg -
ffmpeg-ps-mp2-default|mpg|lossy|10|whole|ffmpeg -v error -i tone.wav -c:a mp2 -f mpeg OUT|ffmpeg -v error -i tone.wav -c:a mp2 -f mpeg -
ffmpeg-mp3-cover|mp3|lossy|10|whole|ffmpeg -v error -i tone.wav -i cover.png -map 0 -map 1 -c:v png -disposition:v attached_pic OUT|ffmpeg -v error -i tone.wav -i cover.png -map 0 -map 1 -c:v png -disposition:v attached_pic -f mp3 -
ffmpeg-flac-ogg|oga|lossless|10|whole|ffmpeg -v error -i tone.wav -c:a flac OUT|ffmpeg -v error -i tone.wav -c:a flac -f ogg -
lame-decode|wav|lossy|10|whole|lame --quiet --decode tone.mp3 OUT|lame --quiet --decode tone.mp3 -
mpg123|wav|lossy|10|whole|mpg123 -q -w OUT tone.mp3|mpg123 -q -w - tone.mp3
opusdec|wav|lossy|10|whole|opusdec --quiet tone.opus OUT|opusdec --quiet --force-wav tone.opus -
oggdec|wav|lossy|10|whole|oggdec -Q -o OUT tone.ogg|oggdec -Q -o - tone.ogg
flac-decode|wav|lossless|10|whole|flac -s -d -o OUT tone.flac|flac -s -d -c tone.flac
arecord|wav|lossless|2|whole|arecord -q -D null -f S16_LE -c 2 -r 44100 -d 2 OUT|arecord -q -D null -f S16_LE -c 2 -r 44100 -d 2 -t wav -
ROWS
    wait
    report
}

# What the side-by-side checks found, and whether they found nothing: a check that stopped before
# its end is a difference too.
report() {
    local folder
    for folder in */; do
        [[ -f $folder/checked ]] ||
            echo "${folder%/}: the check stopped before its end" >>stopped.differences
    done
    cat ./*.differences
    echo "$(awk '{ n += $1 } END { print n }' ./*/checked) files read," \
        "$(cat ./*.differences | wc -l) differences"
    ! grep -q . ./*.differences
}

# lasts FILE: where no other reader reads it, what zpdsp reads or advises lasts about as long as the
# writer was given.
lasts() {
    local way status command
    for way in name pipe; do
        status=0
        if [[ $way == name ]]; then
            "$decoded_audio" "$1" ours.raw >/dev/null 2>err || status=$?
        else
            "$decoded_audio" - ours.raw < <(cat "$1") >/dev/null 2>err || status=$?
        fi
        if ((status == 0)) && (($(frames_of ours.raw) * 10 >= least * 9)); then
            continue
        fi
        if [[ $(cat err) =~ $with_command ]]; then
            advised "$(cat err)" "$1" || touch ours.raw
            (($(frames_of ours.raw) * 10 >= least * 9)) && continue
            difference "$1 by $way: none of the others reads it, and zpdsp's advice, $command," \
                "gives $(frames_of ours.raw) frames of the writer's $least or more"
        else
            difference "$1 by $way: none of the others reads it, and zpdsp gives" \
                "$(frames_of ours.raw) frames of the writer's $least or more: $(cat err)"
        fi
    done
    checked=$((checked + 1))
}

# The audio behind the random headers, a second of each encoding: what SoX reads of it is what it
# holds.
make_bases() {
    while read -r name options; do
        # shellcheck disable=SC2086
        sox -R -n $options "base-$name.wav" synth 1 sine 300-2000 pinknoise vol 0.5
        sox -R "base-$name.wav" -t s16 "base-$name.raw"
    done <<'EOF'
s16 -r 44100 -c 2 -b 16
u8 -r 8000 -c 1 -b 8
s24 -r 48000 -c 2 -b 24
s32 -r 22050 -c 1 -b 32
f32 -r 44100 -c 2 -e floating-point -b 32
ima -r 44100 -c 2 -e ima-adpcm
ms -r 22050 -c 1 -e ms-adpcm
gsm -r 8000 -c 1 -e gsm-full-rate
alaw -r 16000 -c 2 -e a-law
EOF
}

# Writes header-N.wav for each N from the seed, and a line of `headers` for each: its name, its
# base, what to expect (as `judged` takes it), what was done to it, and the frames of the base
# that it holds, all of them where that is blank. The header gives the base's audio a data size
# that is its own, 0, or one near 2^31 or 2^32 or in between; chunks of any id and size before and
# after the data, and zeros or a tag after it; a fact chunk whose count is its own, or above or
# below the data's; an extensible format of any valid bits; RIFX; and a cut anywhere in the data.
make_headers() {
    COUNT=$1 SEED=$2 perl -e '
        use strict; use warnings;
        sub slurp { open(my $in, "<", shift) or die; local $/; my $bytes = <$in>; $bytes }
        sub chunks { my ($bytes) = @_; my %chunks; my $at = 12;
            while ($at + 8 <= length $bytes) {
                my ($id, $size) = unpack("a4V", substr($bytes, $at, 8));
                $chunks{$id} = substr($bytes, $at + 8, $size); $at += 8 + $size + $size % 2 }
            \%chunks }
        my @bases = qw(s16 u8 s24 s32 f32 ima ms gsm alaw);
        my %base = map { $_ => chunks(slurp("base-$_.wav")) } @bases;
        my @ids = ("LIST", "JUNK", "bext", "id3 ", "cue ", "PAD ", "smpl", "\0\0\0\0",
            "\xff\xfe\x01x");
        sub chunk { my ($id, $size) = @_;
            my $body = join "", map { chr int rand 256 } 1 .. $size;
            $id . pack("V", $size) . $body . ($size % 2 ? "\0" : "") }
        sub any_chunk { my $id = rand() < 0.7 ? $ids[rand @ids] :
                join "", map { chr(0x20 + int rand 95) } 1 .. 4;
            my @sizes = (0, 1, 2, 3, 4, 7, 8, 15, 16, 17, 255, 256, 1023, 4096, 5001);
            chunk($id, rand() < 0.5 ? $sizes[rand @sizes] : int rand 3000) }
        open(my $list, ">", "headers") or die;
        for my $n (1 .. $ENV{COUNT}) {
            srand($ENV{SEED} * 100003 + $n);
            my $name = $bases[rand @bases];
            my %c = %{$base{$name}};
            my ($fmt, $data) = ($c{"fmt "}, $c{data});
            my ($tag, $channels, $rate, $bytes_per_second, $align, $bits) = unpack("vvVVvv", $fmt);
            my $pcm = $tag == 1 || $tag == 3;
            my $expect = "whole";
            my @features;
            my $frames = "";
            # The samples in their containers, and the bits of them that are valid.
            if ($tag == 1 && $bits >= 16 && rand() < 0.3) {
                my $valid = $bits - 1 - int rand 7;
                push @features, "extensible-$valid";
                $fmt = pack("vvVVvvvvVa16", 0xfffe, $channels, $rate, $bytes_per_second, $align,
                    rand() < 0.8 ? $bits : $valid, 22, rand() < 0.8 ? $valid : $bits,
                    $channels == 1 ? 0x4 : 0x3, "\x01\0\0\0\0\0\x10\0\x80\0\0\xaa\0\x38\x9b\x71");
            } elsif ($tag == 1 && $bits >= 16 && rand() < 0.2) {
                substr($fmt, 14, 2) = pack("v", $bits - 4);
                push @features, "bits-" . ($bits - 4);
            }
            # SoX counts the pad byte after the blocks of GSM in the size of the data.
            $data = substr($data, 0, length($data) - length($data) % $align);
            my $fact = $c{fact};
            my $fact_count = defined $fact ? unpack("V", $fact) : undef;
            my $block_frames = $pcm || $tag == 6 ? 1 : unpack("v", substr($fmt, 18, 2));
            if (defined $fact && rand() < 0.4) {
                # Above the data, or more than a block below it: either way not its length.
                if (rand() < 0.5) {
                    # Which claims more audio than there is.
                    $fact_count += 1 + int rand 100000;
                    $expect = "cut";
                    push @features, "fact-above";
                } else {
                    $fact_count = int rand($fact_count - 2 * $block_frames);
                    push @features, "fact-below";
                }
            } elsif (!defined $fact && rand() < 0.2) {
                $fact_count = int rand 2**32;
                push @features, "fact";
            }
            my $head = "";
            $head .= any_chunk() for 1 .. int rand 3;
            push @features, "chunks-before" if length $head;
            $head .= "fmt " . pack("V", length $fmt) . $fmt . (length($fmt) % 2 ? "\0" : "");
            $head .= "fact" . pack("VV", 4, $fact_count) if defined $fact_count;
            $head .= any_chunk() for 1 .. int rand 2;
            # The size of the data: its own, 0, near 2^31 or 2^32, or more than is there.
            my $size = length $data;
            my $class = rand;
            my $placeholder = 0;
            if ($class < 0.35) {
            } elsif ($class < 0.45) { $size = 0; $placeholder = 1;
            } elsif ($class < 0.6) { $size = 2**31 - int rand 0x10001; $placeholder = 1;
            } elsif ($class < 0.7) { $size = 2**31 + int rand 0x2000; $placeholder = 1;
            } elsif ($class < 0.85) { $size = 2**32 - 1 - int rand 0x10000; $placeholder = 1;
            } else {
                # Beyond what the file holds, and far from where writers leave a placeholder:
                # GStreamer leaves the furthest, 2^31 - 2^16.
                $size = length($data) + 1 + int rand(2**32 - 0x200000 - length $data);
                $size += 0x100000 if $size > 2**31 - 0x100000;
                $expect = "cut-stated" }
            push @features, sprintf("size-%x", $size);
            my $tail = "";
            if ($size == length $data || $placeholder) {
                $tail .= "\0" if length($data) % 2 && rand() < 0.8;
                my $after = rand;
                if ($after < 0.4) { $tail .= any_chunk() for 1 .. 1 + int rand 2;
                    push @features, "chunks-after";
                } elsif ($after < 0.55) { $tail .= "\0" x int rand 200000;
                    push @features, "zeros-after";
                } elsif ($after < 0.65) { $tail .= sprintf("TAG%-125s", "Song");
                    push @features, "tag-after" }
                # Zeros or a tag after data of unknown length are more of it, and end inside a
                # frame, as a truncated file does, unless they fill whole ones.
                $expect = "tail" if $placeholder && $after >= 0.4 && $after < 0.65;
            }
            # A cut somewhere in the data, which then holds fewer frames.
            if (rand() < 0.15) {
                my $kept = int rand length $data;
                $expect = $placeholder || $expect eq "cut" ? "cut" : "cut-stated";
                push @features, "cut";
                $data = substr($data, 0, $kept);
                $frames = int($kept / $align) * $block_frames;
                $tail = "";
            }
            my $riff = 4 + length($head) + 8 + $size;
            $riff = (0, $riff % 2**32, 2**32 - 1)[rand 3] if rand() < 0.3;
            my $file = "RIFF" . pack("V", $riff % 2**32) . "WAVE" . $head . "data" .
                pack("V", $size) . $data . $tail;
            if ($fmt eq $c{"fmt "} && $tag == 1 && $bits > 8 && $bits % 8 == 0 && rand() < 0.15) {
                # RIFX: each field and sample the other way round.
                push @features, "rifx";
                my $width = $bits / 8;
                my $swapped = join "", map { scalar reverse $_ } unpack("(a$width)*", $data);
                my $plain = pack("nnNNnn", unpack("vvVVvv", $c{"fmt "}));
                $file = "RIFX" . pack("N", (20 + length($plain) + $size) % 2**32) . "WAVEfmt " .
                    pack("N", length $plain) . $plain . "data" . pack("N", $size) . $swapped;
            }
            open(my $out, ">", "header-$n.wav") or die;
            print $out $file;
            print $list "header-$n.wav $name $expect ", join(",", @features), " $frames\n";
        }'
}

# header FILE BASE EXPECT FEATURES [FRAMES]: the file checked against what it holds, in a folder of
# its own; what differs goes to its `differences`.
header() {
    local file=$1 base=$2 expect=$3 frames=${5:-}
    mkdir "$file.d"
    cd "$file.d"
    ln -s "../$file" "../base-$base.wav" .
    channels=$(sox --info -c "base-$base.wav")
    tolerance=0
    # SoX reads the last block of ADPCM and GSM whole, where the fact chunk ends the audio.
    [[ $base == @(ima|ms|gsm) ]] && slack=2048 || slack=0
    least=0
    reference "$file"
    [[ ! -f reference.raw ]] || mv reference.raw others.raw
    if [[ -n $frames ]]; then
        head -c $((frames * 2 * channels)) "../base-$base.raw" >truth.raw
    else
        cp "../base-$base.raw" truth.raw
    fi
    readers="what the header's audio holds"
    check "$file" "$expect"
    echo "$checked" >checked
}

check_headers() {
    make_bases
    local count=60
    [[ -z ${ZPDSP_LONG:-} ]] || count=3000
    make_headers "${ZPDSP_RANDOM_HEADERS:-$count}" "${ZPDSP_RANDOM_SEED:-1}"
    local file base expect features frames
    while read -r file base expect features frames; do
        while (($(jobs -r | wc -l) >= $(nproc))); do
            wait -n || true
        done
        (
            header "$file" "$base" "$expect" "$features" "$frames" >"$file.differences"
        ) &
    done <headers
    wait
    report
}

# large NAME PLACEHOLDER TAIL: the saved pipe, with a LIST chunk after the audio where TAIL says,
# checked in a folder of its own.
large() {
    local name=$1 placeholder=$2 tail=$3 frames way ways=(name) status read
    mkdir "$name.d"
    cd "$name.d"
    PLACEHOLDER=$placeholder perl -e 'print pack("a4Va4a4VvvVVvva4V", "RIFF",
        $ENV{PLACEHOLDER} + 36, "WAVE", "fmt ", 16, 1, 2, 44100, 4 * 44100, 4, 16, "data",
        $ENV{PLACEHOLDER})' >"$name"
    truncate -s $((44 + placeholder)) "$name"
    printf 'abcd' >>"$name"
    truncate -s $((44 + placeholder + (1 << 20))) "$name"
    frames=$(((placeholder + (1 << 20)) / 4))
    [[ $tail == none ]] || printf 'LIST\4\0\0\0INFO' >>"$name"
    [[ -z ${ZPDSP_LONG:-} ]] || ways+=(pipe)
    for way in "${ways[@]}"; do
        status=0
        if [[ $way == name ]]; then
            read=$("$decoded_audio" "$name" /dev/null 2>err | tail -n 1) || status=$?
        else
            read=$("$decoded_audio" - /dev/null < <(cat "$name") 2>err | tail -n 1) || status=$?
        fi
        ((status == 0 && read == frames)) && [[ ! -s err ]] ||
            difference "$name by $way: zpdsp reads $read of its $frames frames: $(cat err)"
    done
    echo 1 >checked
}

# Saved pipes longer than 2 GiB, sparse so that they take no room on the disk, whose audio goes on
# past the placeholder that their writer left: SoX's, where the bytes at the placeholder's end are
# printable, and GStreamer's, with a LIST chunk at the end. FFmpeg and libsndfile stop at the
# placeholder, where SoX reads on; each file holds all its audio to the end or to the chunk, and
# zpdsp must read that by name as through a pipe (in a long run). Only the frames are compared.
check_large() {
    local name placeholder tail
    while read -r name placeholder tail; do
        (large "$name" "$placeholder" "$tail" >"$name.differences") &
        # The rest, whose class the writers' rows show in small, in a long run.
        [[ -n ${ZPDSP_LONG:-} ]] || break
    done <<'EOF'
sox-placeholder.wav 2147479552 none
gstreamer-placeholder.wav 2147418112 list
EOF
    wait
    report
}

checked=0
"check_$part"
