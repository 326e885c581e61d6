#!/usr/bin/env bash
# Builds the plug-in in Release and installs the three editions where Linux hosts look:
#   scripts/install.sh              ~/.vst3/Halcyra.vst3, ~/.lv2/Halcyra.lv2 and
#                                   ~/.clap/Halcyra.clap, the factory presets as
#                                   .vstpreset files in ~/.vst3/presets/Veltrax/Halcyra,
#                                   and the standalone JACK program as ~/.local/bin/halcyra,
#                                   with its desktop entry, icon and manual page in ~/.local/share
#   scripts/install.sh --vst3-only  only the VST3 edition (with its .vstpreset files)
#   scripts/install.sh --lv2-only   only the LV2 edition (and it names the PipeWire example
#                                   in examples/, which it leaves where it is)
#   scripts/install.sh --clap-only  only the CLAP edition
#   scripts/install.sh --standalone-only  only the standalone program
#   scripts/install.sh --system     /usr/lib/vst3, /usr/lib/lv2, /usr/lib/clap and
#                                   /usr/share/vst3/presets/Veltrax/Halcyra instead (for all
#                                   users), the program in /usr/local/bin (its files in
#                                   /usr/local/share); combines with the --*-only options
#   scripts/install.sh --from=DIR   installs what the Release build tree DIR holds instead
#                                   of building
# Then it loads each installed bundle once, as a host does, and prints what a host sees.
#   scripts/install.sh --uninstall  removes what the same options installed: the bundles
#                                   and the factory .vstpreset files; your presets stay
#                                   (those of the plug-in and those a host saved beside
#                                   the factory ones); builds nothing
# HALCYRA_JOBS=N caps the parallel build jobs (default: all cores).
set -euo pipefail
cd "$(dirname "$0")/.."

usage() { echo "usage: $0 [--uninstall] [--system] [--vst3-only | --lv2-only | --clap-only | --standalone-only] [--from=BUILD_DIR]" >&2; exit 2; }

system=false
uninstall=false
vst3=true
lv2=true
clap=true
standalone=true
from=""
for arg in "$@"; do
    case "$arg" in
        --system) system=true ;;
        --from=?*) from=${arg#--from=} ;;
        --uninstall) uninstall=true ;;
        --vst3-only) lv2=false clap=false standalone=false ;;
        --lv2-only) vst3=false clap=false standalone=false ;;
        --clap-only) vst3=false lv2=false standalone=false ;;
        --standalone-only) vst3=false lv2=false clap=false ;;
        *) usage ;;
    esac
done
[[ $vst3 == true || $lv2 == true || $clap == true || $standalone == true ]] || usage

# The .vstpreset folder is where hosts look for the presets of the plug-in by this
# vendor and name (the VST3 edition's own), beside the bundles' folders.
if [[ $system == true ]]; then
    vst3_dest=/usr/lib/vst3
    lv2_dest=/usr/lib/lv2
    clap_dest=/usr/lib/clap
    presets_dest=/usr/share/vst3/presets/Veltrax/Halcyra
    program_prefix=/usr/local
else
    vst3_dest="${HOME}/.vst3"
    lv2_dest="${HOME}/.lv2"
    clap_dest="${HOME}/.clap"
    presets_dest="${HOME}/.vst3/presets/Veltrax/Halcyra"
    program_prefix="${HOME}/.local"
fi
# The standalone program and what desktops and man find it by.
program_files=()
if [[ $standalone == true ]]; then
    program_files=("$program_prefix/bin/halcyra" "$program_prefix/share/applications/halcyra.desktop"
        "$program_prefix/share/icons/hicolor/256x256/apps/halcyra.png" "$program_prefix/share/man/man1/halcyra.1")
fi
# The bundles, and the CLAP edition's single file.
bundles=()
[[ $vst3 == true ]] && bundles+=("$vst3_dest/Halcyra.vst3")
[[ $lv2 == true ]] && bundles+=("$lv2_dest/Halcyra.lv2")
[[ $clap == true ]] && bundles+=("$clap_dest/Halcyra.clap")
# The names of the factory .vstpreset files installed there, one a line: a host saves
# the user's own VST3 presets in the same folder, and only the listed files are ours.
manifest="$presets_dest/.halcyra-factory-presets"

