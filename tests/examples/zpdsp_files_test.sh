#!/usr/bin/env bash
# usage: zpdsp_files_test.sh ZPDSP DECODER_ALLOCATIONS AUDIO PART
# Makes its audio with SoX, LAME, opusenc, flac and the other tools that write it, once, into the
# folder AUDIO (PART make): files whole, cut and damaged, for every format zpdsp reads. Each other
# PART checks some of them, in a folder of its own, so that the parts run side by side.
set -euo pipefail
zpdsp=$1
decoder_allocations=$2
audio=$3
part=$4
source "$(dirname "$0")/zpdsp_common.sh"

# cut FILE PART WHOLE: keeps that part of the bytes, as an interrupted copy would.
cut() {
    head -c $(($(stat -L -c %s "$1") * $2 / $3)) "$1" >"cut-$1"
}


# What the perl programs below that write Ogg pages share: `page_crc`, the CRC-32 that a page
# holds (polynomial 0x04c11db7, most significant bit first, from 0) of its bytes with that field at
# 0; `ogg_page`, a page of one packet of less than 255 bytes; `ogg_pages`, the pages of a file.
# shellcheck disable=SC2016
ogg_perl='my @table = map { my $r = $_ << 24; $r = ($r << 1) ^ ($r & 1 << 31 ? 0x04c11db7 : 0)
        for 1 .. 8; $r & 0xffffffff } 0 .. 255;
    sub page_crc { my $crc = 0;
        $crc = (($crc << 8) & 0xffffffff) ^ $table[($crc >> 24) ^ $_] for unpack "C*", shift;
        $crc }
    sub ogg_page { my ($flags, $serial, $sequence, $packet) = @_;
        my $page = pack("a4CCQ<VVVC", "OggS", 0, $flags, 0, $serial, $sequence, 0, 1) .
            chr(length $packet) . $packet;
        substr($page, 22, 4) = pack("V", page_crc($page));
        $page }
    sub ogg_pages { my ($bytes) = @_; my @pages;
        while (length $bytes) { my $segments = ord substr($bytes, 26, 1);
            my $size = 27 + $segments + unpack("%32C*", substr($bytes, 27, $segments));
            push @pages, substr($bytes, 0, $size, "") }
        @pages }'

# reserial FILE SERIAL: the Ogg stream under another serial number, with each page's checksum
# made again.
reserial() {
    SERIAL=$2 perl -0777 -ne "$ogg_perl"'
        for my $page (ogg_pages($_)) {
            substr($page, 14, 4) = pack("V", $ENV{SERIAL});
            substr($page, 22, 4) = "\0" x 4;
            substr($page, 22, 4) = pack("V", page_crc($page));
            print $page;
        }' "$1"
}

# skeleton FILE: the Ogg stream of one link behind a skeleton stream (version 3.0), laid out as a
# muxer lays it: the skeleton's first page first, the audio's next, then the skeleton's bone for
# the audio stream, and its end after the audio's second page.
skeleton() {
    perl -0777 -ne "$ogg_perl"'
        my @pages = ogg_pages($_);
        my $serial = unpack("V", substr($pages[0], 14, 4));
        my ($type, $rate) = /^.{28}\x01vorbis/s ? ("audio/vorbis", 44100) :
            /^.{28}\x7fFLAC/s ? ("audio/flac", 44100) : ("audio/opus", 48000);
        my $head = pack("a8vvQ<4", "fishead", 3, 0, 0, 1000, 0, 1000) . "\0" x 20;
        my $bone = pack("a8VVVQ<3VCx3", "fisbone", 44, $serial, 3, $rate, 1, 0, 2, 0) .
            "Content-Type: $type\r\n";
        print ogg_page(2, 99, 0, $head), shift @pages, ogg_page(0, 99, 1, $bone), shift @pages,
            ogg_page(4, 99, 2, ""), @pages;' "$1"
}

