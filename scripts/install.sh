#!/usr/bin/env bash
# Builds the plug-in in Release and installs both editions where Linux hosts look:
#   scripts/install.sh              ~/.vst3/Halcyra.vst3 and ~/.lv2/Halcyra.lv2
#   scripts/install.sh --vst3-only  only the VST3 edition
#   scripts/install.sh --lv2-only   only the LV2 edition
#   scripts/install.sh --system     /usr/lib/vst3 and /usr/lib/lv2 instead (for all users);
#                                   combines with --vst3-only or --lv2-only
# Then it loads each installed bundle once, as a host does, and prints what a host sees.
#   scripts/install.sh --uninstall  removes what the same options installed (the bundles
#                                   only: presets stay); builds nothing
# HALCYRA_JOBS=N caps the parallel build jobs (default: all cores).
set -euo pipefail
cd "$(dirname "$0")/.."

usage() { echo "usage: $0 [--uninstall] [--system] [--vst3-only | --lv2-only]" >&2; exit 2; }

system=false
uninstall=false
vst3=true
lv2=true
for arg in "$@"; do
    case "$arg" in
        --system) system=true ;;
        --uninstall) uninstall=true ;;
        --vst3-only) lv2=false ;;
        --lv2-only) vst3=false ;;
        *) usage ;;
    esac
done
[[ $vst3 == true || $lv2 == true ]] || usage

if [[ $system == true ]]; then
    vst3_dest=/usr/lib/vst3
    lv2_dest=/usr/lib/lv2
else
    vst3_dest="${HOME}/.vst3"
    lv2_dest="${HOME}/.lv2"
fi
bundles=()
[[ $vst3 == true ]] && bundles+=("$vst3_dest/Halcyra.vst3")
[[ $lv2 == true ]] && bundles+=("$lv2_dest/Halcyra.lv2")

as_root=()
if [[ $system == true && $EUID -ne 0 ]]; then
    as_root=(sudo)
fi

# The system folders of the Debian package halcyra are dpkg's: replacing or removing
# them by hand would leave the package's record of its files wrong.
check_not_packaged() {
    local path owner
    [[ $system == true ]] || return 0
    for path in "${bundles[@]}"; do
        if owner=$(dpkg-query -S "$path" 2>/dev/null); then
            echo "$path belongs to the Debian package ${owner%%:*}: remove it with 'sudo apt-get remove ${owner%%:*}'" >&2
            exit 1
        fi
    done
}

if [[ $uninstall == true ]]; then
    check_not_packaged
    removed=0
    for path in "${bundles[@]}"; do
        if [[ -e $path || -L $path ]]; then
            "${as_root[@]}" rm -rf "$path"
            echo "Removed $path"
            removed=$((removed + 1))
        fi
    done
    if ((removed == 0)); then
        printf -v listed '%s or ' "${bundles[@]}"
        echo "Nothing to remove: found no ${listed% or }"
    fi
    # The plug-in keeps its user presets here (XDG_CONFIG_HOME only when absolute).
    config=${XDG_CONFIG_HOME:-}
    [[ $config == /* ]] || config="${HOME}/.config"
    presets="$config/Veltrax/Halcyra/Presets"
    [[ -d $presets ]] && echo "Kept your presets in $presets"
    exit 0
fi

check_not_packaged
scripts/deps.sh build

build=build/release
targets=(halcyra_host)
[[ $vst3 == true ]] && targets+=(Halcyra_VST3)
[[ $lv2 == true ]] && targets+=(Halcyra_LV2)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALCYRA_BUILD_BENCH=OFF
cmake --build "$build" --target "${targets[@]}" -j "${HALCYRA_JOBS:-$(nproc)}"

# Replaces dest/NAME with the built bundle of that name.
install_bundle() {
    local bundle=$1 dest=$2
    local name
    name=$(basename "$bundle")
    "${as_root[@]}" mkdir -p "$dest"
    "${as_root[@]}" rm -rf "${dest:?}/$name"
    "${as_root[@]}" cp -r "$bundle" "$dest/"
    echo "Installed $dest/$name"
}

describe=()
if [[ $vst3 == true ]]; then
    install_bundle "$build/Halcyra_artefacts/Release/VST3/Halcyra.vst3" "$vst3_dest"
    describe+=(--bundle="$vst3_dest/Halcyra.vst3")
fi
if [[ $lv2 == true ]]; then
    install_bundle "$build/Halcyra_artefacts/Release/LV2/Halcyra.lv2" "$lv2_dest"
    describe+=(--lv2-bundle="$lv2_dest/Halcyra.lv2")
fi

echo
"$build/tests/host/halcyra_host_artefacts/Release/halcyra_host" --describe "${describe[@]}"
