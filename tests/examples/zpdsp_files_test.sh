#!/usr/bin/env bash
# usage: zpdsp_files_test.sh ZPDSP DECODER_ALLOCATIONS
# Makes its audio with SoX, LAME and opusenc: files whole, cut and damaged, for every format zpdsp
# reads.
set -euo pipefail
zpdsp=$1
decoder_allocations=$2
source "$(dirname "$0")/zpdsp_common.sh"
cd "$(mktemp -d)"
trap 'rm -r "$PWD"' EXIT

# cut FILE PART WHOLE: keeps that part of the bytes, as an interrupted copy would.
cut() {
    head -c $(($(stat -c %s "$1") * $2 / $3)) "$1" >"cut-$1"
}

command -v sox >/dev/null && command -v lame >/dev/null && command -v opusenc >/dev/null ||
    fail "SoX, LAME and opusenc are needed"

algorithms=()
while read -r name rest; do
    [[ $rest == *none ]] || algorithms+=("$name")
done < <("$zpdsp" --list | tail -n +2)

# Thirty seconds of stereo sound, in every format, whole and damaged.
sox -R -n -r 44100 -b 16 song.wav synth 30 sine 200-3000 pinknoise tremolo 3 60 vol 0.5
sox -R song.wav song.flac
sox -R song.wav song.ogg
lame --quiet -b 128 song.wav song.mp3
lame --quiet -V 2 --add-id3v2 --tt Song song.wav tagged.mp3
perl -0777 -pe 'for (my $i = 200000; $i < length; $i += 5000) { vec($_, $i, 8) ^= 0xff }' \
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
refuses 'Cannot read standard input as WAV, Ogg Vorbis, Ogg Opus or MP3 audio; convert it with: sox' \
    QUOR-R - < <(echo text)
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

# reserial FILE SERIAL: the Ogg stream under another serial number, with each page's checksum
# made again (CRC-32 of polynomial 0x04c11db7, most significant bit first, from 0).
reserial() {
    SERIAL=$2 perl -0777 -ne 'my $serial = pack("V", $ENV{SERIAL});
        my @table = map { my $r = $_ << 24; $r = ($r << 1) ^ ($r & 1 << 31 ? 0x04c11db7 : 0)
            for 1 .. 8; $r & 0xffffffff } 0 .. 255;
        while (length) {
            my $segments = ord substr($_, 26, 1);
            my $size = 27 + $segments + unpack("%32C*", substr($_, 27, $segments));
            my $page = substr($_, 0, $size, "");
            substr($page, 14, 4) = $serial;
            substr($page, 22, 4) = "\0" x 4;
            my $crc = 0;
            $crc = (($crc << 8) & 0xffffffff) ^ $table[($crc >> 24) ^ $_] for unpack "C*", $page;
            substr($page, 22, 4) = pack("V", $crc);
            print $page;
        }' "$1"
}

# A table of files, whole, cut and damaged, in every format that zpdsp reads, each given by name
# and through a pipe. The sentence follows the file's name, or "standard input"; a whole file
# gives the same result both ways.
sox -R -n -r 22050 -c 1 -b 16 mono.wav synth 10 sine 300-2000 pinknoise vol 0.5
sox -R mono.wav mono.ogg
reserial song.ogg 7 >second.ogg
cat song.ogg second.ogg >chained.ogg
reserial mono.ogg 8 >second-mono.ogg
cat song.ogg second-mono.ogg >rechained.ogg
cat song.ogg song.ogg >same-serial.ogg
# A cut at the start of a middle page leaves whole pages, and no end-of-stream flag.
page_cut() {
    perl -0777 -ne 'my @pages; push @pages, $-[0] while /OggS/g;
        print substr($_, 0, $pages[@pages / 2])' "$1"
}
page_cut song.ogg >page-cut.ogg
# Whole pages all, but one of them is missing.
perl -0777 -ne 'my @pages; push @pages, $-[0] while /OggS/g; my $lost = $pages[@pages / 2];
    print substr($_, 0, $lost), substr($_, $pages[@pages / 2 + 1])' song.ogg >page-lost.ogg
