#!/usr/bin/env bash
# usage: compare_results.sh LINUX-DUMP WINDOWS-DUMP FOLDER
#
# Runs dump_results of both systems, the Windows one under Wine, on the synthetic signal and on
# three tracks of real music, each in stereo and mono at 44100 and 22050 Hz, and compares their
# results to the byte. FOLDER keeps the audio, made repeatably by SoX's -R, and the results.
set -euo pipefail
compare=$(realpath "$(dirname "$0")/compare.awk")
linux=$(realpath "$1")
windows=$(realpath "$2")
mkdir -p "$3"
cd "$3"

music=/usr/share/games/singularity/music
runs=()
for track in Awakening Coherence "Through Space"; do
    for rate in 44100 22050; do
        for channels in 2 1; do
            pcm="${track// /_}-$rate-$channels.raw"
            [[ -s $pcm ]] || sox -R "$music/$track.ogg" -t raw -r "$rate" -e signed -b 16 -c "$channels" \
                -L "$pcm"
            runs+=("$pcm $rate $channels")
        done
    done
done

# run NAME PROGRAM [ARGUMENTS]: the results go to NAME.linux or NAME.windows.
run_both() {
    local name=$1
    shift
    "$linux" "$@" >"$name.linux"
    wine "$windows" "$@" >"$name.windows" </dev/null
}

run_both synthetic
# Each track on its own, and as many at once as there are cores, or as the job limit allows.
export -f run_both
export linux windows
printf '%s\n' "${runs[@]}" | xargs -P "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" -L 1 \
    bash -c 'run_both "${0%.raw}" "$0" "$1" "$2"'

failed=0
for name in synthetic "${runs[@]%%.raw *}"; do
    printf '%-28s ' "$name"
    awk -f "$compare" "$name.linux" "$name.windows" || failed=1
done
exit $failed