# side_by_side FILE FILE: the two Ogg streams of one link each, their pages taken in turn, as a
# muxer writes two streams at once; they need serial numbers of their own.
side_by_side() {
    FIRST=$1 perl -0777 -ne "$ogg_perl"'
        push @{$ARGV eq $ENV{FIRST} ? \@first : \@second}, ogg_pages($_);
        END { print shift @first, shift @second;
            print shift @first // "", shift @second // "" while @first || @second }' "$1" "$2"
}


duration() {
    "$zpdsp" TVR5 "$1" | grep -o '<DURATION UNITS="ms">[0-9]*<'
}

# What zpdsp says of an input that is cut.
cut_sentence='is damaged: read [0-9.]* s'
# What zpdsp says of a format that it doesn't read.
refused='Cannot read NAME as WAV, .*Ogg Opus or MP3 audio; convert it with: ffmpeg -i IN OUT\.wav$'

# The most memory, in KB, that zpdsp may take on an hour through a pipe. Under the sanitizers most
# of it is theirs, and only its growth past a few seconds' read tells; AddressSanitizer then keeps
# no freed memory aside (keep_no_freed_memory), which would grow with every allocation up to its
# own bound.
most_kilobytes() {
    if [[ -z ${ZPSDK_SANITIZERS:-} ]]; then
        echo 9000
    else
        sox -R -n -r 8000 -c 1 -b 16 -t wav - synth 5 whitenoise 2>/dev/null |
            /usr/bin/time -o few -f %M "$zpdsp" ACR - >/dev/null
        echo $(($(tail -n 1 few) + 4000))
    fi
}
# The minutes of audio whose memory is measured: an hour, or under the sanitizers, where growth alone
# tells and each minute takes many times as long, ten.
measured_minutes() {
    [[ -z ${ZPSDK_SANITIZERS:-} ]] && echo 60 || echo 10
}
# For the parts that measure memory.
keep_no_freed_memory() {
    export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=0
}

# reads_alike FILE: FILE is read without a word by name, into `named`, and gives the same through
# a pipe.
reads_alike() {
    "$zpdsp" NanoQUOR-Q "$1" >named 2>err && [[ ! -s err ]] || fail "$1 by name: $(cat err)"
    cat "$1" | "$zpdsp" NanoQUOR-Q - 2>err | cmp -s - named && [[ ! -s err ]] ||
        fail "$1 through a pipe differs from $1 by name: $(cat err)"
}

# Standard input is read from the bytes that have come, however few: the first writes of a pipe
# may hold 1 byte each. Each of those is written once the pipe is empty, so zpdsp has read it alone
# (0x541B is Linux's FIONREAD, the count of bytes in the pipe).
trickle() {
    perl -e 'open(my $file, "<", shift) or die; local $/; my $bytes = <$file>; my $held = "\0" x 4;
        for my $byte (substr($bytes, 0, 1, ""), substr($bytes, 0, 1, "")) {
            syswrite(STDOUT, $byte) or die "write: $!";
            do { select(undef, undef, undef, 0.01); ioctl(STDOUT, 0x541B, $held) or die $! }
                while unpack("L", $held) > 0;
        }
        print $bytes' "$1"
}

# Ten seconds of sound, in stereo and mono, as WAV and as samples alone.
make_tones() {
    sox -R -n -r 44100 -c 2 -b 16 tone.wav synth 10 sine 200-3000 pinknoise vol 0.5
    sox -R tone.wav -c 1 tone-mono.wav
    sox -R tone.wav -t raw tone.raw
}

# What the common decoders and recorders write, each layout to a file, whose size they then know,
# and to a pipe: `writers` names each, and whether the pipe's output states its size.
make_writers() {
    make_tones
    sox -R tone.wav -r 8000 -c 1 tone-8k.wav
    lame --quiet tone.wav tone.mp3
    lame --quiet -m m tone-mono.wav tone-mono.mp3
    opusenc --quiet tone.wav tone.opus
    opusenc --quiet tone-mono.wav tone-mono.opus
    oggenc -Q tone.wav -o tone.ogg
    oggenc -Q tone-mono.wav -o tone-mono.ogg
    sox -R tone.wav tone.flac
    sox -R tone.wav -b 24 tone-24.flac
    sox -R tone.wav -b 8 tone-8.flac
    sox -R tone-mono.wav tone-mono.flac
    # FLAC that states no length, as FFmpeg writes it to a pipe.
    ffmpeg -v error -i tone.wav -f flac - | cat >tone-unsaid.flac
    sox -R tone-8k.wav -t raw tone-8k.raw
    : >writers
    local name states to_file to_pipe
    while IFS='|' read -r name states to_file to_pipe; do
        bash -c "${to_file//OUT/writer-$name.wav}" < <(:) 2>/dev/null
        bash -c "$to_pipe" < <(:) >"pipe-$name.wav" 2>/dev/null
        echo "$name $states" >>writers
    done <<'EOF'
lame|unsaid|lame --quiet --decode tone.mp3 OUT|lame --quiet --decode tone.mp3 - | cat
lame-mono|unsaid|lame --quiet --decode tone-mono.mp3 OUT|lame --quiet --decode tone-mono.mp3 - | cat
mpg123|unsaid|mpg123 -q -w OUT tone.mp3|mpg123 -q -w - tone.mp3 | cat
mpg123-mono|unsaid|mpg123 -q -w OUT tone-mono.mp3|mpg123 -q -w - tone-mono.mp3 | cat
opusdec|unsaid|opusdec --quiet tone.opus OUT|opusdec --quiet --force-wav tone.opus - | cat
opusdec-mono|unsaid|opusdec --quiet tone-mono.opus OUT|opusdec --quiet --force-wav tone-mono.opus - | cat
opusdec-44100|unsaid|opusdec --quiet --rate 44100 tone.opus OUT|opusdec --quiet --rate 44100 --force-wav tone.opus - | cat
oggdec|unsaid|oggdec -Q -o OUT tone.ogg|cat tone.ogg | oggdec -Q -o - - | cat
oggdec-mono|unsaid|oggdec -Q -o OUT tone-mono.ogg|cat tone-mono.ogg | oggdec -Q -o - - | cat
oggdec-8|unsaid|oggdec -Q -b 8 -o OUT tone.ogg|cat tone.ogg | oggdec -Q -b 8 -o - - | cat
flac|stated|flac -s -d -o OUT tone.flac|flac -s -d -c tone.flac | cat
flac-24|stated|flac -s -d -o OUT tone-24.flac|flac -s -d -c tone-24.flac | cat
flac-mono|stated|flac -s -d -o OUT tone-mono.flac|flac -s -d -c tone-mono.flac | cat
flac-unsaid|unsaid|flac -s -d -o OUT tone-unsaid.flac|flac -s -d -c tone-unsaid.flac | cat
sox|unsaid|sox -R tone.wav OUT|cat tone.raw | sox -R -t raw -r 44100 -c 2 -b 16 -e signed - -t wav - | cat
sox-8|unsaid|sox -R tone.wav -b 8 OUT|cat tone.raw | sox -R -t raw -r 44100 -c 2 -b 16 -e signed - -b 8 -t wav - | cat
sox-24-mono|unsaid|sox -R tone.wav -b 24 -c 1 OUT|cat tone.raw | sox -R -t raw -r 44100 -c 2 -b 16 -e signed - -b 24 -c 1 -t wav - | cat
sox-ulaw|unsaid|sox -R tone.wav -e u-law OUT|cat tone.raw | sox -R -t raw -r 44100 -c 2 -b 16 -e signed - -e u-law -t wav - | cat
sox-ima|unsaid|sox -R tone.wav -e ima-adpcm OUT|cat tone.raw | sox -R -t raw -r 44100 -c 2 -b 16 -e signed - -e ima-adpcm -t wav - | cat
sox-ms|unsaid|sox -R tone.wav -e ms-adpcm OUT|cat tone.raw | sox -R -t raw -r 44100 -c 2 -b 16 -e signed - -e ms-adpcm -t wav - | cat
sox-gsm|unsaid|sox -R tone-8k.wav -e gsm-full-rate OUT|cat tone-8k.raw | sox -R -t raw -r 8000 -c 1 -b 16 -e signed - -e gsm-full-rate -t wav - | cat
sox-known|stated|sox -R tone.wav OUT|sox -R tone.wav -t wav - | cat
ffmpeg|unsaid|ffmpeg -v error -i tone.wav OUT|ffmpeg -v error -i tone.wav -f wav - | cat
ffmpeg-u8-mono|unsaid|ffmpeg -v error -i tone.wav -ac 1 -c:a pcm_u8 OUT|ffmpeg -v error -i tone.wav -ac 1 -c:a pcm_u8 -f wav - | cat
ffmpeg-24|unsaid|ffmpeg -v error -i tone.wav -c:a pcm_s24le OUT|ffmpeg -v error -i tone.wav -c:a pcm_s24le -f wav - | cat
ffmpeg-f32|unsaid|ffmpeg -v error -i tone.wav -c:a pcm_f32le OUT|ffmpeg -v error -i tone.wav -c:a pcm_f32le -f wav - | cat
ffmpeg-alaw|unsaid|ffmpeg -v error -i tone.wav -c:a pcm_alaw OUT|ffmpeg -v error -i tone.wav -c:a pcm_alaw -f wav - | cat
ffmpeg-ima|unsaid|ffmpeg -v error -i tone.wav -c:a adpcm_ima_wav OUT|ffmpeg -v error -i tone.wav -c:a adpcm_ima_wav -f wav - | cat
ffmpeg-ms|unsaid|ffmpeg -v error -i tone.wav -c:a adpcm_ms OUT|ffmpeg -v error -i tone.wav -c:a adpcm_ms -f wav - | cat
ffmpeg-gsm|unsaid|ffmpeg -v error -i tone-8k.wav -c:a libgsm_ms OUT|ffmpeg -v error -i tone-8k.wav -c:a libgsm_ms -f wav - | cat
arecord|stated|arecord -q -D null -f S16_LE -c 2 -r 44100 -d 2 OUT|arecord -q -D null -f S16_LE -c 2 -r 44100 -d 2 -t wav - | cat
arecord-u8-mono|stated|arecord -q -D null -f U8 -c 1 -r 8000 -d 2 OUT|arecord -q -D null -f U8 -c 1 -r 8000 -d 2 -t wav - | cat
arecord-24|stated|arecord -q -D null -f S24_3LE -c 2 -r 48000 -d 2 OUT|arecord -q -D null -f S24_3LE -c 2 -r 48000 -d 2 -t wav - | cat
arecord-s24|stated|arecord -q -D null -f S24_LE -c 2 -r 48000 -d 2 OUT|arecord -q -D null -f S24_LE -c 2 -r 48000 -d 2 -t wav - | cat
arecord-s24-mono|stated|arecord -q -D null -f S24_LE -c 1 -r 48000 -d 2 OUT|arecord -q -D null -f S24_LE -c 1 -r 48000 -d 2 -t wav - | cat
mpg123-u8|unsaid|mpg123 -q -e u8 -w OUT tone.mp3|mpg123 -q -e u8 -w - tone.mp3 | cat
mpg123-s24|unsaid|mpg123 -q -e s24 -w OUT tone.mp3|mpg123 -q -e s24 -w - tone.mp3 | cat
mpg123-f32|unsaid|mpg123 -q -e f32 -w OUT tone.mp3|mpg123 -q -e f32 -w - tone.mp3 | cat
flac-8|stated|flac -s -d -o OUT tone-8.flac|flac -s -d -c tone-8.flac | cat
sox-24|unsaid|sox -R tone.wav -b 24 OUT|cat tone.raw | sox -R -t raw -r 44100 -c 2 -b 16 -e signed - -b 24 -t wav - | cat
sox-alaw|unsaid|sox -R tone.wav -e a-law OUT|cat tone.raw | sox -R -t raw -r 44100 -c 2 -b 16 -e signed - -e a-law -t wav - | cat
ffmpeg-mono|unsaid|ffmpeg -v error -i tone.wav -ac 1 OUT|ffmpeg -v error -i tone.wav -ac 1 -f wav - | cat
ffmpeg-s32|unsaid|ffmpeg -v error -i tone.wav -c:a pcm_s32le OUT|ffmpeg -v error -i tone.wav -c:a pcm_s32le -f wav - | cat
ffmpeg-mulaw|unsaid|ffmpeg -v error -i tone.wav -c:a pcm_mulaw OUT|ffmpeg -v error -i tone.wav -c:a pcm_mulaw -f wav - | cat
arecord-s32|stated|arecord -q -D null -f S32_LE -c 2 -r 44100 -d 2 OUT|arecord -q -D null -f S32_LE -c 2 -r 44100 -d 2 -t wav - | cat
arecord-float-mono|stated|arecord -q -D null -f FLOAT_LE -c 1 -r 22050 -d 2 OUT|arecord -q -D null -f FLOAT_LE -c 1 -r 22050 -d 2 -t wav - | cat
espeak-ng|unsaid|espeak-ng -w OUT "Tests made by the tools themselves."|espeak-ng --stdout "Tests made by the tools themselves." | cat
EOF
}

make_audio() {
    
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

    # A FLAC stream may leave its length unsaid (36 bits from the 21st byte): the decoder's error
    # tells.
    perl -0777 -pe '/^fLaC[\0\x80]\0\0\x22/ or die "song.flac begins with no STREAMINFO\n";
        vec($_, 21, 8) &= 0xf0; substr($_, 22, 4) = "\0" x 4' song.flac >unsaid.flac
    cut unsaid.flac 1 2
    # Nor its MD5 (the 16 bytes after), as FFmpeg leaves both when it writes to a pipe: then only
    # the bytes after the last whole frame tell of a cut.
    perl -0777 -pe 'substr($_, 0, 8) eq "fLaC\0\0\0\x22" or die "song.flac begins no STREAMINFO";
        vec($_, 21, 8) &= 0xf0; substr($_, 22, 20) = "\0" x 20' song.flac >bare.flac
    cut bare.flac 1 2
    lame --quiet -V 2 -t song.wav untagged.mp3
    lame --quiet --decode untagged.mp3 decoded.wav
    sox decoded.wav delayed.wav pad 529s
    # A VBRI frame (an Info frame rewritten here) declares the length too.
    perl -0777 -pe 'substr($_, 36, 4) eq "Info" or die "song.mp3 has no Info frame at 36\n";
        substr($_, 36, 26) = "VBRI" . pack("n3N", 1, 0, 75, length) . substr($_, 44, 4) .
        pack("n4", 0, 1, 4, 1)' song.mp3 >vbri.mp3
    cut vbri.mp3 1 2
    # Where the decoder loses the stream, the file is damaged, unless all the audio it declares is
    # read: a tag it doesn't know, such as APE's, may follow.
    { head -c 200000 untagged.mp3 && head -c 5000 /dev/zero && tail -c +200001 untagged.mp3; } >lost.mp3
    { cat song.mp3 && printf 'APETAGEX%024d%05000dAPETAGEX%024d' 0 0 0; } >ape.mp3
    # A header that declares 4 GiB, as writers do that don't know the length, declares nothing.
    perl -0777 -pe 'substr($_, 36, 4) eq "data" or die "song.wav has no data chunk at 36\n";
        substr($_, 40, 4) = "\xff" x 4' song.wav >unknown-length.wav
    # A table of files, whole, cut and damaged, in every format that zpdsp reads, each given by name
    # and through a pipe. The sentence follows the file's name, or "standard input"; a whole file
    # gives the same result both ways. A damaged Ogg is read as far as the watch on its pages lets
    # its library go, which for these files is as far through a pipe as by name.
    sox -R -n -r 22050 -c 1 -b 16 mono.wav synth 10 sine 300-2000 pinknoise vol 0.5
    sox -R mono.wav mono.ogg
    reserial song.ogg 7 >second.ogg
    cat song.ogg second.ogg >chained.ogg
    reserial mono.ogg 8 >second-mono.ogg
    cat song.ogg second-mono.ogg >rechained.ogg
    cat song.ogg song.ogg >same-serial.ogg
    # Cut inside the first page of the second link, 4 and 20 bytes into it, and further on.
    chain_cut() {
        head -c $(($(stat -L -c %s "$2") + $3)) "$1" >"link-cut-$3.${1#*.}"
    }
    for bytes in 4 20; do
        chain_cut chained.ogg song.ogg $bytes
    done
    cut chained.ogg 3 4
    skeleton song.ogg >skeleton.ogg
    side_by_side song.ogg second-mono.ogg >side-by-side.ogg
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
    # What may follow the audio: zeros, an APEv2 tag of one item with its header, and an ID3v1 tag.
    # After a FLAC stream whose MD5 matches, anything may follow; after one that states no MD5, only
    # these.
    zeros() {
        head -c 1000 /dev/zero
    }
    ape() {
        perl -e 'my $item = pack("VV", 4, 0) . "Title\0Song"; my $size = length($item) + 32;
            my $bound = sub { "APETAGEX" . pack("VVVV", 2000, $size, 1, shift) . "\0" x 8 };
            print $bound->(0xa0000000), $item, $bound->(0x80000000)'
    }
    id3v1() {
        printf 'TAG%-30s%95s' Song ''
    }
    { cat song.flac && zeros && ape && id3v1; } >tags.flac
    { cat song.flac && echo junk; } >junk.flac
    for trailer in zeros ape id3v1; do
        { cat bare.flac && "$trailer"; } >"bare-$trailer.flac"
    done
    { cat bare.flac && zeros && ape && id3v1; } >bare-tags.flac
    # More zeros than may be kept to be looked at.
    { cat bare.flac && head -c 10000000 /dev/zero; } >bare-many-zeros.flac
    # After data of odd size, a chunk follows its pad byte, or where a writer left that out, the
    # data.
    perl -e 'my $size = 8001; print pack("a4Va4a4VvvVVvva4V", "RIFF", 48 + $size, "WAVE", "fmt ", 16,
        1, 1, 8000, 8000, 1, 8, "data", $size), pack("C*", map { 128 + int(100 * sin($_ / 5)) } 1 ..
        $size), "LIST", pack("V", 4), "INFO"' >odd-unpadded.wav
    # So may zeros or an ID3v1 tag after a WAV's data, but not audio that runs on.
    { cat song.wav && zeros; } >zeros.wav
    { cat song.wav && printf 'TAG%125s' ''; } >id3v1.wav
    { cat bare.flac && echo junk; } >bare-junk.flac
    # FLAC in Ogg: a chain, its second link cut 4 bytes in, or followed by Vorbis.
    flac --silent --ogg --serial-number=1 -o song.oga song.wav
    flac --silent --ogg --serial-number=7 -o second.oga song.wav
    flac --silent --ogg --serial-number=8 -o mono.oga mono.wav
    cat song.oga second.oga >chained.oga
    cat song.oga mono.oga >rechained.oga
    head -c $(($(stat -L -c %s song.oga) + 4)) chained.oga >link-cut.oga
    cat song.oga mono.ogg >vorbis-link.oga
    cut song.oga 1 2
    perl -0777 -pe 'vec($_, length() / 2, 8) ^= 0xff' song.oga >flipped.oga
    # Streaming writers leave the data size at 0.
    perl -0777 -pe 'substr($_, 36, 4) eq "data" or die "song.wav has no data chunk at 36\n";
        substr($_, 40, 4) = "\0" x 4' song.wav >size-zero.wav
    head -c $(($(stat -L -c %s song.wav) - 1)) song.wav >short.wav
    # A file that ends inside its RIFF header; and files that end inside the headers that follow.
    head -c 6 song.wav >riff-only.wav
    head -c 30 song.wav >header-cut.wav
    head -c 200 song.flac >header-cut.flac
    head -c 1000 song.ogg >header-cut-song.ogg
    # Cut inside the first Ogg page, the first MPEG audio frame, or the ID3v2 tag in front.
    head -c 30 song.ogg >first-page-cut.ogg
    head -c 200 song.mp3 >first-frame-cut.mp3
    head -c 20 tagged.mp3 >tag-cut.mp3
    # Where the data size is unsaid, an input that ends inside a frame or a block is cut.
    head -c -1 unknown-length.wav >frame-cut.wav
    # After the last frame, bytes that hold none end an MP3, with a frame count or without.
    { cat untagged.mp3 && head -c 4096 /dev/zero; } >zeros.mp3
    { cat song.mp3 && head -c 4096 /dev/zero; } >counted-zeros.mp3
    # An Info frame (after 4 bytes of header and 32 of side information) that counts 0 frames.
    perl -0777 -pe 'substr($_, 36, 4) eq "Info" && vec($_, 43, 8) & 1 or
            die "song.mp3 counts no frames at 44\n";
        substr($_, 44, 4) = "\0" x 4' song.mp3 >count-zero.mp3
    # A capture of a broadcast begins inside a frame, and is read from the first whole one: in front
    # of the second frame, the Info frame has 417 bytes.
    for skipped in 1 100 416; do
        tail -c +$((skipped + 1)) song.mp3 >"capture-$skipped.mp3"
    done
    tail -c +418 song.mp3 >second-frame.mp3
    [[ $(od -An -tx1 -N2 second-frame.mp3) == ' ff fb' ]] || fail "song.mp3's second frame moved"
    { id3 /dev/null && head -c 3000 /dev/zero && cat song.mp3; } >id3-zeros.mp3
    # Free format: no header gives a frame's length, which the decoder finds from the next header.
    lame --quiet --freeformat -b 400 song.wav free.mp3
    lame --quiet --freeformat -b 400 -t song.wav free-untagged.mp3
    # Without a frame count, a cut inside the last frame still tells.
    for file in untagged.mp3 free-untagged.mp3; do
        head -c -100 "$file" >"cut-last-$file"
    done
    # Junk after the last frame, and after it frames again.
    for file in song.mp3 untagged.mp3; do
        { cat "$file" && printf 'JUNK%.0s' {1..260} && head -c 120000 "$file" | tail -c 20000; } \
            >"stray-$file"
    done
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
    perl -0777 -pe 'substr($_, 52, 4) eq "data" or die "ima.wav has no data chunk at 52\n";
        substr($_, 56, 4) = "\0" x 4' ima.wav >size-zero-ima.wav
    cut size-zero-ima.wav 1 3
    perl -0777 -pe 'substr($_, 52, 4) eq "data" or die "ima.wav has no data chunk at 52\n";
        substr($_, 56, 4) = "\xff" x 4' ima.wav | head -c -7 >block-cut-ima.wav
    # The data may end after the frames that the fact chunk counts, and still before its size.
    perl -0777 -pe 'substr($_, 52, 4) eq "data" or die "ima.wav has no data chunk at 52\n";
        substr($_, 56, 4) = pack("V", unpack("V", substr($_, 56, 4)) + 100)' ima.wav \
        >rest-cut-ima.wav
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
    # SoX pads data of odd length with a byte, which through a pipe follows data of unsaid size: 25
    # blocks of GSM (1 s), and 24-bit mono of an odd number of frames.
    sox -R -n -r 8000 -c 1 -b 16 one.wav synth 1 sine 300-2000
    sox -R one.wav -e gsm-full-rate pad-gsm.wav
    sox -R one.wav -t raw - | sox -t raw -r 8000 -c 1 -b 16 -e signed - -e gsm-full-rate -t wav - \
        2>/dev/null | cat >piped-pad-gsm.wav
    sox -R one.wav -b 24 pad-24.wav pad 1s
    sox -R pad-24.wav -t raw - | sox -t raw -r 8000 -c 1 -b 24 -e signed - -t wav - 2>/dev/null |
        cat >piped-pad-24.wav
    # More frames than libsndfile counts at once, in a file that ends before its stated size.
    stated sox-ima.wav $((0x50000000)) >large-cut-ima.wav
    # Chunks of odd size are followed by a pad byte; the data that follows is read as in song.wav.
    perl -0777 -pe 'substr($_, 36, 4) eq "data" or die "no data chunk at 36";
        substr($_, 36, 0) = "note" . pack("V", 5) . "odd!!\0"' song.wav >odd-chunk.wav
    { cat song.wav && printf 'id3 \0\0\1\0' && head -c 65536 /dev/zero; } >chunk-after.wav
    # MPEG audio in a WAV is not read.
    perl -0777 -pe 'substr($_, 12, 10) eq "fmt \x14\0\0\0\x11\0" or
            die "ima.wav has no IMA format at 20\n";
        substr($_, 20, 2) = "\x55\0"' ima.wav >mpeg.wav
    # 24-bit samples in the low bytes of 32-bit slots, as arecord writes S24_LE, with a top byte
    # that is not audio; and in the high bytes of an extensible header's 32-bit containers. Both
    # give the samples of 24-bit song-24.wav.
    sox -R song.wav -b 24 song-24.wav
    sox -R song.wav -b 24 -t raw - | CHANNELS=$(sox --info -c song.wav) perl -0777 -ne '
        my $c = $ENV{CHANNELS};
        (my $low = $_) =~ s/(...)/$1\xa5/gs;
        (my $high = $_) =~ s/(...)/\0$1/gs;
        open my $slots, ">", "slots-24.wav" or die;
        print $slots pack("a4Va4a4VvvVVvva4V", "RIFF", 36 + length $low, "WAVE", "fmt ", 16, 1, $c,
            44100, 44100 * 4 * $c, 4 * $c, 24, "data", length $low), $low;
        open my $containers, ">", "containers-24.wav" or die;
        print $containers pack("a4Va4a4VvvVVvvvvVa16a4V", "RIFF", 60 + length $high, "WAVE",
            "fmt ", 40, 0xfffe, $c, 44100, 44100 * 4 * $c, 4 * $c, 32, 22, 24, 0,
            "\x01\0\0\0\0\0\x10\0\x80\0\0\xaa\0\x38\x9b\x71", "data", length $high), $high'
    # Headers of integer samples with a field at its offset in song.wav's changed: no audio fits
    # some; the block, which the other readers pass over, and 12 bits in 16-bit samples are read.
    while read -r name offset value; do
        OFFSET=$offset VALUE=$value perl -0777 -pe 'substr($_, 12, 8) eq "fmt \x10\0\0\0" or
                die "song.wav has no plain format at 12\n";
            substr($_, $ENV{OFFSET}, 2) = pack("v", $ENV{VALUE})' song.wav >"$name"
    done <<'EOF'
no-channels.wav 22 0
no-rate.wav 24 0
no-block.wav 32 0
wide-block.wav 32 6
no-bits.wav 34 0
bits-12.wav 34 12
EOF
    # Opus decodes at 48 kHz, whatever was encoded.
    opusenc --quiet song.wav song.opus
    head -c 1000 song.opus >header-cut-song.opus
    opusenc --quiet --serial 7 song.wav second.opus
    opusenc --quiet --serial 8 mono.wav mono.opus
    cat song.opus second.opus >chained.opus
    cat song.opus mono.opus >rechained.opus
    for bytes in 4 20; do
        chain_cut chained.opus song.opus $bytes
    done
    cut chained.opus 3 4
    skeleton song.opus >skeleton.opus
    side_by_side song.opus mono.opus >side-by-side.opus
    cat song.ogg second.opus >codec-change.ogg
    cat song.opus second.ogg >codec-change.opus
    cut song.opus 1 2
    page_cut song.opus >page-cut.opus
    perl -0777 -pe 'for (my $i = 100000; $i < length; $i += 5000) { vec($_, $i, 8) ^= 0xff }' \
        song.opus >flipped.opus
    for format in aiff au w64 voc; do
        sox -R song.wav "song.$format"
    done
    # AAC, whose ADTS headers begin as MPEG audio's do, with a reserved layer.
    ffmpeg -v error -i song.wav -c:a aac -f adts song.aac < <(:)
    # Samples alone, whose bytes may look like a frame header by chance.
    tail -c +45 song.wav >song.raw
    # Ogg FLAC behind a skeleton, and beside a video stream; Ogg files joined that share a serial
    # number; an Ogg FLAC chain that changes its channels only.
    skeleton song.oga >skeleton.oga
    ffmpeg -v error -f lavfi -i testsrc=size=64x48:rate=5 -i song.wav -map 0:v -map 1:a -t 30 \
        -c:v libtheora -c:a flac -f ogg video.oga < <(:)
    sox -R song.wav joined-a.ogg
    sox -R song.wav joined-b.ogg
    cat joined-a.ogg joined-b.ogg >joined.ogg
    opusenc --quiet --serial 111 song.wav joined-a.opus
    cat joined-a.opus joined-a.opus >joined.opus
    cat song.oga song.oga >joined.oga
    sox -R song.wav -c 1 song-mono.wav
    flac --silent --ogg --serial-number=9 -o song-mono.oga song-mono.wav
    cat song.oga song-mono.oga >channels.oga
    # Audio that goes on past the data's stated size with no chunk, as above 4 GiB.
    stated song.wav 100000 >runs-on.wav
    # An MP3 without a frame count that lost 5,000 bytes inside; and cut 1 to 3 bytes into the
    # header of a frame in its middle.
    lame --quiet -b 128 -t song.wav cbr-untagged.mp3
    { head -c 200000 cbr-untagged.mp3 && tail -c +205001 cbr-untagged.mp3; } >lost-inside.mp3
    for bytes in 1 2 3; do
        BYTES=$bytes perl -0777 -ne 'my $at = 0;
            while ($at < length() / 2) { my $h = unpack("N", substr($_, $at, 4));
                ($h & 0xffe00000) == 0xffe00000 or die "no frame at $at\n";
                $at += int(144 * 128000 / 44100) + (($h >> 9) & 1) }
            print substr($_, 0, $at + $ENV{BYTES})' cbr-untagged.mp3 >"header-cut-$bytes.mp3"
    done
    # An ID3v2.4 tag may end in a footer, its header again with "3DI" for "ID3".
    id3_footer() {
        printf 'ID3\4\0\20\0\0\0\17TIT2\0\0\0\5\0\0\3Song3DI\4\0\20\0\0\0\17' && cat "$1"
    }
    for file in song.wav song.flac song.ogg song.opus song.mp3; do
        id3_footer "$file" >"footer-$file"
    done
}

