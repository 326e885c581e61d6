#!/usr/bin/env bash
# Makes the Debian package from a Release build tree with CPack and reads it back as
# a user's machine would see it: control fields, every file and where it goes, the two
# bundles, the CLAP library and the factory .vstpreset files against the build's own,
# the documentation, and lintian's verdict.
#   check-deb.sh BUILD_DIR SOURCE_DIR VERSION VST3_BUNDLE LV2_BUNDLE WORK_DIR VST3_PRESETS CLAP_LIBRARY
set -euo pipefail

build=$1 source=$2 version=$3 vst3_bundle=$4 lv2_bundle=$5 work=$6 vst3_presets=$7 clap_library=$8
# The package is this machine's build: its Debian architecture, and the VST3 bundle's
# folder of the processor (JUCE names it as uname -m does: x86_64-linux, aarch64-linux).
arch=$(dpkg --print-architecture)
vst3_arch_folder=$(uname -m)-linux

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

for tool in cpack dpkg-deb dpkg-shlibdeps file lintian; do
    command -v "$tool" >/dev/null || { echo "$tool not found: scripts/deps.sh test installs it" >&2; exit 1; }
done

rm -rf "$work"
mkdir -p "$work"
if ! cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    exit 1
fi
deb=$work/halcyra_${version}_${arch}.deb
[[ -f $deb ]] || { echo "CPack wrote no $deb:" >&2; ls "$work" >&2; exit 1; }

# --- Control fields
field() { dpkg-deb --field "$deb" "$1"; }
while IFS='|' read -r name expected; do
    actual=$(field "$name")
    [[ $actual == "$expected" ]] || fail "$name is '$actual', expected '$expected'"
done <<EOF
Package|halcyra
Version|$version
Section|sound
Architecture|$arch
Homepage|https://www.veltrax.example
EOF
[[ $(field Maintainer) =~ ^Veltrax\ \<[^@\>]+@veltrax\.example\>$ ]] || fail "Maintainer is '$(field Maintainer)'"
description=$(field Description)
synopsis=${description%%$'\n'*}
[[ -n $synopsis && $description == *$'\n'* ]] || fail "Description lacks a synopsis or a long description"
[[ $description != *';'Mono* ]] || fail "Description mangled by CPack: $description"

# What a user downloads and what it installs: within 15 MB and 40 MB (decimal; dpkg
# counts Installed-Size in KiB). Today about 5 MB and 20 MB (docs/packaging.md).
deb_bytes=$(stat -c %s "$deb")
installed_kib=$(field Installed-Size)
((deb_bytes <= 15000000)) || fail "the package takes $deb_bytes bytes, more than 15 MB"
((installed_kib * 1024 <= 40000000)) || fail "the package installs $installed_kib KiB, more than 40 MB"

depends=$(field Depends)
[[ -n $depends ]] || fail "Depends is empty"
# One package name per comma-separated entry, alternatives and versions dropped.
mapfile -t depends_names < <(tr ',' '\n' <<<"$depends" | sed -E 's/^ *//; s/[ (|].*//')
in_depends() {
    local name
    for name in "${depends_names[@]}"; do [[ $name == "$1" ]] && return 0; done
    return 1
}
for name in "${depends_names[@]}"; do
    [[ $name != *-dev ]] || fail "Depends names a development package: $name"
done
# JUCE opens these two with dlopen for the editor: no linked library brings them.
for name in libx11-6 libxext6; do
    in_depends "$name" || fail "Depends does not name $name"
done