perl -0777 -pe 'vec($_, length() / 2, 8) ^= 0xff' song.flac >flipped.flac
id3() {
    printf 'ID3\3\0\0\0\0\1\0%0128d' 0 | tr 0 '\0' && cat "$1"
}
id3 song.wav >id3.wav
id3 song.flac >id3.flac
# Streaming writers leave the data size at 0.
perl -0777 -pe 'substr($_, 40, 4) = "\0" x 4' song.wav >size-zero.wav
head -c $(($(stat -c %s song.wav) - 1)) song.wav >short.wav
# A file that ends inside its RIFF header.
head -c 6 song.wav >riff-only.wav
# After the last frame, bytes that hold none end an MP3, with a frame count or without.
{ cat untagged.mp3 && head -c 4096 /dev/zero; } >zeros.mp3
{ cat song.mp3 && head -c 4096 /dev/zero; } >counted-zeros.mp3
# An Info frame (after 4 bytes of header and 32 of side information) that counts 0 frames.
perl -0777 -pe 'substr($_, 44, 4) = "\0" x 4' song.mp3 >count-zero.mp3
# Compressed WAV declares its frames in a "fact" chunk.
sox -R song.wav -e ima-adpcm ima.wav
sox -R song.wav -e ms-adpcm ms.wav
sox -R song.wav -r 8000 -c 1 -e gsm-full-rate gsm.wav
sox -R song.wav -e a-law alaw.wav
sox -R song.wav -e u-law ulaw.wav
for file in ima.wav ms.wav gsm.wav alaw.wav ulaw.wav; do
    cut "$file" 1 3
done
# Where the data size is unsaid, only the "fact" chunk tells of a cut.
perl -0777 -pe 'substr($_, 56, 4) = "\0" x 4' ima.wav >size-zero-ima.wav
cut size-zero-ima.wav 1 3
# A cut IMA WAV whose fact chunk counts no frames: the data size tells of the cut.
perl -0777 -pe 'substr($_, 40, 4) eq "fact" or die "no fact chunk at 40";
    substr($_, 48, 4) = "\0" x 4' ima.wav >fact-zero-ima.wav
cut fact-zero-ima.wav 1 3
# Any stated size is the data's, however large. Only writers to a pipe leave a placeholder:
# arecord 2 GiB, FFmpeg 4 GiB less one (as unknown-length.wav), and SoX 0x7ffff000 cut down to
# whole blocks, from which it counts the frames of a fact chunk.
stated() {
    SIZE=$2 perl -0777 -pe '/data/g or die "no data chunk";
        substr($_, pos, 4) = pack("V", $ENV{SIZE})' "$1"
}
stated song.wav $((0x80000000)) >arecord.wav
stated song.wav $((0x90000000)) >large-cut.wav
while read -r name options; do
    # shellcheck disable=SC2086
    sox -R -n -r 8000 -c 1 $options "$name" synth 8.08 sine 300-2000
    # shellcheck disable=SC2086
    sox -R -n -r 8000 -c 1 $options -t wav - synth 8.08 sine 300-2000 2>/dev/null |
        cat >"piped-$name"
    ! cmp -s "$name" "piped-$name" || fail "SoX gave piped-$name the size of the data"
done <<'EOF'
sox-24.wav -b 24
sox-ulaw.wav -e u-law
sox-ima.wav -e ima-adpcm
sox-gsm.wav -e gsm-full-rate
EOF
# More frames than libsndfile counts at once, in a file that ends before its stated size.
stated sox-ima.wav $((0x50000000)) >large-cut-ima.wav
# Chunks of odd size are followed by a pad byte; the data that follows is read as in song.wav.
perl -0777 -pe 'substr($_, 36, 4) eq "data" or die "no data chunk at 36";
    substr($_, 36, 0) = "note" . pack("V", 5) . "odd!!\0"' song.wav >odd-chunk.wav
{ cat song.wav && printf 'id3 \0\0\1\0' && head -c 65536 /dev/zero; } >chunk-after.wav
# MPEG audio in a WAV is not read.
perl -0777 -pe 'substr($_, 20, 2) = "\x55\0"' ima.wav >mpeg.wav
# Opus decodes at 48 kHz, whatever was encoded.
opusenc --quiet song.wav song.opus
opusenc --quiet --serial 7 song.wav second.opus
opusenc --quiet --serial 8 mono.wav mono.opus
cat song.opus second.opus >chained.opus
cat song.opus mono.opus >rechained.opus
cut song.opus 1 2
page_cut song.opus >page-cut.opus
perl -0777 -pe 'for (my $i = 100000; $i < length; $i += 5000) { vec($_, $i, 8) ^= 0xff }' \
    song.opus >flipped.opus
