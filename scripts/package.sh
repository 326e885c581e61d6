#!/usr/bin/env bash
# Builds the plug-in in Release and writes the Debian package
# build/package/halcyra_<version>_<architecture>.deb with CPack's DEB generator, from the
# project's install rules (cmake/Packaging.cmake): both bundles in /usr/lib/vst3 and
# /usr/lib/lv2, the CLAP edition in /usr/lib/clap, the factory presets as .vstpreset
# files in /usr/share/vst3/presets/Veltrax/Halcyra, the standalone program in /usr/bin,
# the copyright file, changelog, README, docs/ and the PipeWire example in
# /usr/share/doc/halcyra.
#   scripts/package.sh              for this machine's architecture (amd64, or arm64 on
#                                   an arm64 machine), built in build/package
#   scripts/package.sh --arch arm64 for 64-bit ARM, cross-built on an x86-64 machine in
#                                   build/package-arm64 with Debian's cross compiler and
#                                   arm64 libraries (scripts/deps.sh package cross); the
#                                   programs the build runs come from a native build of
#                                   them in build/package (cmake/HostTools.cmake)
# Install it with: sudo apt-get install ./build/package/halcyra_<version>_<architecture>.deb
set -euo pipefail
cd "$(dirname "$0")/.."

usage() { echo "usage: $0 [--arch ARCHITECTURE]   (this machine's, or arm64 on amd64)" >&2; exit 2; }
native=$(dpkg --print-architecture)
arch=$native
while (($#)); do
    case "$1" in
        --arch) (($# >= 2)) || usage; arch=$2; shift ;;
        --arch=*) arch=${1#--arch=} ;;
        *) usage ;;
    esac
    shift
done

jobs=${HALCYRA_JOBS:-$(nproc)}
build=build/package
if [[ $arch == "$native" ]]; then
    scripts/deps.sh package
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALCYRA_BUILD_TESTS=OFF -DHALCYRA_BUILD_BENCH=OFF
    cmake --build "$build" -j "$jobs"
    config=$build/CPackConfig.cmake
elif [[ $arch == arm64 && $native == amd64 ]]; then
    scripts/deps.sh package cross
    # The build machine's programs, from the same sources.
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALCYRA_BUILD_TESTS=OFF -DHALCYRA_BUILD_BENCH=OFF
    cmake --build "$build" -j "$jobs" --target halcyra_embed halcyra_lv2_description halcyra_vstpresets
    cross=build/package-arm64
    cmake -S . -B "$cross" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALCYRA_BUILD_TESTS=OFF -DHALCYRA_BUILD_BENCH=OFF \
        -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/aarch64-linux-gnu.cmake" -DHALCYRA_HOST_TOOLS="$PWD/$build"
    cmake --build "$cross" -j "$jobs"
    config=$cross/CPackConfig.cmake
else
    echo "Cannot build for $arch on this $native machine: for this machine's architecture, or --arch arm64 on amd64" >&2
    exit 2
fi
# dpkg-shlibdeps looks for the libraries of the package's architecture.
DEB_HOST_ARCH=$arch cpack --config "$config" -B "$build"

version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$config")
deb="$build/halcyra_${version}_${arch}.deb"
[[ -f $deb ]] || { echo "CPack did not write $deb" >&2; exit 1; }
[[ $(dpkg-deb --field "$deb" Architecture) == "$arch" ]] || { echo "$deb is not of architecture $arch" >&2; exit 1; }
# Every program and library in the package is built for that architecture.
case "$arch" in
    amd64) machine="x86-64" ;;
    arm64) machine="ARM aarch64" ;;
    *) machine="" ;;
esac
if [[ -n $machine ]]; then
    tree=$(mktemp -d)
    trap 'rm -rf "$tree"' EXIT
    dpkg-deb -x "$deb" "$tree"
    while IFS= read -r -d '' f; do
        description=$(file -b "$f")
        [[ $description != ELF* || $description == *", $machine,"* ]] ||
            { echo "${f#"$tree"} in $deb is not for $machine: $description" >&2; exit 1; }
    done < <(find "$tree" -type f -print0)
fi
echo
dpkg-deb --field "$deb" Package Version Architecture Installed-Size Depends Recommends
echo
echo "Wrote $deb ($(stat -c %s "$deb") bytes; installs $(dpkg-deb --field "$deb" Installed-Size) KiB)"
echo "Install it with: sudo apt-get install ./$deb"
