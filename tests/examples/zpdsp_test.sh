#!/usr/bin/env bash
# usage: zpdsp_test.sh ZPDSP SOURCE-FOLDER
set -euo pipefail
zpdsp=$1
clip=$2/examples/clip.flac
cd "$(mktemp -d)"
trap 'rm -r "$PWD"' EXIT

fail() {
    echo "$*"
    exit 1
}

# prints PATTERN ARGUMENT...
prints() {
    "$zpdsp" "${@:2}" >out || fail "zpdsp ${*:2} failed"
    grep -q -- "$1" out || fail "zpdsp ${*:2} did not print $1"
}

# refuses PATTERN ARGUMENT...: one line on standard error, nothing else, and a failing exit.
refuses() {
    ! "$zpdsp" "${@:2}" >out 2>err || fail "zpdsp ${*:2} succeeded"
    [[ ! -s out && $(wc -l <err) == 1 ]] && grep -q -- "$1" err || fail "zpdsp ${*:2}: $(cat err)"
}

# silence FILE RATE CHANNELS SECONDS: a Sun audio file, whose header is six big-endian words.
silence() {
    local header
    header=$(printf '%08x' 0x2e736e64 24 0xffffffff 3 "$2" "$3" | sed 's/../\\x&/g')
    { printf '%b' "$header" && head -c $(($2 * $3 * $4 * 2)) /dev/zero; } >"$1"
}

prints '^zpdsp 3.06.1.3084' --version
prints '^usage: ' --help

# Every name that is listed with rates gives a result, and no other does.
"$zpdsp" --list | tail -n +2 >list
while read -r name rest; do
    if [[ $rest == *none ]]; then
        refuses "$name .*(result 0x90a1" "$name" "$clip"
    else
        prints . "$name" "$clip"
    fi
done <list

prints '<FP_BLOCK ' QUOR-Q-3s-MQ "$clip"
cat "$clip" | "$zpdsp" quor-q-3s-mq - | cmp - out

silence quiet.au 44100 2 5
silence short.au 44100 1 1
silence video.au 48000 2 1
silence surround.au 44100 6 1
prints 'silence' ACR quiet.au
refuses 'Cannot open missing.wav' QUOR-R missing.wav
refuses 'Cannot read list as' QUOR-R list
refuses 'no algorithm named Nothing.*0x90a1000b' Nothing "$clip"
refuses '48000 Hz.*sox.*0x90a1000b' Chroma video.au
refuses 'one or two channels.*0x90a1000b' QUOR-R surround.au
refuses 'is silent' QUOR-R quiet.au
refuses 'too short.*0x10a101a4' QUOR-Q-3s-MQ short.au