# What other writers put in a WAV, and the edges of what the WAV reader takes: the placeholder
# window, the zeros and the chunks after the data, and the chunks before it.
make_wave() {
    # GStreamer's wavenc to a pipe leaves its placeholder 0x7fff0000 and appends a LIST chunk; a
    # recording stopped without its end has the same header and no chunk after. At the end the
    # pipe fails the seek back to the header, and the pipeline with it.
    { gst-launch-1.0 -q filesrc location=song.wav ! wavparse ! audioconvert ! wavenc ! \
        fdsink fd=1 2>/dev/null || true; } | cat >gst-pipe.wav
    [[ $(od -An -tx1 -j 40 -N 4 gst-pipe.wav) == ' 00 00 ff 7f' && $(tail -c 12 gst-pipe.wav | head -c 4) == LIST ]] ||
        fail "GStreamer's wavenc gave no placeholder or no LIST chunk"
    head -c "$(stat -L -c %s song.wav)" gst-pipe.wav >gst-stopped.wav
    # In frames of 8 bytes, the chunk ends the input inside one, as it does where the input is cut.
    { gst-launch-1.0 -q filesrc location=song.wav ! wavparse ! audioconvert ! \
        audio/x-raw,format=F32LE ! wavenc ! fdsink fd=1 2>/dev/null || true; } | cat >gst-f32.wav
    head -c -3 gst-f32.wav >cut-gst-f32.wav
    # libsndfile's stereo IMA ADPCM, whose fact chunk counts half the frames, and SoX's decoding.
    sndfile-convert -ima-adpcm song.wav sndfile-ima.wav
    sox -R sndfile-ima.wav -b 16 sndfile-ima-decoded.wav
    # Big-endian, beside the same samples little-endian; and compressed, which zpdsp refuses.
    sox -R song.wav -b 8 song-8.wav
    sox -R song.wav -e float -b 32 song-f32.wav
    for file in song.wav song-8.wav song-24.wav song-f32.wav; do
        sox -R "$file" -B "rifx-$file"
    done
    sox -R song.wav -B -e ima-adpcm rifx-ima.wav
    # RF64, whose sizes FFmpeg leaves at 0 through a pipe.
    ffmpeg -v error -i song.wav -rf64 always -f wav - < <(:) | cat >rf64-pipe.wav
    ffmpeg -v error -i song.wav -rf64 always rf64.wav < <(:)
    # 20 valid bits in 24-bit samples, as bits-12.wav has 12 in 16.
    perl -0777 -pe 'substr($_, 34, 2) eq "\x18\0" or die "song-24.wav has no 24 bits at 34\n";
        substr($_, 34, 2) = pack("v", 20)' song-24.wav >bits-20.wav
    # SoX to a pipe from an MP3 states its estimate of the length, longer than the audio.
    sox -R song.mp3 -t wav - 2>/dev/null | cat >sox-mp3.wav
    # The edges of the placeholder window, just inside and just outside, in files that hold less.
    local name size
    while read -r name size; do
        stated song.wav "$size" >"$name.wav"
    done <<EOF
inside-low-2g $((2 ** 31 - 72 * 1024))
outside-low-2g $((2 ** 31 - 72 * 1024 - 1))
inside-high-2g $((2 ** 31 + 8 * 1024))
outside-high-2g $((2 ** 31 + 8 * 1024 + 1))
inside-low-4g $((2 ** 32 - 72 * 1024))
outside-low-4g $((2 ** 32 - 72 * 1024 - 1))
EOF
    # After the data: more zeros than a block of 64 KiB; a chunk that fits to the end, one that
    # goes 1 byte past it, and one followed by bytes that begin no chunk.
    { cat song.wav && head -c 65537 /dev/zero; } >many-zeros.wav
    { cat song.wav && printf 'LIST\6\0\0\0INFO\0\0'; } >chunk-fits.wav
    { cat song.wav && printf 'LIST\7\0\0\0INFO\0\0'; } >chunk-past.wav
    { cat song.wav && printf 'LIST\4\0\0\0INFO' && head -c 100 song.raw; } >chunk-then-audio.wav
    # A chunk of odd size, whose pad byte comes before the next chunk.
    { cat song.wav && printf 'note\3\0\0\0abc\0LIST\4\0\0\0INFO'; } >odd-chunk.wav
    # The chunks in front of the data reach up to 64 MiB: a data chunk that begins 2 bytes before,
    # and one that begins there. Sparse, as they are mostly the zeros of a JUNK chunk.
    local junk
    for junk in $((64 * 1024 * 1024 - 46)) $((64 * 1024 * 1024 - 44)); do
        JUNK=$junk perl -0777 -ne 'substr($_, 36, 4) eq "data" or die "no data chunk at 36\n";
            print substr($_, 0, 36), "JUNK", pack("V", $ENV{JUNK})' song.wav >"junk-$junk.wav"
        truncate -s $((44 + junk)) "junk-$junk.wav"
        tail -c +37 song.wav >>"junk-$junk.wav"
    done
    mv "junk-$((64 * 1024 * 1024 - 46)).wav" headers-inside.wav
    mv "junk-$((64 * 1024 * 1024 - 44)).wav" headers-outside.wav
    # Chunks of no printable name whose sizes reach the end: after data of stated size; after data
    # of unknown length, ending inside a frame; and after compressed data of unknown length, the
    # first of 4 KiB, past more frames than a reader may take for audio, ending inside a block.
    { cat song.wav && printf '\0\0\0\0\7\0\0\0' && head -c 7 /dev/zero; } >unnamed-chunk.wav
    { cat size-zero.wav && printf '\0\0\0\0\251\3\0\0' && head -c 937 /dev/zero; } \
        >size-zero-unnamed.wav
    # Without a fact count, which would stop the reading before the chunks.
    { perl -0777 -pe 'substr($_, 40, 4) eq "fact" or die "ima.wav has no fact chunk at 40\n";
        substr($_, 48, 4) = "\0" x 4' size-zero-ima.wav &&
        printf '\1\2\3\4\0\20\0\0' && head -c 4096 /dev/zero &&
        printf 'cue \300\10\0\0' && head -c 2240 /dev/zero; } >size-zero-chunks-ima.wav
    # GSM of unknown length and of no fact count, in an odd count of blocks, whose pad byte comes
    # before a chunk.
    perl -0777 -ne 'my $fact = index($_, "fact");
        substr($_, $fact + 8, 4) = "\0" x 4 if $fact >= 0;
        my $at = index($_, "data") + 4;
        $at > 4 or die "gsm.wav has no data chunk\n";
        my $data = substr($_, $at + 4, unpack("V", substr($_, $at, 4)));
        $data = substr($data, 65) if length($data) % 2 == 0;
        print substr($_, 0, $at), "\0" x 4, $data, "\0LIST\4\0\0\0INFO"' gsm.wav \
        >size-zero-padded-gsm.wav
    # libsndfile's IMA ADPCM of unknown length, whose fact count leaves out half its frames.
    perl -0777 -pe '/data/g or die "sndfile-ima.wav has no data chunk\n";
        substr($_, pos(), 4) = "\0" x 4' sndfile-ima.wav >size-zero-sndfile-ima.wav
}

