#!/usr/bin/env bash
# Installs the Debian package for real in a brand-new Debian 12 root (fresh-run.sh), as
# root and with nothing preinstalled but apt's own base: apt-get install of the .deb
# succeeds and pulls what the plug-in needs; every library of both bundles and the CLAP
# library resolves; the project's host program (when given) loads the three editions
# from the system folders;
# the 20 factory .vstpreset files are in /usr/share/vst3/presets/Veltrax/Halcyra;
# scripts/install.sh --uninstall --system leaves the package's folders alone; lilv's
# lv2info shows the plug-in from /usr/lib/lv2; apt-get remove leaves no bundle, no CLAP
# library and no preset folder behind and a user preset in place. Not part of the test stages: a fresh root takes a
# few minutes, and this machine's /usr/lib/lv2 must never receive the package.
#   tests/package/fresh-root-install.sh [DEB [HOST_PROGRAM]]
# DEB: default build/package/halcyra_<version>_<this machine's architecture>.deb
# (scripts/package.sh).
# HOST_PROGRAM: default build/test's halcyra_host when it is built; "none" to skip.
# FRESH_RUN: the fresh-run.sh to use (default ../shared/tools/fresh-run.sh).
set -euo pipefail
cd "$(dirname "$0")/../.."

fresh_run=${FRESH_RUN:-../shared/tools/fresh-run.sh}
deb=${1:-$(ls build/package/halcyra_*_"$(dpkg --print-architecture)".deb 2>/dev/null | tail -1)}
host=${2:-build/test/tests/host/halcyra_host_artefacts/Release/halcyra_host}
[[ -f $deb ]] || { echo "no package: run scripts/package.sh, or name the .deb" >&2; exit 2; }
[[ -x $fresh_run ]] || { echo "fresh-run.sh not found at $fresh_run (set FRESH_RUN)" >&2; exit 2; }

# fresh-run.sh clones the committed files of a folder: a throw-away repository holding
# just the package, the install script and, when there is one, the host program.
repo=$(mktemp -d -t halcyra-fresh-root.XXXXXX)
trap 'rm -rf "$repo"' EXIT
cp "$deb" "$repo/"
cp scripts/install.sh "$repo/install.sh"
[[ $host != none && -x $host ]] && cp "$host" "$repo/halcyra_host"
deb_name=$(basename "$deb")

cat >"$repo/check.sh" <<EOF
#!/usr/bin/env bash
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
uri=https://www.veltrax.example/plugins/halcyra
vst3=/usr/lib/vst3/Halcyra.vst3
presets=/usr/share/vst3/presets/Veltrax/Halcyra
lv2=/usr/lib/lv2/Halcyra.lv2
clap=/usr/lib/clap/Halcyra.clap
preset=\$HOME/.config/Veltrax/Halcyra/Presets/Mine.hlcp
step() { echo; echo "=== \$*"; }

step "a root without build tools"
if command -v cc || command -v c++ || command -v cmake; then echo "the root has build tools" >&2; exit 1; fi
apt-get update -qq
step "apt-get install ./$deb_name"
apt-get install -y ./$deb_name
dpkg-query -W -f='\${Package} \${Version} \${Status}\n' halcyra

step "the factory presets where hosts look for the VST3 edition's"
ls "\$presets"
test "\$(ls "\$presets"/*.vstpreset | wc -l)" -eq 20

step "every library of both bundles and the CLAP library resolves"
for lib in "\$vst3"/Contents/\$(uname -m)-linux/Halcyra.so "\$lv2"/libHalcyra.so "\$clap"; do
    ldd "\$lib"
    if ldd "\$lib" | grep -q 'not found'; then echo "unresolved library in \$lib" >&2; exit 1; fi
done
step "the X11 libraries the editor opens at run time"
ldconfig -p | grep -E 'lib(X11|Xext)\.so\.6 '

mkdir -p "\$(dirname "\$preset")"
echo '<PARAMS><PARAM id="width" value="1.5"/></PARAMS>' >"\$preset"
if [[ -x ./halcyra_host ]]; then
    step "a host loads the three editions from the system folders"
    # The host program's own library (XTest, for its window tests), after the
    # package's installation has been checked: the plug-in needs none of it.
    apt-get install -y --no-install-recommends libxtst6 >/dev/null
    ./halcyra_host --describe --bundle="\$vst3" --lv2-bundle="\$lv2" --clap="\$clap"
fi

step "install.sh --uninstall --system refuses the package's folders"
if bash ./install.sh --uninstall --system; then echo "install.sh removed the package's files" >&2; exit 1; fi
test -d "\$vst3" && test -d "\$lv2" && test -f "\$clap" && test -f "\$presets/Init (Neutral).vstpreset"

step "lv2info (lilv-utils) sees the plug-in in /usr/lib/lv2"
apt-get install -y --no-install-recommends lilv-utils >/dev/null
info=\$(lv2info "\$uri")
echo "\$info"
grep -q "Bundle: *file://\$lv2/" <<<"\$info"

step "apt-get remove halcyra"
apt-get remove -y halcyra
for path in "\$vst3" "\$lv2" "\$clap" "\$presets" /usr/share/doc/halcyra; do
    if [[ -e \$path ]]; then echo "apt-get remove left \$path" >&2; exit 1; fi
done
test -f "\$preset"
echo "kept \$preset"
echo
echo "fresh root: every check passed"
EOF
chmod +x "$repo/check.sh"
git -C "$repo" init -q
git -C "$repo" add .
git -C "$repo" -c user.name=check -c user.email=check@localhost commit -qm "package check"

"$fresh_run" "$repo" -- ./check.sh