# --- Files: only the two bundles, the CLAP library, the factory presets, the
# standalone program with its desktop entry, icon and manual page, and the
# documentation folder
root=$work/root
dpkg-deb -x "$deb" "$root"
presets_dir=usr/share/vst3/presets/Veltrax/Halcyra
# The path is the listing's sixth field onwards: preset file names hold spaces.
while read -r path; do
    case "$path" in
        ./usr/lib/vst3/Halcyra.vst3/* | ./usr/lib/lv2/Halcyra.lv2/* | ./usr/lib/clap/Halcyra.clap | ./usr/share/doc/halcyra/*) ;;
        "./$presets_dir/"*.vstpreset) ;;
        ./usr/bin/halcyra | ./usr/share/applications/halcyra.desktop | ./usr/share/man/man1/halcyra.1.gz) ;;
        ./usr/share/icons/hicolor/256x256/apps/halcyra.png) ;;
        ./usr/bin/ | ./usr/share/applications/ | ./usr/share/man/ | ./usr/share/man/man1/) ;;
        ./usr/share/icons/ | ./usr/share/icons/hicolor/ | ./usr/share/icons/hicolor/256x256/ | ./usr/share/icons/hicolor/256x256/apps/) ;;
        ./ | ./usr/ | ./usr/lib/ | ./usr/lib/vst3/ | ./usr/lib/lv2/ | ./usr/lib/clap/ | ./usr/share/ | ./usr/share/doc/) ;;
        ./usr/share/vst3/ | ./usr/share/vst3/presets/ | ./usr/share/vst3/presets/Veltrax/ | "./$presets_dir/") ;;
        *) fail "the package holds $path, outside the bundles, the CLAP library, the presets, the program and the documentation" ;;
    esac
done < <(dpkg-deb --contents "$deb" | awk '{ $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }')

# Each bundle holds exactly the files of the build's bundle; the descriptions are the
# build's, byte for byte (the libraries are stripped copies).
same_files() { # packaged-bundle build-bundle
    diff <(cd "$1" && find . -type f | sort) <(cd "$2" && find . -type f | sort) >/dev/null ||
        fail "$1 differs from the build's $2: $(diff <(cd "$1" && find . -type f | sort) <(cd "$2" && find . -type f | sort) | tr '\n' ' ')"
}
vst3=$root/usr/lib/vst3/Halcyra.vst3
lv2=$root/usr/lib/lv2/Halcyra.lv2
same_files "$vst3" "$vst3_bundle"
same_files "$lv2" "$lv2_bundle"
for ttl in manifest.ttl dsp.ttl ui.ttl; do
    cmp -s "$lv2/$ttl" "$lv2_bundle/$ttl" || fail "$ttl is missing or differs from the build's"
done
# The factory presets: the build's files, byte for byte, each a plain 0644 file, where
# hosts look for the presets of Veltrax's Halcyra.
same_files "$root/$presets_dir" "$vst3_presets"
preset_count=0
for file in "$vst3_presets"/*.vstpreset; do
    name=$(basename "$file")
    cmp -s "$file" "$root/$presets_dir/$name" || fail "$presets_dir/$name is missing or differs from the build's"
    mode=$(dpkg-deb --contents "$deb" | awk -v p="./$presets_dir/$name" '{ m = $1; $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); if ($0 == p) print m }')
    [[ $mode == -rw-r--r-- ]] || fail "$presets_dir/$name has mode '$mode'"
    preset_count=$((preset_count + 1))
done
((preset_count > 0)) || fail "the build has no .vstpreset files in $vst3_presets"
lv2_library=$(sed -n 's/.*lv2:binary <\([^>]*\)>.*/\1/p' "$lv2/manifest.ttl" | sort -u)
[[ -n $lv2_library && -f $lv2/$lv2_library ]] || fail "manifest.ttl names the library '$lv2_library', which the bundle lacks"
# The CLAP edition: one shared object, 0644 like every plug-in library, exporting only
# its entry point, a stripped copy of the build's.
clap=$root/usr/lib/clap/Halcyra.clap
if [[ -f $clap ]]; then
    mode=$(dpkg-deb --contents "$deb" | awk '$6 == "./usr/lib/clap/Halcyra.clap" { print $1 }')
    [[ $mode == -rw-r--r-- ]] || fail "usr/lib/clap/Halcyra.clap has mode '$mode'"
    [[ $(file -b "$clap") == ELF\ 64-bit\ LSB\ shared\ object* ]] || fail "Halcyra.clap is not a shared object: $(file -b "$clap")"
    exported=$(nm -D --defined-only "$clap" | awk '{ print $3 }' | sort | tr '\n' ' ')
    [[ $exported == "clap_entry " ]] || fail "Halcyra.clap exports '$exported', not just clap_entry"
    [[ $(nm -D --defined-only "$clap_library" | awk '{ print $3 }' | sort | tr '\n' ' ') == "$exported" ]] ||
        fail "Halcyra.clap exports other symbols than the build's $clap_library"