check_algorithms() {
    algorithms=()
    while read -r name rest; do
        [[ $rest == *none ]] || algorithms+=("$name")
    done < <("$zpdsp" --list | sed '1d; /^$/,$d')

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

    # Standard input is read as it arrives, with the same results as the file.
    for file in song.wav tagged.mp3 untagged.mp3; do
        for name in "${algorithms[@]}"; do
            cat "$file" | "$zpdsp" "$name" - | timeless >piped
            "$zpdsp" "$name" "$file" | timeless | cmp - piped || fail "$name differs for piped $file"
        done
    done
    cat song.ogg | "$zpdsp" QUOR-Q-3s-MQ - | cmp - <("$zpdsp" QUOR-Q-3s-MQ song.ogg) ||
        fail "QUOR-Q-3s-MQ differs for piped song.ogg"
    refuses 'standard input is damaged: read 10.0 s of 30.0 s\.$' QUOR-R - < <(cat cut-song.wav)
    refuses 'standard input is damaged: read 1[45]\.[0-9] s of 30.0 s\.$' QUOR-R - < <(cat cut-tagged.mp3)
    refuses 'Cannot read standard input as WAV, FLAC, Ogg FLAC, Ogg Vorbis, Ogg Opus or MP3 audio; convert' \
        QUOR-R - < <(echo text)
    for file in song.flac tagged.mp3; do
        "$zpdsp" QUOR-Q-3s-MQ - <"$file" | cmp - <("$zpdsp" QUOR-Q-3s-MQ "$file") ||
            fail "QUOR-Q-3s-MQ differs for $file as standard input"
    done

    # On a pipe that stays open, the classes appear as their audio comes.
    mkfifo live
    for file in song.wav song.flac song.ogg tagged.mp3; do
        "$zpdsp" ACR - <live >out &
        exec 3>live
        cat "$file" >&3
        # As long as a slow build needs, while zpdsp runs.
        for ((tenths = 0; tenths < 3000; tenths++)); do
            [[ ! -s out ]] && kill -0 $! 2>/dev/null || break
            sleep 0.1
        done
        [[ -s out ]] || fail "ACR printed nothing while $file was in an open pipe"
        exec 3>&-
        wait $!
    done
    # Nor does it read on once its output is full, though the pipe stays open.
    "$zpdsp" ACR - <live >/dev/full 2>err &
    exec 3>live
    # Which ends with a broken pipe once zpdsp has stopped.
    cat song.wav >&3 || true
    for ((tenths = 0; tenths < 3000; tenths++)); do
        kill -0 $! 2>/dev/null || break
        sleep 0.1
    done
    ! kill -0 $! 2>/dev/null || fail "ACR read on into an open pipe after its output was full"
    exec 3>&-
    status=0
    wait $! || status=$?
    [[ $status == 1 && $(cat err) == "zpdsp: Cannot write to standard output: No space left on device." ]] ||
        fail "ACR into a full output: $status, $(cat err)"
}