for format in aiff au w64 voc; do
    sox -R song.wav "song.$format"
done

refused='Cannot read NAME as WAV, .*Ogg Opus or MP3 audio; convert it with: sox IN -b 16 OUT\.wav$'
while read -r file sentence; do
    if [[ $file == *.flac ]]; then
        refuses '^zpdsp: Cannot read FLAC through a pipe; give the file by its name instead\.$' \
            NanoQUOR-Q - < <(cat "$file")
    elif [[ $sentence == whole ]]; then
        "$zpdsp" NanoQUOR-Q "$file" >named || fail "zpdsp NanoQUOR-Q $file failed"
        cat "$file" | "$zpdsp" NanoQUOR-Q - 2>err | cmp -s - named && [[ ! -s err ]] ||
            fail "piped $file differs: $(cat err)"
    else
        refuses "^zpdsp: ${sentence//NAME/standard input}" NanoQUOR-Q - < <(cat "$file")
    fi
    if [[ $sentence == whole ]]; then
        prints . NanoQUOR-Q "$file"
    else
        refuses "^zpdsp: ${sentence//NAME/$file}" NanoQUOR-Q "$file"
    fi
done <<EOF
song.wav whole
id3.wav whole
size-zero.wav whole
mono.wav whole
cut-song.wav NAME is damaged: read 10\.0 s of 30\.0 s\.$
short.wav NAME is damaged: read 29\.99998 s of 30\.00000 s\.$
ima.wav whole
ms.wav whole
gsm.wav whole
alaw.wav whole
ulaw.wav whole
size-zero-ima.wav whole
cut-ima.wav NAME is damaged: read 10\.0 s of 30\.0 s\.$
cut-ms.wav NAME is damaged: read 10\.0 s of 30\.0 s\.$
cut-gsm.wav NAME is damaged: read 10\.0 s of 30\.0 s\.$
cut-alaw.wav NAME is damaged: read 10\.0 s of 30\.0 s\.$
cut-ulaw.wav NAME is damaged: read 10\.0 s of 30\.0 s\.$
cut-size-zero-ima.wav NAME is damaged: read 10\.0 s of 30\.0 s\.$
cut-fact-zero-ima.wav NAME is damaged: read 10\.0 s of 30\.0 s\.$
arecord.wav whole
large-cut.wav NAME is damaged: read 30\.0 s of 13695\.7 s\.$
large-cut-ima.wav NAME is damaged: read 8\.1 s\.$
odd-chunk.wav whole
chunk-after.wav whole
piped-sox-24.wav whole
piped-sox-ulaw.wav whole
piped-sox-ima.wav whole
piped-sox-gsm.wav whole
mpeg.wav $refused
riff-only.wav $refused
song.flac whole
id3.flac whole
unsaid.flac whole
cut-song.flac NAME is damaged: read 1[45]\.[0-9] s of 30\.0 s\.$
cut-unsaid.flac NAME is damaged: read 1[45]\.[0-9] s\.$
flipped.flac NAME is damaged: read [0-9]*\.[0-9] s of 30\.0 s\.$
song.ogg whole
mono.ogg whole
chained.ogg whole
cut-song.ogg NAME is damaged: read 1[45]\.[0-9] s\.$
page-cut.ogg NAME is damaged: read 1[45]\.[0-9] s\.$
page-lost.ogg NAME is damaged: read [0-9]*\.[0-9] s\.$
flipped.ogg NAME is damaged: read [0-9]*\.[0-9] s\.$
same-serial.ogg NAME is damaged: read [0-9]*\.[0-9] s\.$
rechained.ogg NAME goes on at another rate or with other channels after 30\.0 s, and zpdsp analyses a stream of one kind only\.$
song.opus whole
mono.opus whole
chained.opus whole
cut-song.opus NAME is damaged: read 1[45]\.[0-9] s\.$
page-cut.opus NAME is damaged: read 1[45]\.[0-9] s\.$
flipped.opus NAME is damaged: read [0-9]*\.[0-9] s\.$
rechained.opus NAME goes on at another rate or with other channels after 30\.0 s, and zpdsp analyses a stream of one kind only\.$
song.mp3 whole
tagged.mp3 whole
untagged.mp3 whole
zeros.mp3 whole
counted-zeros.mp3 whole
count-zero.mp3 whole
ape.mp3 whole
vbri.mp3 whole
cut-song.mp3 NAME is damaged: read 1[45]\.[0-9] s of 30\.0 s\.$
cut-tagged.mp3 NAME is damaged: read 1[45]\.[0-9] s of 30\.0 s\.$
cut-vbri.mp3 NAME is damaged: read 1[45]\.[0-9] s of 30\.0 s\.$
lost.mp3 NAME is damaged: read [0-9]*\.[0-9] s\.$
song.aiff $refused
song.au $refused
song.w64 $refused
song.voc $refused
EOF

