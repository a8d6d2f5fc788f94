#!/usr/bin/env bash
# usage: windows_install_test.sh WINDOWS-BUILD-FOLDER LINUX-CLIENT
#
# Installs the Windows build as the README says, and checks what that gives. Builds the README's
# client against the installed tree with pkg-config, with CMake and with the .lib import libraries,
# and runs each under Wine on real music, which must give the Linux client's fingerprint.
set -euo pipefail
source=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath "$1")
linux_client=$(realpath "$2")
cd "$(mktemp -d)"
trap 'rm -r "$PWD"' EXIT

cmake --install "$build" --prefix sdk >/dev/null

diff <(find sdk -type f -printf '%P\n' | LC_ALL=C sort) - <<'EOF'
bin/ZPSDK_MANAGER.dll
bin/zpsdk_dsp.dll
include/zpsdk/dsp.h
include/zpsdk/dsp_interface.h
include/zpsdk/host.h
include/zpsdk/linkage.h
include/zpsdk/manager.h
include/zpsdk/result.h
lib/ZPSDK_MANAGER.lib
lib/cmake/zpsdk_dsp/zpsdk_dspConfig-release.cmake
lib/cmake/zpsdk_dsp/zpsdk_dspConfig.cmake
lib/cmake/zpsdk_dsp/zpsdk_dspConfigVersion.cmake
lib/libzpsdk_dsp.dll.a
lib/libzpsdk_manager.dll.a
lib/pkgconfig/zpsdk_dsp.pc
lib/zpsdk_dsp.lib
EOF

# Each .lib imports every name of its module-definition file. The client linked with them shows
# that they name the right DLLs, and the right ordinals for what it calls.
for library in zpsdk_dsp:src/common/zpsdk_dsp ZPSDK_MANAGER:host; do
    def=$source/${library#*:}/exports.def
    diff <(x86_64-w64-mingw32-nm "sdk/lib/${library%:*}.lib" | sed -n 's/^.* I __imp_//p' | sort) \
        <(awk '$1 == "EXPORTS" { inside = 1; next } inside && NF { print $1 }' "$def" | sort)
done

# A read in text mode would end at a 0x1A byte, which comes in the first second, and turn CR LF into
# LF. SoX dithers, repeatably with -R.
sox -R "/usr/share/games/singularity/music/Coherence.ogg" -t raw -r 44100 -e signed -b 16 -c 1 -L \
    pcm trim 60 20
[[ $(head -c 88200 pcm | tr -dc '\032' | wc -c) -gt 0 ]]
[[ $(LC_ALL=C grep -ac $'\r$' pcm) -gt 0 ]]
"$linux_client" <pcm >fingerprint

client=$source/examples/minimal_client
export PKG_CONFIG_PATH=$PWD/sdk/lib/pkgconfig
x86_64-w64-mingw32-gcc "$client/minimal_client.c" $(pkg-config --cflags --libs zpsdk_dsp) \
    -o sdk/bin/with_pkg_config.exe
x86_64-w64-mingw32-gcc "$client/minimal_client.c" -Isdk/include sdk/lib/zpsdk_dsp.lib \
    sdk/lib/ZPSDK_MANAGER.lib -o sdk/bin/with_lib.exe
cmake -S "$client" -B with_cmake -G Ninja -DCMAKE_TOOLCHAIN_FILE="$source/cmake/MinGW.cmake" \
    -DCMAKE_PREFIX_PATH="$PWD/sdk" >/dev/null
cmake --build with_cmake >build.log || { cat build.log; exit 1; }
cp with_cmake/minimal_client.exe sdk/bin/with_cmake.exe

for program in with_pkg_config with_lib with_cmake; do
    echo "$program.exe"
    wine "sdk/bin/$program.exe" <pcm | tr -d '\r' | cmp - fingerprint
done
echo "$(grep -o '<FP_BLOCK ' fingerprint | wc -l) blocks, the same on both"