check_readers() {
    # Audio past the stated size with no chunk, as a WAV above 4 GiB whose sizes wrapped gives it.
    local runs_on='goes on past the 0\.6 s that its WAV header gives'
    refuses "^zpdsp: runs-on.wav $runs_on, with bytes that begin no chunk\.$" NanoQUOR-Q runs-on.wav
    refuses "^zpdsp: standard input $runs_on, as a WAV above 4 GiB does, whose sizes wrap; \
give zpdsp the file by name\.$" NanoQUOR-Q - < <(cat runs-on.wav)
    # Input without audio that never ends is refused after a look at its start, as is a WAV
    # header followed by chunks that never end.
    timeout 60 "$zpdsp" ACR /dev/zero >out 2>err && fail "zpdsp ACR /dev/zero succeeded"
    grep -q '^zpdsp: Cannot read /dev/zero as WAV' err || fail "zpdsp ACR /dev/zero: $(cat err)"
    { printf 'RIFF\0\0\0\0WAVE' && yes junk; } | timeout 60 "$zpdsp" ACR - >out 2>err || true
    grep -q '^zpdsp: Cannot read standard input as WAV' err || fail "zpdsp ACR on chunks: $(cat err)"
    # A directory, and a figure that its rounding keeps right: 12,789 frames at 44.1 kHz.
    refuses '^zpdsp: \. is a directory; give zpdsp one of the files in it\.$' NanoQUOR-Q .
    head -c $((44 + 12789 * 4)) song.wav >short-read.wav
    perl -0777 -pe 'substr($_, 36, 4) eq "data" or die "no data chunk at 36";
        substr($_, 40, 4) = pack("V", 13230 * 4)' short-read.wav >short-stated.wav
    refuses '^zpdsp: short-stated.wav is damaged: read 0\.29 s of 0\.30 s\.$' \
        NanoQUOR-Q short-stated.wav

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
    [[ $(duration untagged.mp3) == "$(duration delayed.wav)" ]] ||
        fail "untagged.mp3 lasts $(duration untagged.mp3), not $(duration delayed.wav)"

    prints . NanoQUOR-Q vbri.mp3
    refuses 'cut-vbri.mp3 is damaged: read 1[45]\.[0-9] s of 30.0 s\.$' NanoQUOR-Q cut-vbri.mp3

    refuses 'lost.mp3 is damaged: read [0-9.]* s\.$' NanoQUOR-Q lost.mp3
    prints . NanoQUOR-Q ape.mp3

    prints . QUOR-R - < <(cat unknown-length.wav)
    prints . QUOR-R unknown-length.wav

    # A tag in front says nothing of the audio, and neither do the bytes before an MP3's first whole
    # frame.
    for file in song.wav song.flac song.ogg song.opus song.mp3; do
        "$zpdsp" NanoQUOR-Q "footer-$file" | cmp - <("$zpdsp" NanoQUOR-Q "$file") ||
            fail "footer-$file differs from $file"
    done
    "$zpdsp" NanoQUOR-Q id3-zeros.mp3 | cmp - <("$zpdsp" NanoQUOR-Q song.mp3) ||
        fail "id3-zeros.mp3 differs from song.mp3"
    for skipped in 1 100 416; do
        "$zpdsp" NanoQUOR-Q "capture-$skipped.mp3" | cmp - <("$zpdsp" NanoQUOR-Q second-frame.mp3) ||
            fail "capture-$skipped.mp3 is not read from its first whole frame"
    done

    trickle song.mp3 | "$zpdsp" NanoQUOR-Q - >piped
    "$zpdsp" NanoQUOR-Q song.mp3 | cmp - piped || fail "NanoQUOR-Q differs for song.mp3 in pieces"
    trickle song.flac | "$zpdsp" NanoQUOR-Q - | cmp - <("$zpdsp" NanoQUOR-Q song.flac) ||
        fail "NanoQUOR-Q differs for song.flac in pieces"

    # A socket, as inetd and systemd give one, is read as a pipe is.
    from_socket() {
        perl -MSocket -e 'socketpair(my $ours, my $theirs, AF_UNIX, SOCK_STREAM, 0)
                or die "socketpair: $!";
            if (!fork) { close $theirs; open(my $file, "<", shift) or die; local $/;
                print {$ours} <$file>; exit }
            close $ours; open(STDIN, "<&", $theirs) or die; exec @ARGV[1 .. $#ARGV]' \
            "$1" "$zpdsp" NanoQUOR-Q -
    }
    from_socket song.mp3 | cmp - piped || fail "NanoQUOR-Q differs for song.mp3 on a socket"
    from_socket song.flac | cmp - <("$zpdsp" NanoQUOR-Q song.flac) ||
        fail "NanoQUOR-Q differs for song.flac on a socket"

    # Every link of a chain is read, and all the audio of a WAV that gives its size as 0.
    for file in chained.ogg chained.opus chained.oga; do
        [[ $(duration $file) == '<DURATION UNITS="ms">60000<' ]] || fail "$file lasts $(duration $file)"
    done
    [[ $(duration size-zero.wav) == "$(duration song.wav)" ]] ||
        fail "size-zero.wav lasts $(duration size-zero.wav)"
    [[ $(duration free.mp3) == '<DURATION UNITS="ms">30000<' ]] ||
        fail "free.mp3 lasts $(duration free.mp3)"

    # Of an Ogg whose first stream is a skeleton, the audio stream is analysed.
    for format in ogg opus; do
        "$zpdsp" NanoQUOR-Q "skeleton.$format" | cmp - <("$zpdsp" NanoQUOR-Q "song.$format") ||
            fail "skeleton.$format gives another result than song.$format"
    done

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
    for file in sox-24.wav sox-ulaw.wav sox-ima.wav sox-gsm.wav pad-gsm.wav pad-24.wav; do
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
    head -c $(($(stat -L -c %s fast.wav) - 2)) fast.wav >short-fast.wav
    refuses '^zpdsp: short-fast.wav is damaged: read 0\.999997 s of 1\.000000 s\.$' \
        Tessimo-Q short-fast.wav
    refuses '^zpdsp: standard input is damaged: read 0\.999997 s of 1\.000000 s\.$' \
        Tessimo-Q - < <(cat short-fast.wav)
}

# What the common encoders write to a pipe, and to a file: `encoders` names each, the extension of
# its format, and what a cut at a boundary (of a frame or a page) is: damaged, or a shorter whole
# where the format can't tell.
make_encoders() {
    : >encoders
    local name extension boundary to_file to_pipe
    while IFS='|' read -r name extension boundary to_file to_pipe; do
        bash -c "${to_file//OUT/encoder-$name.$extension}" < <(:) 2>/dev/null
        bash -c "$to_pipe" < <(:) >"piped-$name.$extension" 2>/dev/null
        echo "$name $extension $boundary" >>encoders
    done <<'ROWS'
lame|mp3|whole|lame --quiet tone.wav OUT|cat tone.wav | lame --quiet - - | cat
lame-mono-vbr|mp3|whole|lame --quiet -V 4 tone-mono.wav OUT|cat tone-mono.wav | lame --quiet -V 4 - - | cat
flac|flac|whole|flac -s tone.wav -o OUT|cat tone.wav | flac -s - -c | cat
flac-ogg|oga|damaged|flac -s --ogg tone.wav -o OUT|cat tone.wav | flac -s --ogg - -c | cat
oggenc|ogg|damaged|oggenc -Q tone.wav -o OUT|cat tone.wav | oggenc -Q - -o - | cat
opusenc|opus|damaged|opusenc --quiet tone.wav OUT|cat tone.wav | opusenc --quiet - - | cat
ffmpeg-mp3|mp3|whole|ffmpeg -v error -i tone.wav OUT|ffmpeg -v error -i tone.wav -f mp3 - | cat
ffmpeg-flac|flac|whole|ffmpeg -v error -i tone.wav OUT|ffmpeg -v error -i tone.wav -f flac - | cat
ffmpeg-vorbis|ogg|damaged|ffmpeg -v error -i tone.wav -c:a libvorbis OUT|ffmpeg -v error -i tone.wav -c:a libvorbis -f ogg - | cat
ffmpeg-opus|opus|damaged|ffmpeg -v error -i tone.wav -c:a libopus OUT|ffmpeg -v error -i tone.wav -c:a libopus -f ogg - | cat
ffmpeg-flac-ogg|oga|damaged|ffmpeg -v error -i tone.wav -c:a flac OUT|ffmpeg -v error -i tone.wav -c:a flac -f ogg - | cat
sox-flac|flac|whole|sox -R tone.wav OUT|cat tone.raw | sox -R -t raw -r 44100 -c 2 -b 16 -e signed - -t flac - | cat
sox-vorbis|ogg|damaged|sox -R tone.wav OUT|cat tone.raw | sox -R -t raw -r 44100 -c 2 -b 16 -e signed - -t ogg - | cat
ROWS
}

# Each writer's output is read whole by name and through a pipe, with the result of its file, and
# a few also in pieces. A cut inside the headers, or inside a frame or a block, is damaged; so is
# one at a frame's boundary where the size is stated; where it is unsaid, such a cut reads as a
# shorter whole, as the README says. Where a frame is one byte, as in 8-bit mono, and the size is
# unsaid, no cut inside the data can tell.
check_writers() {
    local name states data frame size whole
    make_writers
    while read -r name states; do
        for file in "writer-$name.wav" "pipe-$name.wav"; do
            reads_alike "$file"
        done
        # What arecord records from its null device is what its memory held.
        [[ $name == arecord* ]] || "$zpdsp" NanoQUOR-Q "writer-$name.wav" | cmp -s - named ||
            fail "pipe-$name.wav differs from writer-$name.wav"
        # The offset of the data, and the bytes of a frame or a block.
        read -r data frame < <(perl -0777 -ne '/fmt /g or die "no fmt chunk";
            my $align = unpack("v", substr($_, pos() + 16, 2));
            /data/g or die "no data chunk"; print pos() + 4, " $align\n"' "pipe-$name.wav")
        size=$(stat -L -c %s "pipe-$name.wav")
        whole=$(((size - data) / frame / 4 * 2))
        head -c 30 "pipe-$name.wav" >cut-header.wav
        refuses '^zpdsp: standard input is damaged: read 0\.0 s' NanoQUOR-Q - < <(cat cut-header.wav)
        head -c $((data + whole * frame)) "pipe-$name.wav" >cut-boundary.wav
        head -c $((data + whole * frame + 1)) "pipe-$name.wav" >cut-inside.wav
        if [[ $states == stated ]]; then
            refuses '^zpdsp: standard input is damaged: read [0-9.]* s of [0-9.]* s\.$' \
                NanoQUOR-Q - < <(cat cut-boundary.wav)
        else
            cat cut-boundary.wav | "$zpdsp" NanoQUOR-Q - >/dev/null 2>err ||
                fail "pipe-$name.wav cut at a boundary: $(cat err)"
        fi
        if ((frame > 1)); then
            refuses "^zpdsp: standard input $cut_sentence" NanoQUOR-Q - < <(cat cut-inside.wav)
            refuses "^zpdsp: cut-inside.wav $cut_sentence" NanoQUOR-Q cut-inside.wav
        fi
    done <writers
    for name in lame oggdec ffmpeg-24 sox-gsm; do
        trickle "pipe-$name.wav" | "$zpdsp" NanoQUOR-Q - |
            cmp - <("$zpdsp" NanoQUOR-Q "writer-$name.wav") || fail "pipe-$name.wav in pieces differs"
    done
}

# Each encoder's output, which may differ between its file and its pipe, is read whole by name and
# through a pipe, and cut inside its headers, inside a frame or a page, and at a page.
check_encoders() {
    make_tones
    make_encoders
    local name extension boundary
    while read -r name extension boundary; do
        for file in "encoder-$name.$extension" "piped-$name.$extension"; do
            reads_alike "$file"
            head -c 30 "$file" >cut-header
            refuses '^zpdsp: .*standard input' NanoQUOR-Q - < <(cat cut-header)
            head -c $(($(stat -L -c %s "$file") / 2 + 100)) "$file" >cut-inside
            refuses "^zpdsp: standard input $cut_sentence" NanoQUOR-Q - < <(cat cut-inside)
        done
        # At the start of a page in the middle, the pages that came are whole, and no stream ended.
        if [[ $boundary == damaged ]]; then
            perl -0777 -ne 'my @pages; push @pages, $-[0] while /OggS/g;
                print substr($_, 0, $pages[@pages / 2])' "piped-$name.$extension" >cut-page
            refuses "^zpdsp: standard input $cut_sentence" NanoQUOR-Q - < <(cat cut-page)
        fi
    done <encoders
}

check_allocations() {
    # A decoder's library gets its own error where a callback of ours runs out of memory, and the
    # failure is thrown again once the library has returned.
    "$decoder_allocations" song.wav ima.wav piped-sox-ima.wav song.flac tags.flac song.oga \
        song.ogg skeleton.ogg song.opus song.mp3 || fail "a failed allocation was not reported as such"
}

# The same for a chain, which takes longest, and MP3 that begins inside a frame, is of free format
# or is cut.
check_allocations_more() {
    "$decoder_allocations" chained.opus capture-100.mp3 free.mp3 cut-last-untagged.mp3 ||
        fail "a failed allocation was not reported as such"
}

# check_rows: each row of a table on standard input, a file and `whole` or the sentence that it
# gives (NAME for its name, or "standard input"), read by name and through a pipe. A whole file
# gives the same result both ways.
check_rows() {
    while read -r file sentence; do
        if [[ $sentence == whole ]]; then
            "$zpdsp" NanoQUOR-Q "$file" >named || fail "zpdsp NanoQUOR-Q $file failed"
            cat "$file" | "$zpdsp" NanoQUOR-Q - 2>err | cmp -s - named && [[ ! -s err ]] ||
                fail "NanoQUOR-Q differs for piped $file: $(cat err)"
        else
            refuses "^zpdsp: ${sentence//NAME/standard input}" NanoQUOR-Q - < <(cat "$file")
        fi
        if [[ $sentence == whole ]]; then
            prints . NanoQUOR-Q "$file"
        else
            refuses "^zpdsp: ${sentence//NAME/$file}" NanoQUOR-Q "$file"
        fi
    done
}

# The rows of the WAV and FLAC readers, and what the tags in front say.
check_table() {
    check_rows <<EOF
song.wav whole
id3.wav whole
footer-song.wav whole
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
large-cut-ima.wav NAME is damaged: read 8\.1 s of 330956\.8 s\.$
odd-chunk.wav whole
zeros.wav whole
id3v1.wav whole
odd-unpadded.wav whole
chunk-after.wav whole
piped-sox-24.wav whole
piped-sox-ulaw.wav whole
piped-sox-ima.wav whole
piped-sox-gsm.wav whole
piped-pad-gsm.wav whole
piped-pad-24.wav whole
mpeg.wav NAME is a WAV of MPEG audio, which zpdsp doesn't read; convert it with: ffmpeg -i IN OUT\.wav$
slots-24.wav whole
containers-24.wav whole
no-channels.wav NAME can't be read as WAV: its header gives 0 channels\.$
no-rate.wav NAME can't be read as WAV: its header gives a rate of 0 Hz\.$
no-block.wav whole
wide-block.wav whole
no-bits.wav NAME can't be read as WAV: its header gives integer samples of 0 bits\.$
bits-12.wav whole
riff-only.wav NAME is damaged: read 0\.0 s\.$
header-cut.wav NAME is damaged: read 0\.0 s\.$
frame-cut.wav NAME is damaged: read 30\.0 s\.$
block-cut-ima.wav NAME is damaged: read 30\.0 s\.$
rest-cut-ima.wav NAME is damaged: read 30\.0 s\.$
song.flac whole
header-cut.flac NAME is damaged: read 0\.0 s of 30\.0 s\.$
header-cut-song.ogg NAME is damaged: read 0\.0 s\.$
header-cut-song.opus NAME is damaged: read 0\.0 s\.$
id3.flac whole
footer-song.flac whole
unsaid.flac whole
bare.flac whole
tags.flac whole
junk.flac whole
bare-zeros.flac whole
bare-ape.flac whole
bare-id3v1.flac whole
bare-tags.flac whole
bare-many-zeros.flac whole
cut-song.flac NAME is damaged: read 1[45]\.[0-9] s of 30\.0 s\.$
cut-unsaid.flac NAME is damaged: read 1[45]\.[0-9] s\.$
cut-bare.flac NAME is damaged: read 1[45]\.[0-9] s\.$
bare-junk.flac NAME is damaged: read 30\.0 s\.$
flipped.flac NAME is damaged: read [0-9]*\.[0-9] s of 30\.0 s\.$
EOF
    "$zpdsp" NanoQUOR-Q song-24.wav >packed
    for file in slots-24.wav containers-24.wav; do
        "$zpdsp" NanoQUOR-Q "$file" | cmp -s - packed || fail "$file differs from song-24.wav"
    done
}

# The rows of make_wave, and the samples that each file read gives.
check_wave() {
    local past_2g='[0-9]*\.[0-9]'
    check_rows <<EOF
gst-pipe.wav whole
gst-stopped.wav whole
gst-f32.wav whole
cut-gst-f32.wav NAME is damaged: read 30\.0 s\.$
sndfile-ima.wav whole
rifx-song.wav whole
rifx-song-8.wav whole
rifx-song-24.wav whole
rifx-song-f32.wav whole
rifx-ima.wav NAME is a big-endian WAV of a compressed encoding, which zpdsp doesn't read; convert it with: sox -R IN -b 16 -e signed-integer OUT\.wav$
rf64-pipe.wav whole
rf64.wav whole
bits-20.wav whole
sox-mp3.wav NAME is damaged: read 30\.0 s of 30\.1 s\.$
inside-low-2g.wav whole
outside-low-2g.wav NAME is damaged: read 30\.0 s of $past_2g s\.$
inside-high-2g.wav whole
outside-high-2g.wav NAME is damaged: read 30\.0 s of $past_2g s\.$
inside-low-4g.wav whole
outside-low-4g.wav NAME is damaged: read 30\.0 s of $past_2g s\.$
many-zeros.wav whole
chunk-fits.wav whole
odd-chunk.wav whole
headers-inside.wav whole
headers-outside.wav $refused
unnamed-chunk.wav whole
size-zero-unnamed.wav whole
size-zero-chunks-ima.wav whole
size-zero-sndfile-ima.wav whole
size-zero-padded-gsm.wav whole
EOF
    local same
    while read -r file same; do
        "$zpdsp" NanoQUOR-Q "$file" | cmp -s - <("$zpdsp" NanoQUOR-Q "$same") ||
            fail "$file gives other samples than $same"
    done <<'EOF'
gst-stopped.wav song.wav
sndfile-ima.wav sndfile-ima-decoded.wav
rifx-song.wav song.wav
rifx-song-8.wav song-8.wav
rifx-song-24.wav song-24.wav
rifx-song-f32.wav song-f32.wav
rf64-pipe.wav song.wav
rf64.wav song.wav
bits-12.wav song.wav
no-block.wav song.wav
wide-block.wav song.wav
bits-20.wav song-24.wav
many-zeros.wav song.wav
chunk-fits.wav song.wav
odd-chunk.wav song.wav
headers-inside.wav song.wav
unnamed-chunk.wav song.wav
size-zero-chunks-ima.wav ima.wav
size-zero-sndfile-ima.wav sndfile-ima-decoded.wav
EOF
    # A chunk after the data whose size goes past the end, or that bytes of no chunk follow, is
    # audio that runs on.
    local runs_on='goes on past the 30\.0 s that its WAV header gives'
    for file in chunk-past.wav chunk-then-audio.wav; do
        refuses "^zpdsp: $file $runs_on, with bytes that begin no chunk\.$" NanoQUOR-Q "$file"
        refuses "^zpdsp: standard input $runs_on, as a WAV above 4 GiB does" NanoQUOR-Q - < <(cat "$file")
    done
}

# The rows of the Ogg and MP3 readers, and of the formats that zpdsp refuses.
check_table_more() {
    check_rows <<EOF
song.oga whole
chained.oga whole
cut-song.oga NAME is damaged: read 1[45]\.[0-9] s\.$
link-cut.oga NAME is damaged: read 30\.0 s\.$
vorbis-link.oga NAME changes codec after 30\.0 s, and zpdsp analyses a stream in one codec only\.$
flipped.oga NAME is damaged: read [0-9]*\.[0-9] s\.$
rechained.oga NAME goes on at another rate or with other channels after 30\.0 s, and zpdsp analyses a stream of one kind only\.$
song.ogg whole
mono.ogg whole
footer-song.ogg whole
chained.ogg whole
skeleton.ogg whole
cut-song.ogg NAME is damaged: read 1[45]\.[0-9] s\.$
page-cut.ogg NAME is damaged: read 1[45]\.[0-9] s\.$
page-lost.ogg NAME is damaged: read 14\.9 s\.$
flipped.ogg NAME is damaged: read 16\.2 s\.$
link-cut-4.ogg NAME is damaged: read 30\.0 s\.$
link-cut-20.ogg NAME is damaged: read 30\.0 s\.$
cut-chained.ogg NAME is damaged: read 4[45]\.[0-9] s\.$
same-serial.ogg whole
rechained.ogg NAME goes on at another rate or with other channels after 30\.0 s, and zpdsp analyses a stream of one kind only\.$
codec-change.ogg NAME changes codec after 30\.0 s, and zpdsp analyses a stream in one codec only\.$
side-by-side.ogg NAME holds several audio streams at once, and zpdsp analyses one stream only\.$
song.opus whole
mono.opus whole
footer-song.opus whole
chained.opus whole
skeleton.opus whole
cut-song.opus NAME is damaged: read 1[45]\.[0-9] s\.$
page-cut.opus NAME is damaged: read 1[45]\.[0-9] s\.$
flipped.opus NAME is damaged: read 8\.0 s\.$
link-cut-4.opus NAME is damaged: read 30\.0 s\.$
link-cut-20.opus NAME is damaged: read 30\.0 s\.$
cut-chained.opus NAME is damaged: read 4[45]\.[0-9] s\.$
rechained.opus NAME goes on at another rate or with other channels after 30\.0 s, and zpdsp analyses a stream of one kind only\.$
codec-change.opus NAME changes codec after 30\.0 s, and zpdsp analyses a stream in one codec only\.$
side-by-side.opus NAME holds several audio streams at once, and zpdsp analyses one stream only\.$
song.mp3 whole
tagged.mp3 whole
untagged.mp3 whole
zeros.mp3 whole
counted-zeros.mp3 whole
count-zero.mp3 whole
ape.mp3 whole
vbri.mp3 whole
footer-song.mp3 whole
capture-1.mp3 whole
capture-100.mp3 whole
capture-416.mp3 whole
id3-zeros.mp3 whole
free.mp3 whole
free-untagged.mp3 whole
stray-song.mp3 whole
cut-song.mp3 NAME is damaged: read 1[45]\.[0-9] s of 30\.0 s\.$
cut-tagged.mp3 NAME is damaged: read 1[45]\.[0-9] s of 30\.0 s\.$
cut-vbri.mp3 NAME is damaged: read 1[45]\.[0-9] s of 30\.0 s\.$
lost.mp3 NAME is damaged: read [0-9]*\.[0-9] s\.$
cut-last-untagged.mp3 NAME is damaged: read 30\.0 s\.$
cut-last-free-untagged.mp3 NAME is damaged: read 30\.0 s\.$
stray-untagged.mp3 NAME is damaged: read 30\.0 s\.$
skeleton.oga whole
video.oga whole
joined.ogg whole
joined.opus whole
joined.oga whole
channels.oga NAME goes on at another rate or with other channels after 30\.0 s, and zpdsp analyses a stream of one kind only\.$
lost-inside.mp3 NAME is damaged: read [0-9]*\.[0-9] s\.$
first-page-cut.ogg NAME is damaged: read 0\.0 s\.$
first-frame-cut.mp3 NAME is damaged: read 0\.0 s\.$
tag-cut.mp3 NAME is damaged: read 0\.0 s\.$
header-cut-1.mp3 NAME is damaged: read [0-9]*\.[0-9] s\.$
header-cut-2.mp3 NAME is damaged: read [0-9]*\.[0-9] s\.$
header-cut-3.mp3 NAME is damaged: read [0-9]*\.[0-9] s\.$
song.aiff $refused
song.au $refused
song.w64 $refused
song.voc $refused
song.raw $refused
song.aac $refused
EOF
}

check_memory() {
    keep_no_freed_memory
    # The watch on the pages forgets each stream that has ended, so that the memory that zpdsp takes
    # doesn't grow on an endless pipe of links, here empty ones: 400,000 of them held would take
    # some 25 MB more than 4,000 do. An exit of 1 is a sentence where a crash is another status.
    [[ -x /usr/bin/time ]] || fail "GNU time is needed"
    sox -R -n -r 44100 link.ogg synth 5 sine 300-2000
    perl -e "$ogg_perl"'print ogg_page(6, $_, 0, "") for 1 .. 400_000' >empty-links
    # most_resident LINKS: into `kilobytes`, the most memory that zpdsp took.
    most_resident() {
        local status=0
        { cat link.ogg && head -c $((28 * $1)) empty-links; } |
            /usr/bin/time -o resident -f %M "$zpdsp" NanoQUOR-Q - >/dev/null 2>&1 || status=$?
        ((status == 1)) || fail "zpdsp exited with $status after $1 empty links"
        kilobytes=$(tail -n 1 resident)
    }
    most_resident 4000
    few=$kilobytes
    most_resident 400000
    ((kilobytes < few + 8000)) ||
        fail "after 400,000 empty links zpdsp takes $kilobytes KB, and $few KB after 4,000"

    # An hour of noise at 8 kHz through a pipe (measured_minutes), in every format, takes no more
    # memory than a few seconds do: what has been read is let go. Opus, whose decoding takes
    # longest, has a part of its own.
    sox -R -n -r 8000 -c 1 -b 16 -t raw hour.raw synth $((60 * $(measured_minutes))) whitenoise vol 0.5
    local raw=(--force-raw-format --endian=little --sign=signed --channels=1 --bps=16
        --sample-rate=8000)
    sox -R -t raw -r 8000 -c 1 -b 16 -e signed hour.raw hour.wav
    flac --silent "${raw[@]}" -o hour.flac hour.raw &
    flac --silent --ogg "${raw[@]}" -o hour.oga hour.raw &
    oggenc --quiet hour.wav -o hour.ogg &
    lame --quiet -b 32 hour.wav hour.mp3 &
    wait
    local format most
    most=$(most_kilobytes)
    for format in wav flac oga ogg mp3; do
        cat "hour.$format" | /usr/bin/time -o resident -f %M "$zpdsp" ACR - >/dev/null 2>err ||
            fail "ACR on hour.$format through a pipe failed: $(cat err)"
        (($(tail -n 1 resident) <= most)) ||
            fail "ACR on an hour of $format through a pipe takes $(tail -n 1 resident) KB"
    done
}

# A WAV above 4 GiB whose sizes wrapped, as SoX writes one, here of 64-bit floats, which hold the
# least audio in those bytes, and sparse, so that it takes no room on the disk. By name its size
# tells, and all of it is read; through a pipe the audio goes on past the size that it states.
check_wrapped() {
    local data=$((4380000000 / 16 * 16))
    DATA=$data perl -e 'my $data = $ENV{DATA};
        print pack("a4Va4a4VvvVVvva4V", "RIFF", (36 + $data) % 2**32, "WAVE", "fmt ", 16, 3, 2,
            44100, 16 * 44100, 16, 64, "data", $data % 2**32)' >wrapped.wav
    truncate -s $((44 + data)) wrapped.wav
    # Tessimo passes over silence fastest, and says how much it read.
    refuses '^zpdsp: Tessimo-Q has no result for wrapped.wav: .* in the 6207\.48 s read\.$' \
        Tessimo-Q wrapped.wav
    refuses '^zpdsp: standard input goes on past the 120\.5 s that its WAV header gives, as a WAV above 4 GiB does' \
        Tessimo-Q - < <(cat wrapped.wav)
}

# A capture of what a writer to a pipe gave, longer than the placeholder that it left for the size
# (LAME's and opusdec's 0x7fffffff), sparse as in check_wrapped: by name as through a pipe, all of
# it is read.
check_captured() {
    perl -e 'print pack("a4Va4a4VvvVVvva4V", "RIFF", 0x7fffffff + 36, "WAVE", "fmt ", 16, 3, 2,
        44100, 16 * 44100, 16, 64, "data", 0x7fffffff)' >captured.wav
    truncate -s $((44 + 2300000000)) captured.wav
    refuses '^zpdsp: Tessimo-Q has no result for captured.wav: .* in the 3259\.63 s read\.$' \
        Tessimo-Q captured.wav
    refuses '^zpdsp: Tessimo-Q has no result for standard input: .* in the 3259\.63 s read\.$' \
        Tessimo-Q - < <(cat captured.wav)
}

# A capture of SoX's through a pipe, longer than its placeholder 0x7ffff000, sparse as in
# check_wrapped, whose audio past that size begins with the name of a chunk and a size that goes
# past the end: by name as through a pipe, all of it is read. And a WAV above 4 GiB whose sizes
# wrapped, of 24-bit mono, whose odd size a pad byte follows: by name all of it is read, as it is
# without the pad; with a byte more, the size tells no wrap, and the audio runs on.
check_beyond() {
    perl -e 'print pack("a4Va4a4VvvVVvva4V", "RIFF", 0x7ffff000 + 36, "WAVE", "fmt ", 16, 3, 2,
        44100, 16 * 44100, 16, 64, "data", 0x7ffff000)' >captured.wav
    truncate -s $((44 + 2300000000)) captured.wav
    printf 'LIST\0\0\0\1' | dd of=captured.wav bs=1 seek=$((44 + 0x7ffff000)) conv=notrunc status=none
    refuses '^zpdsp: Tessimo-Q has no result for captured.wav: .* in the 3259\.63 s read\.$' \
        Tessimo-Q captured.wav
    refuses '^zpdsp: Tessimo-Q has no result for standard input: .* in the 3259\.63 s read\.$' \
        Tessimo-Q - < <(cat captured.wav)
    local data=$((2 ** 32 + 5)) extra seconds
    while read -r extra seconds; do
        DATA=$data perl -e 'my $data = $ENV{DATA};
            print pack("a4Va4a4VvvVVvva4V", "RIFF", (37 + $data) % 2**32, "WAVE", "fmt ", 16, 1,
                1, 44100, 3 * 44100, 3, 24, "data", $data % 2**32)' >wrapped.wav
        truncate -s $((44 + data + extra)) wrapped.wav
        if [[ $seconds == runs-on ]]; then
            refuses '^zpdsp: wrapped.wav goes on past the 0\.0 s that its WAV header gives, with bytes that begin no chunk\.$' \
                Tessimo-Q wrapped.wav
        else
            refuses "^zpdsp: Tessimo-Q has no result for wrapped.wav: .* in the $seconds s read\.$" \
                Tessimo-Q wrapped.wav
        fi
    done <<'EOF'
1 32463.84
2 runs-on
EOF
}

