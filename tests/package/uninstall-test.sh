#!/usr/bin/env bash
# scripts/install.sh --uninstall against a HOME of its own, holding copies of the
# build's bundles where scripts/install.sh puts them, a user preset and another
# plug-in's bundle: only the selected Halcyra bundles go, and a run with nothing left
# to remove says so and succeeds. Then scripts/install.sh --from=BUILD_DIR puts the
# factory .vstpreset files where hosts look, beside a VST3 preset a host saved there,
# and --uninstall takes the factory ones away and keeps the host's; the same for the
# standalone program's files.
#   uninstall-test.sh SOURCE_DIR VST3_BUNDLE LV2_BUNDLE WORK_DIR BUILD_DIR CLAP_LIBRARY
set -euo pipefail

source=$1 vst3_bundle=$2 lv2_bundle=$3 work=$4 build=$5 clap_library=$6
home=$work/home

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

preset="$home/.config/Veltrax/Halcyra/Presets/Wide Vocal.hlcp"
other=$home/.lv2/Other.lv2/manifest.ttl
fresh_home() {
    rm -rf "$home"
    mkdir -p "$home/.vst3" "$home/.lv2" "$home/.clap" "$(dirname "$preset")" "$(dirname "$other")"
    cp -r "$vst3_bundle" "$home/.vst3/Halcyra.vst3"
    cp -r "$lv2_bundle" "$home/.lv2/Halcyra.lv2"
    cp "$clap_library" "$home/.clap/Halcyra.clap"
    echo '<PARAMS><PARAM id="width" value="1.5"/></PARAMS>' >"$preset"
    echo '# another plug-in' >"$other"
}

# Runs install.sh with the test HOME; sets $output and $status.
install_sh() {
    status=0
    output=$(env -u XDG_CONFIG_HOME HOME="$home" bash "$source/scripts/install.sh" "$@" 2>&1) || status=$?
}
uninstall() { install_sh --uninstall "$@"; }

expect_line() { # text
    grep -qxF "$1" <<<"$output" || fail "expected the line '$1' in:"$'\n'"$output"
}

# options | bundles removed | bundles kept
while IFS='|' read -r options removed kept; do
    fresh_home
    # shellcheck disable=SC2086 # options are words
    uninstall $options
    ((status == 0)) || fail "--uninstall $options exited $status: $output"
    for b in $removed; do
        [[ ! -e $home/$b ]] || fail "--uninstall $options left ~/$b"
        expect_line "Removed $home/$b"
    done
    for b in $kept; do
        [[ -e $home/$b ]] || fail "--uninstall $options removed ~/$b"
    done
    [[ -f $preset && -f $other ]] || fail "--uninstall $options removed a file it did not install"
    expect_line "Kept your presets in $(dirname "$preset")"
done <<'EOF_CASES'
--vst3-only|.vst3/Halcyra.vst3|.lv2/Halcyra.lv2 .clap/Halcyra.clap
--lv2-only|.lv2/Halcyra.lv2|.vst3/Halcyra.vst3 .clap/Halcyra.clap
--clap-only|.clap/Halcyra.clap|.vst3/Halcyra.vst3 .lv2/Halcyra.lv2
|.vst3/Halcyra.vst3 .lv2/Halcyra.lv2 .clap/Halcyra.clap|
EOF_CASES

# Again after the last case, with nothing left to remove.
uninstall
((status == 0)) || fail "a second --uninstall exited $status: $output"
program_files=(.local/bin/halcyra .local/share/applications/halcyra.desktop
    .local/share/icons/hicolor/256x256/apps/halcyra.png .local/share/man/man1/halcyra.1)
printf -v none_left ' or %s' "${program_files[@]/#/$home/}"
expect_line "Nothing to remove: found no $home/.vst3/Halcyra.vst3 or $home/.lv2/Halcyra.lv2 or $home/.clap/Halcyra.clap$none_left"

