#!/usr/bin/env bash
# Builds the plug-in in Release and installs it where Linux VST3 hosts look for it.
#   scripts/install.sh            installs ~/.vst3/Halcyra.vst3
#   scripts/install.sh --system   installs /usr/lib/vst3/Halcyra.vst3 (for all users)
# Then it loads the installed bundle once, as a host does, and prints what a host sees.
set -euo pipefail
cd "$(dirname "$0")/.."

dest="${HOME}/.vst3"
for arg in "$@"; do
    case "$arg" in
        --system) dest=/usr/lib/vst3 ;;
        *) echo "usage: $0 [--system]" >&2; exit 2 ;;
    esac
done

scripts/deps.sh build

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALCYRA_BUILD_BENCH=OFF
cmake --build "$build" --target Halcyra_VST3 halcyra_host -j "$(nproc)"

bundle="$build/Halcyra_artefacts/Release/VST3/Halcyra.vst3"
as_root=()
if [[ $dest == /usr/* && $EUID -ne 0 ]]; then
    as_root=(sudo)
fi
"${as_root[@]}" mkdir -p "$dest"
"${as_root[@]}" rm -rf "$dest/Halcyra.vst3"
"${as_root[@]}" cp -r "$bundle" "$dest/"
echo "Installed $dest/Halcyra.vst3"

"$build/tests/host/halcyra_host_artefacts/Release/halcyra_host" --describe --bundle="$dest/Halcyra.vst3"