# Zeros after a WAV's data end it where they are fewer than 4 GiB, which the audio of a WAV whose
# size wrapped goes on past its stated size: through a pipe more are refused, and by name they are
# read as the wrap's silence. Sparse, as in check_wrapped.
check_trailing() {
    sox -R -n -r 44100 -c 2 -b 16 noise.wav synth 5 pinknoise
    sox -R -n -r 44100 -c 2 -b 16 quiet.wav trim 0 5
    local below=$((2 ** 32 - 1)) wrap=$((2 ** 32))
    cp noise.wav zeros-below.wav
    truncate -s $(($(stat -c %s noise.wav) + below)) zeros-below.wav
    cp quiet.wav zeros-wrap.wav
    truncate -s $(($(stat -c %s quiet.wav) + wrap)) zeros-wrap.wav
    prints . NanoQUOR-Q zeros-below.wav
    cat zeros-below.wav | "$zpdsp" NanoQUOR-Q - | cmp - out ||
        fail "zeros-below.wav through a pipe differs from the file by name"
    refuses '^zpdsp: standard input goes on past the 5\.0 s that its WAV header gives, as a WAV above 4 GiB does, whose sizes wrap; give zpdsp the file by name\.$' \
        NanoQUOR-Q - < <(cat zeros-wrap.wav)
    refuses '^zpdsp: Tessimo-Q has no result for zeros-wrap.wav: .* in the 24352\.88 s read\.$' \
        Tessimo-Q zeros-wrap.wav
}

