# Shared by ./run and ./check. Whatever it prints goes to standard error.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# need_packages PACKAGE...: installs the Debian packages that are missing.
need_packages() {
    local package missing=()
    command -v dpkg-query >/dev/null || return 0  # not Debian: CMake will name what it lacks
    for package in "$@"; do
        [[ $(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null) == installed ]] ||
            missing+=("$package")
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

# configure PRESET
configure() {
    # SoX, LAME, opusenc and flac make the audio of zpdsp's test, GNU time measures its memory, and
    # MPFR gives the elementary functions' test their exact values.
    need_packages g++ cmake ninja-build pkgconf zlib1g-dev libflac-dev libogg-dev libvorbis-dev \
        libopusfile-dev libmpg123-dev libsndfile1-dev libgtest-dev libgmock-dev libbenchmark-dev \
        libmpfr-dev locales sox lame opus-tools flac time vorbis-tools mpg123 ffmpeg alsa-utils \
        espeak-ng
    [[ -f $root/build/$1/build.ninja ]] || cmake -S "$root" --preset "$1"
} >&2 </dev/null

# build PRESET [TARGET...]
build() {
    configure "$1"
    ninja -C "$root/build/$1" "${@:2}" | sed '/^ninja: \(Entering\|no work\)/d; /Re-checking glob/d'
} >&2 </dev/null
