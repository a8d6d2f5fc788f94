#!/usr/bin/env bash
# usage: install_test.sh BUILD-FOLDER SOURCE-FOLDER
#
# Installs the build into a folder of a fresh home with the README's commands, which also build the
# README's client against it, and runs the client. Builds it with CMake as the README says too. Then
# moves the tree, and runs the client through LD_LIBRARY_PATH and built against the moved tree.
set -euo pipefail
readme=$2/README.md
client=$2/examples/minimal_client
cd "$(mktemp -d)"
trap 'rm -r "$PWD"' EXIT

diff <(sed -n '/^```c$/,/^```$/{/^```/!p}' "$readme") "$client/minimal_client.c"

# The commands for a folder of one's own, to be run where they would be run in a clone.
awk '/^```sh$/ { block = ""; inside = 1; next }
     /^```$/ { if (inside && block ~ /--prefix/) printf "%s", block; inside = 0; next }
     inside { block = block $0 "\n" }' "$readme" >commands
grep -q 'PKG_CONFIG_PATH' commands
mkdir home build
ln -s "$1" build/release
ln -s "$2/examples" examples

# Any bytes are audio.
seq 100000 >pcm
(
    export HOME=$PWD/home
    source ./commands
    ./minimal_client <pcm >fingerprint
    cmake -S "$client" -B with_cmake -G Ninja
    cmake --build with_cmake
    with_cmake/minimal_client <pcm | cmp - fingerprint
)
grep -c '<FP_BLOCK ' fingerprint

mv home/zpsdk sdk
sdk/bin/zpdsp --version
LD_LIBRARY_PATH=$PWD/sdk/lib ./minimal_client <pcm | cmp - fingerprint

cmake -S "$client" -B moved -G Ninja -DCMAKE_PREFIX_PATH="$PWD/sdk"
cmake --build moved
moved/minimal_client <pcm | cmp - fingerprint
