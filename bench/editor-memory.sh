#!/usr/bin/env bash
# What the editor costs its host in resident memory, at 100 % and at 200 %: one editor,
# then ten of ten instances in one host (bench/EditorMemory.cpp), each on an Xvfb of its
# own, with the window size remembered at that size as a user who chose it last has it.
#   bench/editor-memory.sh [CLAP_LIBRARY]    default: build/test's CLAP edition
# Figures, not a verdict: run it on cores nothing else uses (taskset -c N,M ...).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${HALCYRA_BUILD:-build/test}
library=${1:-$build/Halcyra_artefacts/Release/CLAP/Halcyra.clap}
program=$build/bench/halcyra_editor_memory
[[ -x $program ]] || { echo "no $program: build it first (cmake --build $build --target halcyra_editor_memory)" >&2; exit 1; }
[[ -f $library ]] || { echo "no $library" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for percent in 100 200; do
    # The size the window opens at, as the size menu remembers it (docs/file-formats.md).
    export XDG_CONFIG_HOME=$work/config-$percent
    mkdir -p "$XDG_CONFIG_HOME/Veltrax/Halcyra"
    scale=$(printf '%d.%02d' $((percent / 100)) $((percent % 100)))
    echo "<WINDOW scale=\"$scale\"/>" >"$XDG_CONFIG_HOME/Veltrax/Halcyra/window.xml"
    xvfb-run -a -s "-screen 0 1920x1200x24" "$program" --clap="$library" --percent="$percent" --windows=10
    echo
done