# Standard input is read from the bytes that have come, however few: the first writes of a pipe
# may hold 1 byte each.
trickle() {
    head -c 1 "$1" && sleep 0.2 && head -c 2 "$1" | tail -c 1 && sleep 0.2 && tail -c +3 "$1"
}
trickle song.mp3 | "$zpdsp" NanoQUOR-Q - >piped
"$zpdsp" NanoQUOR-Q song.mp3 | cmp - piped || fail "an MP3 that comes 1 byte first differs"
refuses '^zpdsp: Cannot read FLAC through a pipe' NanoQUOR-Q - < <(trickle song.flac)

# A socket, as inetd and systemd give one, is read as a pipe is.
perl -MSocket -e 'socketpair(my $ours, my $theirs, AF_UNIX, SOCK_STREAM, 0) or die "socketpair: $!";
    if (!fork) { close $theirs; open(my $file, "<", shift) or die; local $/; print {$ours} <$file>;
        exit }
    close $ours; open(STDIN, "<&", $theirs) or die; exec @ARGV[1 .. $#ARGV]' \
    song.mp3 "$zpdsp" NanoQUOR-Q - >socket
cmp socket piped || fail "an MP3 on a socket differs"

# Every link of a chain is read, and all the audio of a WAV that gives its size as 0.
for file in chained.ogg chained.opus; do
    [[ $(duration $file) == '<DURATION UNITS="ms">60000<' ]] || fail "$file lasts $(duration $file)"
done
[[ $(duration size-zero.wav) == "$(duration song.wav)" ]] ||
    fail "size-zero.wav lasts $(duration size-zero.wav)"

# A WAV's data is read as such, whatever chunks come before or after it and however it is
# written: in 8 bits its samples are those widened to 16, and SoX's through a pipe those of its
# file.
sox -R song.wav -b 8 eight.wav
sox eight.wav -b 16 widened.wav
same() {
    "$zpdsp" "$1" "$2" | timeless >first
    "$zpdsp" "$1" "$3" | timeless | cmp - first || fail "zpdsp $1 $2 differs from $3"
}
for name in NanoQUOR-Q TVR5 FEXModule; do
    for file in odd-chunk.wav chunk-after.wav; do
        same "$name" "$file" song.wav
    done
    same "$name" eight.wav widened.wav
done
for file in sox-24.wav sox-ulaw.wav sox-ima.wav sox-gsm.wav; do
    same NanoQUOR-Q "piped-$file" "$file"
done

# The last block of ADPCM and GSM is padded, and the fact chunk says where the audio ends.
sox -R song.wav short-song.wav trim 0 20.3
for options in "-e ima-adpcm" "-e ms-adpcm" "-r 8000 -c 1 -e gsm-full-rate"; do
    # shellcheck disable=SC2086
    sox -R short-song.wav $options padded.wav
    lasts=$("$zpdsp" QUOR-R padded.wav | grep -o '<DURATION UNITS="ms">[0-9]*<')
    [[ $lasts == '<DURATION UNITS="ms">20300<' ]] || fail "padded.wav ($options) lasts $lasts"
done

# At 384 kHz a frame lasts 2.6 µs, and the figures have the decimals to tell it.
sox -R -n -r 384000 -c 1 -b 16 fast.wav synth 1 sine 1000
head -c $(($(stat -c %s fast.wav) - 2)) fast.wav >short-fast.wav
refuses '^zpdsp: short-fast.wav is damaged: read 0\.999997 s of 1\.000000 s\.$' \
    Tessimo-Q short-fast.wav
refuses '^zpdsp: standard input is damaged: read 0\.999997 s of 1\.000000 s\.$' \
    Tessimo-Q - < <(cat short-fast.wav)

# A decoder's library gets its own error where a callback of ours runs out of memory, and the
# failure is thrown again once the library has returned.
"$decoder_allocations" song.wav ima.wav piped-sox-ima.wav song.flac song.ogg song.opus song.mp3 ||
    fail "a failed allocation was not reported as such"
