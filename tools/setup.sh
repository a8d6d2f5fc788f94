# Shared by ./run and ./check. Whatever it prints goes to standard error.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# need_packages PACKAGE...: installs the Debian packages that are missing.
need_packages() {
    local package missing=()
    command -v dpkg-query >/dev/null || return 0  # not Debian: CMake will name what it lacks
    local native known
    native=$(dpkg --print-architecture)
    for package in "$@"; do
        # One line for each architecture that the package is known for. Only the machine's own, or
        # one for all, builds here. The lines are read whole first: a grep that stops at the first
        # match would leave dpkg-query writing into a closed pipe, which pipefail counts as missing.
        known=$(dpkg-query -W -f='${db:Status-Status} ${Architecture}\n' "$package" 2>/dev/null) ||
            true
        grep -qxE "installed ($native|all)" <<<"$known" || missing+=("$package")
    done
    ((${#missing[@]} > 0)) || return 0

    local as_root=(env DEBIAN_FRONTEND=noninteractive)
    if ((EUID != 0)); then
        if ! sudo -n true 2>/dev/null; then
            echo "Some packages are missing. Install them with:"
            echo "    sudo apt-get update && sudo apt-get install ${missing[*]}"
            return 1
        fi
        as_root=(sudo "${as_root[@]}")
    fi
    "${as_root[@]}" apt-get update
    "${as_root[@]}" apt-get install --yes --no-install-recommends "${missing[@]}"
} >&2 </dev/null

# What the libraries and zpdsp need to build, and what the tests need besides. SoX, LAME, opusenc
# and flac make the audio of zpdsp's test, with GStreamer, libsndfile's programs, mpv and VLC,
# the other writers that it reads; GNU time measures its memory, and MPFR gives the elementary
# functions' test their exact values.
build_needs=(g++ cmake ninja-build pkgconf zlib1g-dev libflac-dev libogg-dev libvorbis-dev
    libopusfile-dev libmpg123-dev libsndfile1-dev)
test_needs=(libgtest-dev libgmock-dev libbenchmark-dev libmpfr-dev locales sox lame opus-tools flac
    time vorbis-tools mpg123 ffmpeg alsa-utils espeak-ng gstreamer1.0-tools
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good sndfile-programs libsox-fmt-mp3 mpv vlc-bin
    vlc-plugin-base)

# At most this many jobs at once in the build, the tests and clang-tidy; by default one a core.
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}

# configure PRESET [programs]
#
# With "programs", as ./run asks, a new folder is made without the tests, and what only they need is
# not installed. The release folder that ./run made gets the tests when they are wanted.
configure() {
    local folder=$root/build/$1
    if [[ ${2-} == programs ]]; then
        need_packages "${build_needs[@]}"
        [[ -f $folder/build.ninja ]] || cmake -S "$root" --preset "$1" -DZPSDK_BUILD_TESTS=OFF
        return
    fi
    need_packages "${build_needs[@]}" "${test_needs[@]}"
    if [[ ! -f $folder/build.ninja ]]; then
        cmake -S "$root" --preset "$1"
    elif [[ $1 == release ]] && grep -qx 'ZPSDK_BUILD_TESTS:BOOL=OFF' "$folder/CMakeCache.txt"; then
        cmake -S "$root" --preset "$1" -DZPSDK_BUILD_TESTS=ON
    fi
} >&2 </dev/null

# build PRESET [TARGET...]
build() {
    configure "$1"
    build_configured "$@"
} >&2 </dev/null

# build_programs PRESET TARGET...: for ./run, without the tests where they were never built.
build_programs() {
    configure "$1" programs
    build_configured "$@"
} >&2 </dev/null

build_configured() {
    ninja -C "$root/build/$1" -j "$jobs" "${@:2}" |
        sed '/^ninja: \(Entering\|no work\)/d; /Re-checking glob/d'
}