as_root=()
if [[ $system == true && $EUID -ne 0 ]]; then
    as_root=(sudo)
fi

# The system folders of the Debian package halcyra are dpkg's: replacing or removing
# them by hand would leave the package's record of its files wrong.
check_not_packaged() {
    local path owner
    [[ $system == true ]] || return 0
    local paths=("${bundles[@]}")
    [[ $vst3 == true ]] && paths+=("$presets_dest")
    for path in "${paths[@]}"; do
        if owner=$(dpkg-query -S "$path" 2>/dev/null); then
            echo "$path belongs to the Debian package ${owner%%:*}: remove it with 'sudo apt-get remove ${owner%%:*}'" >&2
            exit 1
        fi
    done
}

# Removes the factory .vstpreset files the manifest lists, then the manifest, then the
# folder, its vendor folder and the presets folder above when nothing else is left in
# them. Prints how many files went.
remove_factory_presets() {
    local name count=0
    [[ -f $manifest ]] || { echo 0; return; }
    while IFS= read -r name; do
        # Only plain names: the manifest never sends a removal outside the folder.
        [[ $name == *.vstpreset && $name != */* ]] || continue
        if [[ -f $presets_dest/$name || -L $presets_dest/$name ]]; then
            "${as_root[@]}" rm -f "$presets_dest/$name"
            count=$((count + 1))
        fi
    done <"$manifest"
    "${as_root[@]}" rm -f "$manifest"
    local dir=$presets_dest
    for _ in 1 2 3; do
        "${as_root[@]}" rmdir "$dir" 2>/dev/null || break
        dir=$(dirname "$dir")
    done
    echo "$count"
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
    for path in "${program_files[@]}"; do
        if [[ -e $path || -L $path ]]; then
            "${as_root[@]}" rm -f "$path"
            echo "Removed $path"
            removed=$((removed + 1))
        fi
    done
    if [[ $vst3 == true ]]; then
        count=$(remove_factory_presets)
        if ((count > 0)); then
            echo "Removed $count factory presets from $presets_dest"
            removed=$((removed + 1))
        fi
        # What is left there are the presets a host saved for you.
        if compgen -G "$presets_dest/*.vstpreset" >/dev/null; then
            echo "Kept your VST3 presets in $presets_dest"
        fi
    fi
    if ((removed == 0)); then
        printf -v listed '%s or ' "${bundles[@]}" "${program_files[@]}"
        echo "Nothing to remove: found no ${listed% or }"
    fi
    # The plug-in keeps its user presets here (XDG_CONFIG_HOME only when absolute).
    config=${XDG_CONFIG_HOME:-}
    [[ $config == /* ]] || config="${HOME}/.config"
    presets="$config/Veltrax/Halcyra/Presets"
    [[ -d $presets ]] && echo "Kept your presets in $presets"
    [[ $standalone == true && -d $config/Veltrax/Halcyra/Standalone ]] &&
        echo "Kept the standalone program's remembered values in $config/Veltrax/Halcyra/Standalone"
    exit 0
fi

check_not_packaged
if [[ -n $from ]]; then
    build=$from
    [[ -d $build/Halcyra_artefacts/Release ]] || { echo "$build holds no Release build of the plug-in" >&2; exit 1; }
else
    scripts/deps.sh build
    build=build/release
    targets=()
    [[ $vst3 == true || $lv2 == true || $clap == true ]] && targets+=(halcyra_host)
    [[ $vst3 == true ]] && targets+=(Halcyra_VST3 Halcyra_VST3_Presets)
    [[ $lv2 == true ]] && targets+=(Halcyra_LV2)
    [[ $clap == true ]] && targets+=(Halcyra_CLAP)
    [[ $standalone == true ]] && targets+=(Halcyra_Standalone)
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALCYRA_BUILD_BENCH=OFF
    cmake --build "$build" --target "${targets[@]}" -j "${HALCYRA_JOBS:-$(nproc)}"
fi

# Replaces dest/NAME with the built bundle (or file) of that name.
install_bundle() {
    local bundle=$1 dest=$2
    local name
    name=$(basename "$bundle")
    "${as_root[@]}" mkdir -p "$dest"
    "${as_root[@]}" rm -rf "${dest:?}/$name"
    "${as_root[@]}" cp -r "$bundle" "$dest/"
    echo "Installed $dest/$name"
}

# Replaces the factory .vstpreset files of an earlier install with the built ones. A
# file of the same name that an earlier install did not write is the user's (a host
# saved it): it stays, and that factory preset is left out.
install_factory_presets() {
    local built=$1 file name count=0
    remove_factory_presets >/dev/null
    "${as_root[@]}" mkdir -p "$presets_dest"
    local names=()
    for file in "$built"/*.vstpreset; do
        name=$(basename "$file")
        if [[ -e $presets_dest/$name || -L $presets_dest/$name ]]; then
            echo "Kept your $presets_dest/$name: the factory preset of that name is not installed"
            continue
        fi
        "${as_root[@]}" cp "$file" "$presets_dest/$name"
        names+=("$name")
        count=$((count + 1))
    done
    printf '%s\n' "${names[@]}" | "${as_root[@]}" tee "$manifest" >/dev/null
    echo "Installed $count factory presets in $presets_dest"
}

describe=()
if [[ $vst3 == true ]]; then
    install_bundle "$build/Halcyra_artefacts/Release/VST3/Halcyra.vst3" "$vst3_dest"
    compgen -G "$build/vst3-presets/*.vstpreset" >/dev/null || { echo "$build/vst3-presets holds no .vstpreset files" >&2; exit 1; }
    install_factory_presets "$build/vst3-presets"
    describe+=(--bundle="$vst3_dest/Halcyra.vst3")
fi
if [[ $lv2 == true ]]; then
    install_bundle "$build/Halcyra_artefacts/Release/LV2/Halcyra.lv2" "$lv2_dest"
    describe+=(--lv2-bundle="$lv2_dest/Halcyra.lv2")
    echo "PipeWire runs it as a system-wide effect with $PWD/examples/halcyra-filter-chain.conf (docs/pipewire.md)"
fi
if [[ $clap == true ]]; then
    install_bundle "$build/Halcyra_artefacts/Release/CLAP/Halcyra.clap" "$clap_dest"
    describe+=(--clap="$clap_dest/Halcyra.clap")
fi

if [[ $standalone == true ]]; then
    built="$build/Halcyra_artefacts/Release/Standalone/halcyra"
    [[ -x $built ]] || { echo "$build holds no standalone program" >&2; exit 1; }
    "${as_root[@]}" install -D -m 0755 "$built" "${program_files[0]}"
    # The desktop entry names the program by its full path: ~/.local/bin is on PATH
    # only once a login has seen it exist.
    sed "s|^Exec=halcyra$|Exec=${program_files[0]}|" packaging/halcyra.desktop |
        "${as_root[@]}" install -D -m 0644 /dev/stdin "${program_files[1]}"
    "${as_root[@]}" install -D -m 0644 packaging/halcyra.png "${program_files[2]}"
    "${as_root[@]}" install -D -m 0644 packaging/halcyra.1 "${program_files[3]}"
    printf 'Installed %s\n' "${program_files[@]}"
    if command -v update-desktop-database >/dev/null 2>&1; then
        "${as_root[@]}" update-desktop-database -q "$program_prefix/share/applications" || true
    fi
    [[ :$PATH: == *":$program_prefix/bin:"* ]] ||
        echo "Note: $program_prefix/bin is not on your PATH yet (Debian adds ~/.local/bin at the next login)"
    echo "Standalone:  $("${program_files[0]}" --version)"
fi

if ((${#describe[@]})); then
    echo
    "$build/tests/host/halcyra_host_artefacts/Release/halcyra_host" --describe "${describe[@]}"
fi