# Opus as joined files of a minute, sixty of them (measured_minutes), which its encoder makes in a
# fifth of the time an hour takes.
check_memory_opus() {
    keep_no_freed_memory
    sox -R -n -r 8000 -c 1 -b 16 minute.wav synth 60 whitenoise vol 0.5
    opusenc --quiet minute.wav minute.opus
    local minutes
    minutes=$(measured_minutes)
    for ((minute = 0; minute < minutes; minute++)); do
        cat minute.opus
    done >hour.opus
    cat hour.opus | /usr/bin/time -o resident -f %M "$zpdsp" ACR - >/dev/null 2>err ||
        fail "ACR on hour.opus through a pipe failed: $(cat err)"
    (($(tail -n 1 resident) <= $(most_kilobytes))) ||
        fail "ACR on an hour of Opus through a pipe takes $(tail -n 1 resident) KB"
}

# What the MPEG and Ogg readers must find past the cases that their rows name: Ogg FLAC in its
# first mapping, an MP3 behind an ID3v2 tag that states no size, the edges of what is looked at in
# front of the audio, and every frame size of MPEG audio.
make_mpeg_ogg_audio() {
    # The first mapping of FLAC in Ogg sends the native stream as it comes: a packet of "fLaC"
    # alone, then STREAMINFO and the other metadata blocks, then a frame in each packet. From
    # flac's second mapping, whose first packet holds the first two behind 9 bytes of its own.
    perl -0777 -ne "$ogg_perl"'
        my ($head, @pages) = ogg_pages($_);
        substr($head, 28, 13) eq "\x7fFLAC\1\0\0\3fLaC" or die "song.oga begins no FLAC mapping\n";
        my $serial = unpack("V", substr($head, 14, 4));
        print ogg_page(2, $serial, 0, "fLaC"), ogg_page(0, $serial, 1, substr($head, 41, 38));
        for my $page (@pages) {
            substr($page, 18, 4) = pack("V", unpack("V", substr($page, 18, 4)) + 1);
            substr($page, 22, 4) = "\0" x 4;
            substr($page, 22, 4) = pack("V", page_crc($page));
            print $page;
        }' song.oga >first-mapping.oga
    flac --silent --test first-mapping.oga || fail "flac can't read first-mapping.oga"
    cat first-mapping.oga song.oga >mappings.oga
    cut first-mapping.oga 1 2
    # FFmpeg writes an MP3 with a cover to a pipe behind an ID3v2 tag whose size stays 0, of either
    # version, and the same audio without one.
    ffmpeg -v error -f lavfi -i 'color=c=gray:s=128x128,noise=alls=100:allf=t:all_seed=7' \
        -frames:v 1 cover.png < <(:)
    ffmpeg -v error -i song.wav -f mp3 - < <(:) | cat >coverless.mp3
    for version in 3 4; do
        ffmpeg -v error -i coverless.mp3 -i cover.png -map 0 -map 1 -c copy -id3v2_version $version \
            -f mp3 - < <(:) | cat >"cover-$version.mp3"
        [[ $(od -An -tx1 -j 6 -N 4 "cover-$version.mp3") == ' 00 00 00 00' ]] ||
            fail "cover-$version.mp3 states the size of its tag"
        head -c 30000 "cover-$version.mp3" >"tag-cut-cover-$version.mp3"
    done
    # Zeros before an MP3 are looked past up to 1 MiB, and a frame is looked for in the next
    # 6,912 bytes: the most that are read, and one more.
    for zeros in 6912 6913; do
        { head -c $((1048576 + zeros)) /dev/zero && cat song.mp3; } >"zeros-$zeros.mp3"
    done
    # Joined MP3s without a frame count, with an ID3v1 tag after the first.
    for file in cbr-untagged.mp3 untagged.mp3; do
        cat "$file" "$file" >"joined-$file"
        { cat "$file" && id3v1 && cat "$file"; } >"joined-id3v1-$file"
    done
    # Each MPEG version (3 for MPEG-1, 2 for MPEG-2, 0 for MPEG-2.5) and layer, at every bitrate
    # of its table in turn, with padding and without, in silent frames: four rounds of them, and of
    # layer I, whose frames are shortest, as many as last as long at MPEG-2.5's rate. Zeros in the
    # 22 bytes after the header, all that the shortest frame holds, allocate no bits, and the rest,
    # which no frame reads, is not zeros, which the walk through the frames would pass over.
    for version in 3 2 0; do
        for layer in 1 2 3; do
            VERSION=$version LAYER=$layer perl -e 'my ($version, $layer) = @ENV{qw(VERSION LAYER)};
                my $kbps = $version == 3 ?
                    ([32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448],
                     [32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384],
                     [32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320])[$layer - 1] :
                    $layer == 1 ? [32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256] :
                    [8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160];
                my $rate = {3 => 44100, 2 => 22050, 0 => 11025}->{$version};
                for (1 .. ($layer == 1 ? 16 * $rate / 44100 : 4)) { for my $index (1 .. 14) {
                    for my $padding (0, 1) {
                        my $bitrate = 1000 * $kbps->[$index - 1];
                        my $bytes = $layer == 1 ? 4 * (int(12 * $bitrate / $rate) + $padding) :
                            int(($layer == 3 && $version != 3 ? 72 : 144) * $bitrate / $rate) +
                            $padding;
                        print pack("C4", 0xff, 0xe1 | $version << 3 | (4 - $layer) << 1,
                            $index << 4 | $padding << 1, 0xc0), "\0" x 22, "U" x ($bytes - 26);
                    } } }' >"table-$version-$layer.mp3"
            # A capture that begins inside the first frame is read from the second.
            tail -c +2 "table-$version-$layer.mp3" >"capture-table-$version-$layer.mp3"
        done
    done
    # Other streams of a link may begin before its audio: 3, and 15, the most that are looked
    # past, each of a page that begins it and one that ends it; and 16.
    for file in song.ogg song.opus song.oga; do
        for streams in 3 15 16; do
            STREAMS=$streams perl -0777 -ne "$ogg_perl"'my @pages = ogg_pages($_);
                my @streams = map { 200 + $_ } 1 .. $ENV{STREAMS};
                print((map { ogg_page(2, $_, 0, "lead") } @streams), shift @pages, shift @pages,
                    (map { ogg_page(4, $_, 1, "") } @streams), @pages)' "$file" >"streams-$streams-$file"
        done
    done
    # Joined files that share a serial number, and a third whose serial is the one that the second
    # is given.
    for format in ogg opus; do
        reserial "song.$format" 8 >"serial-8.$format"
        cat "second.$format" "second.$format" "serial-8.$format" >"shared-serial.$format"
    done
    # 12,789 frames at 44.1 kHz are 0.29 s, which a double holds a little below.
    sox -R song.wav exact.wav trim 0 12789s
}