# --- The factory presets as .vstpreset files, where hosts look for the VST3 edition's.
presets=$home/.vst3/presets/Veltrax/Halcyra
built=$build/vst3-presets
mapfile -t factory < <(cd "$built" && ls -- *.vstpreset)
((${#factory[@]} > 0)) || fail "the build has no .vstpreset files in $built"
hosts_own="$presets/Mine.vstpreset"

fresh_home
mkdir -p "$presets"
echo 'saved by a host' >"$hosts_own"
install_sh --from="$build" --vst3-only
((status == 0)) || fail "install.sh --from --vst3-only exited $status: $output"
expect_line "Installed ${#factory[@]} factory presets in $presets"
for name in "${factory[@]}"; do
    cmp -s "$built/$name" "$presets/$name" || fail "install.sh did not install $name as built"
done
[[ -f $hosts_own ]] || fail "install.sh removed the host's preset"

uninstall --vst3-only
((status == 0)) || fail "--uninstall --vst3-only exited $status: $output"
expect_line "Removed ${#factory[@]} factory presets from $presets"
expect_line "Kept your VST3 presets in $presets"
for name in "${factory[@]}"; do
    [[ ! -e $presets/$name ]] || fail "--uninstall left $name"
done
[[ -f $hosts_own ]] || fail "--uninstall removed the host's preset"
[[ -d $home/.lv2/Halcyra.lv2 ]] || fail "--uninstall --vst3-only removed the LV2 bundle"
[[ -f $home/.clap/Halcyra.clap ]] || fail "--uninstall --vst3-only removed the CLAP library"

# --- The CLAP edition alone, installed from the build as a file where CLAP hosts look.
fresh_home
rm -f "$home/.clap/Halcyra.clap"
install_sh --from="$build" --clap-only
((status == 0)) || fail "install.sh --from --clap-only exited $status: $output"
expect_line "Installed $home/.clap/Halcyra.clap"
cmp -s "$clap_library" "$home/.clap/Halcyra.clap" || fail "install.sh did not install Halcyra.clap as built"
grep -q "^ID: *example\.veltrax\.halcyra$" <<<"$output" || fail "install.sh did not show the installed CLAP plug-in:"$'\n'"$output"
[[ ! -e $presets ]] || fail "install.sh --clap-only installed the VST3 presets"

# Without presets of the user's, nothing of the folder is left.
rm -f "$hosts_own"
install_sh --from="$build" --vst3-only
((status == 0)) || fail "a second install.sh --from exited $status: $output"
uninstall --vst3-only
[[ ! -e $home/.vst3/presets ]] || fail "--uninstall left $(cd "$home" && find .vst3/presets | tr '\n' ' ')"

# --- The standalone program alone: the program, its desktop entry (naming the program
# by its path), icon and manual page, and --uninstall --standalone-only takes just those.
fresh_home
mkdir -p "$home/.config/Veltrax/Halcyra/Standalone"
echo '<HalcyraStandalone/>' >"$home/.config/Veltrax/Halcyra/Standalone/Halcyra.xml"
install_sh --from="$build" --standalone-only
((status == 0)) || fail "install.sh --from --standalone-only exited $status: $output"
for f in "${program_files[@]}"; do
    [[ -f $home/$f ]] || fail "install.sh --standalone-only did not install ~/$f"
    expect_line "Installed $home/$f"
done
[[ -x $home/.local/bin/halcyra ]] || fail "~/.local/bin/halcyra is not executable"
grep -qxF "Exec=$home/.local/bin/halcyra" "$home/.local/share/applications/halcyra.desktop" ||
    fail "the desktop entry does not run the installed program"
expect_line "Standalone:  halcyra 1.2.0"
uninstall --standalone-only
((status == 0)) || fail "--uninstall --standalone-only exited $status: $output"
for f in "${program_files[@]}"; do
    [[ ! -e $home/$f ]] || fail "--uninstall --standalone-only left ~/$f"
done
[[ -d $home/.lv2/Halcyra.lv2 && -d $home/.vst3/Halcyra.vst3 && -f $home/.clap/Halcyra.clap ]] ||
    fail "--uninstall --standalone-only removed a plug-in"
[[ -f $home/.config/Veltrax/Halcyra/Standalone/Halcyra.xml ]] || fail "--uninstall removed the remembered values"
expect_line "Kept the standalone program's remembered values in $home/.config/Veltrax/Halcyra/Standalone"

((failures == 0)) || exit 1
echo "--uninstall removes the selected bundles, factory presets and program files only and keeps the presets"
