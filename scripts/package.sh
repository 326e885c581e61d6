#!/usr/bin/env bash
# Builds the plug-in in Release (in build/package) and writes the Debian package
# build/package/halcyra_<version>_amd64.deb with CPack's DEB generator, from the
# project's install rules (cmake/Packaging.cmake): both bundles in /usr/lib/vst3 and
# /usr/lib/lv2, the factory presets as .vstpreset files in
# /usr/share/vst3/presets/Veltrax/Halcyra, the copyright file, README and changelog in
# /usr/share/doc/halcyra.
# Install it with: sudo apt-get install ./build/package/halcyra_<version>_amd64.deb
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh package

build=build/package
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALCYRA_BUILD_TESTS=OFF -DHALCYRA_BUILD_BENCH=OFF
cmake --build "$build" -j "${HALCYRA_JOBS:-$(nproc)}"
cpack --config "$build/CPackConfig.cmake" -B "$build"

version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
deb="$build/halcyra_${version}_amd64.deb"
[[ -f $deb ]] || { echo "CPack did not write $deb" >&2; exit 1; }
echo
dpkg-deb --field "$deb" Package Version Architecture Installed-Size Depends Recommends
echo
echo "Wrote $deb"
echo "Install it with: sudo apt-get install ./$deb"
