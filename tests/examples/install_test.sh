#!/usr/bin/env bash
# usage: install_test.sh BUILD-FOLDER SOURCE-FOLDER
#
# Installs the build, moves the tree, and builds the minimal client against it in both ways.
set -euo pipefail
client=$2/examples/minimal_client
cd "$(mktemp -d)"
trap 'rm -r "$PWD"' EXIT

diff <(sed -n '/^```c$/,/^```$/{/^```/!p}' "$2/README.md") "$client/minimal_client.c"

cmake --install "$1" --prefix "$PWD/elsewhere"
mv elsewhere sdk
sdk/bin/zpdsp --version

cmake -S "$client" -B with_cmake -G Ninja -DCMAKE_PREFIX_PATH="$PWD/sdk"
cmake --build with_cmake

PKG_CONFIG_PATH=$(dirname "$(find "$PWD/sdk" -name zpsdk_dsp.pc)")
export PKG_CONFIG_PATH
read -ra flags < <(pkg-config --cflags --libs zpsdk_dsp)
cc -std=c99 "$client/minimal_client.c" "${flags[@]}" -o with_pkg_config \
    -Wl,-rpath,"$(pkg-config --variable=libdir zpsdk_dsp)"

# Any bytes are audio.
seq 100000 >pcm
with_cmake/minimal_client <pcm >fingerprint
grep -c '<FP_BLOCK ' fingerprint
./with_pkg_config <pcm | cmp - fingerprint