else
    fail "missing usr/lib/clap/Halcyra.clap"
fi
# The standalone program: runs from the package (stripped), and its desktop entry
# runs it by name.
program=$root/usr/bin/halcyra
mode=$(dpkg-deb --contents "$deb" | awk '$6 == "./usr/bin/halcyra" { print $1 }')
[[ $mode == -rwxr-xr-x ]] || fail "usr/bin/halcyra has mode '$mode'"
[[ $("$program" --version 2>&1) == "halcyra $version" ]] || fail "usr/bin/halcyra --version says '$("$program" --version 2>&1)'"
grep -qx 'Exec=halcyra' "$root/usr/share/applications/halcyra.desktop" || fail "the desktop entry does not run halcyra"
gzip -dc "$root/usr/share/man/man1/halcyra.1.gz" | grep -q '^\.TH HALCYRA 1' || fail "halcyra.1.gz is not the manual page"
libraries=("$vst3/Contents/$vst3_arch_folder/Halcyra.so" "$lv2/$lv2_library" "$clap" "$program")
for lib in "${libraries[@]}"; do
    [[ -f $lib ]] || { fail "missing $lib"; continue; }
    # Every library it is linked with comes from a package that Depends names; ldd
    # says where each resolves to ("name => path", the dynamic loader by its path).
    resolved=$(ldd "$lib")
    while read -r soname; do
        path=$(awk -v n="$soname" '$1 == n && $2 == "=>" {print $3}
            substr($1, length($1) - length(n)) == "/" n {print $1}' <<<"$resolved")
        owner=$(dpkg-query -S "$path" 2>/dev/null || dpkg-query -S "$(realpath "$path")" 2>/dev/null || true)
        owner=${owner%%:*}
        [[ -n $owner ]] || { fail "$soname (needed by $lib) belongs to no installed package"; continue; }
        in_depends "$owner" ||
            fail "$(basename "$lib") needs $soname from $owner, which Depends does not name"
    done < <(readelf -d "$lib" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
done

# No path of the machine that built it in any packaged file.
for dir in "$source" "$(cd "$build" && pwd)" /usr/share/juce/modules; do
    hits=$(grep -rlaF "$dir" "$root" || true)
    [[ -z $hits ]] || fail "the absolute path $dir appears in: $hits"
done

# --- Documentation
doc=$root/usr/share/doc/halcyra
for f in copyright README.md changelog.gz; do
    [[ -f $doc/$f ]] || fail "missing /usr/share/doc/halcyra/$f"
done
# The PipeWire example as users copy it into pipewire.conf.d: the source's file, not
# compressed, and small enough that Debian's rules would not compress it either.
example=examples/halcyra-filter-chain.conf
if cmp -s "$source/$example" "$doc/$example"; then
    (($(stat -c %s "$doc/$example") <= 4096)) || fail "$example is over 4 KiB: Debian compresses documentation that large"
else
    fail "/usr/share/doc/halcyra/$example is missing or differs from the source's"
fi
[[ $(head -1 "$doc/copyright") == 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ]] ||
    fail "copyright is not in the machine-readable format"
changelog_version=$(gzip -dc "$doc/changelog.gz" | sed -n '1s/^halcyra (\([^)]*\)).*/\1/p')
[[ $changelog_version == "$version" ]] || fail "the changelog's latest entry is '$changelog_version', the package $version"
# Pictures and documents the README and the installed docs name by a relative path are
# installed where the link leads.
while read -r page; do
    while read -r target; do
        [[ -e $(dirname "$page")/$target ]] ||
            fail "${page#"$doc"/} links to $target, which the package does not install"
    done < <(grep -oE '\]\([^)#]+\)' "$page" | sed -E 's/^\]\((.*)\)$/\1/' | grep -vE '^[a-z]+:' || true)
done < <(find "$doc" -name '*.md')

# --- lintian: no errors and no warnings (its notes at info level are in docs/testing.md).
if ! lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1; then
    echo "lintian:" >&2
    cat "$work/lintian.log" >&2
    failures=$((failures + 1))
fi

if ((failures)); then
    echo "$failures check(s) of $deb failed" >&2
    exit 1
fi
echo "$deb: control fields, contents, bundles, documentation and lintian are as expected"
dpkg-deb --field "$deb" Depends