check_mpeg_ogg() {
    check_rows <<EOF
first-mapping.oga whole
mappings.oga whole
cut-first-mapping.oga NAME is damaged: read 1[45]\.[0-9] s\.$
cover-3.mp3 whole
cover-4.mp3 whole
tag-cut-cover-3.mp3 NAME is damaged: read 0\.0 s\.$
tag-cut-cover-4.mp3 NAME is damaged: read 0\.0 s\.$
zeros-6912.mp3 whole
zeros-6913.mp3 ${refused}
joined-id3v1-cbr-untagged.mp3 whole
joined-id3v1-untagged.mp3 whole
streams-16-song.ogg ${refused}
streams-16-song.opus ${refused}
streams-16-song.oga ${refused}
EOF
    same_result() {
        "$zpdsp" NanoQUOR-Q "$1" | cmp -s - <("$zpdsp" NanoQUOR-Q "$2") || fail "$1 differs from $2"
    }
    same_result first-mapping.oga song.oga
    same_result zeros-6912.mp3 song.mp3
    for file in cbr-untagged.mp3 untagged.mp3; do
        same_result "joined-id3v1-$file" "joined-$file"
    done
    for version in 3 4; do
        same_result "cover-$version.mp3" coverless.mp3
    done
    for file in song.ogg song.opus song.oga; do
        for streams in 3 15; do
            same_result "streams-$streams-$file" "$file"
        done
    done
    lasts() {
        [[ $(duration "$1") == "<DURATION UNITS=\"ms\">$2<" ]] || fail "$1 lasts $(duration "$1")"
    }
    lasts mappings.oga 60000
    for format in ogg opus; do
        lasts "shared-serial.$format" 90000
    done
    # Every frame is read: rounds of 28 frames of 384 samples (layer I), 1,152, or 576 (layer III
    # after MPEG-1).
    local version layer rate samples rounds
    for version in 3 2 0; do
        rate=$((44100 >> (version == 3 ? 0 : version == 2 ? 1 : 2)))
        for layer in 1 2 3; do
            samples=$((layer == 1 ? 384 : layer == 3 && version != 3 ? 576 : 1152))
            rounds=$((layer == 1 ? 16 * rate / 44100 : 4))
            lasts "table-$version-$layer.mp3" $((rounds * 28 * samples * 1000 / rate))
            lasts "capture-table-$version-$layer.mp3" $(((rounds * 28 - 1) * samples * 1000 / rate))
        done
    done
    # The too-short explanations give what was read rounded as the damage sentence does.
    refuses '^zpdsp: NanoQUOR-Q has no result for exact.wav: the audio is too short, 290 ms of' \
        NanoQUOR-Q exact.wav
    refuses '^zpdsp: TVR5 has no result for exact.wav: the audio is too short; a stream of 0\.29 s gives' \
        TVR5 exact.wav
    refuses '^zpdsp: QUOR-R has no result for exact.wav: the module found the 0\.29 s read silent' \
        QUOR-R exact.wav
}

# MPEG audio in every container that FFmpeg puts it into here, at several bitrates, is refused
# before its frames are looked for, and the command that zpdsp gives converts all of it.
check_containers() {
    sox -R -n -r 44100 -c 2 -b 16 tone.wav synth 1 sine 200-3000 pinknoise vol 0.5
    # refused_whole FILE: refused by name and through a pipe with FFmpeg's command, which, run as
    # given, gives a WAV that zpdsp reads, with all the audio. RF64 is a WAV, of MPEG audio.
    refused_whole() {
        local command sentence=$refused
        [[ $1 != *.wav ]] ||
            sentence="NAME is a WAV of MPEG audio, which zpdsp doesn't read; convert it with: ffmpeg -i IN OUT\.wav$"
        refuses "^zpdsp: ${sentence//NAME/$1}" NanoQUOR-Q "$1"
        refuses "^zpdsp: ${sentence//NAME/standard input}" NanoQUOR-Q - < <(cat "$1")
        command=$(sed 's/.*convert it with: //' err)
        command=${command//IN/$1}
        rm -f converted.wav
        ${command//OUT/converted} < <(:) 2>/dev/null || fail "$command failed"
        prints . NanoQUOR-Q converted.wav
        (($(sox --info -s converted.wav) >= 44100)) ||
            fail "$command gave $(sox --info -s converted.wav) frames"
    }
    local extension codecs options codec bitrates bitrate file
    while read -r extension codecs options; do
        for codec in ${codecs//,/ }; do
            [[ $codec == mp2 ]] && bitrates="96k 192k" || bitrates="64k 320k"
            for bitrate in $bitrates; do
                file=${codec#lib}-$bitrate.$extension
                # shellcheck disable=SC2086
                ffmpeg -v error -i tone.wav -c:a "$codec" -b:a $bitrate $options "$file" < <(:) ||
                    fail "ffmpeg wrote no $file"
                refused_whole "$file"
            done
        done
    done <<'EOF'
mpg mp2,libmp3lame -f mpeg
vob mp2,libmp3lame -f vob
dvd.mpg mp2,libmp3lame -f dvd
ts mp2,libmp3lame -f mpegts
m2ts mp2,libmp3lame -f mpegts -mpegts_m2ts_mode 1
avi mp2,libmp3lame -f avi
mkv mp2,libmp3lame -f matroska
mov mp2,libmp3lame -f mov
mp4 mp2,libmp3lame -f mp4
ismv mp2,libmp3lame -f ismv
f4v libmp3lame -f f4v
flv libmp3lame -f flv
asf mp2,libmp3lame -f asf
wtv mp2,libmp3lame -f wtv
nut mp2,libmp3lame -f nut
swf libmp3lame -f swf
caf mp2,libmp3lame -f caf
w64 mp2,libmp3lame -f w64
rf64.wav mp2,libmp3lame -f wav -rf64 always
EOF
    # A capture of a transport stream begins inside a packet.
    for file in mp2-192k.ts mp2-192k.m2ts; do
        tail -c +101 "$file" >"capture-$file"
        refused_whole "capture-$file"
    done
}

if [[ $part == make ]]; then
    command -v sox >/dev/null && command -v lame >/dev/null && command -v opusenc >/dev/null &&
        command -v flac >/dev/null || fail "SoX, LAME, opusenc and flac are needed"
    rm -rf "$audio"
    mkdir -p "$audio"
    cd "$audio"
    make_audio
    make_wave
    make_mpeg_ogg_audio
    # A part that wrote over one of them would fail.
    chmod a-w ./*
else
    # In a folder of its own, with the files made once where the part reads them.
    work=$audio-$part
    rm -rf "$work"
    mkdir -p "$work"
    cd "$work"
    trap 'rm -r "$work"' EXIT
    if [[ $part != @(writers|encoders|memory|memory_opus|wrapped|captured|beyond|trailing|containers) ]]; then
        [[ -d $audio ]] || fail "$audio is missing: the part make makes it"
        ln -s "$audio"/* .
    fi
    "check_$part"
fi
