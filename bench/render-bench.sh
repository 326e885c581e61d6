#!/usr/bin/env bash
# `halcyra render` against lv2apply (Debian's lilv-utils, running the LV2 edition) on
# the same files: 10 minutes of 48 kHz stereo (32-bit float WAV) each, with Width 1.5
# and Air 0.3; the real-time factor (seconds of audio per second of wall time) of one
# file on one core, and of 8 files on all the cores CORES names (halcyra render --jobs
# as many, lv2apply as that many processes side by side).
#   bench/render-bench.sh [CORES] [BUILD_DIR]      CORES as taskset takes them (default: all of this shell's)
# Figures, not a verdict: run it on cores nothing else uses. Needs about 6 GB in $TMPDIR.
set -euo pipefail
cd "$(dirname "$0")/.."

cores=${1:-$(taskset -pc $$ | sed "s/.*: //")} build=${2:-build/test}
program=$build/Halcyra_artefacts/Release/Standalone/halcyra
fixture=$build/tests/renderer/halcyra_sound_fixture
bundle=$(realpath "$build/Halcyra_artefacts/Release/LV2") # LV2_PATH takes absolute folders
for f in "$program" "$fixture" /usr/bin/lv2apply; do
    [[ -x $f ]] || { echo "no $f: build the tests (and install lilv-utils) first" >&2; exit 1; }
done
uri=$(sed -n 's/^set(HALCYRA_LV2_URI "\(.*\)")$/\1/p' CMakeLists.txt)
one=${cores%%[-,]*} # the first core of the list
many=$(taskset -c "$cores" nproc)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config LV2_PATH=$bundle

seconds=600
"$fixture" "$work/in.wav" "$seconds"
for i in 1 2 3 4 5 6 7 8; do ln "$work/in.wav" "$work/in$i.wav"; done
mkdir "$work/out"
cat "$work"/in*.wav >/dev/null # read once: every run starts from the page cache

timed() { # command...: the wall seconds it took
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null || { echo "failed: $*" >&2; exit 1; }
    end=$(date +%s.%N)
    echo "$end - $start" | bc -l
}
factor() { echo "scale=1; $1 * $seconds / $2" | bc -l; }
clean() { rm -f "$work"/out/*; }

halcyra_one=$(timed taskset -c "$one" "$program" render "$work/in1.wav" --out-dir "$work/out" --set width=1.5 --set air=0.3 --quiet)
clean
lv2apply_one=$(timed taskset -c "$one" lv2apply -i "$work/in1.wav" -o "$work/out/in1.wav" -c width 1.5 -c air 0.3 "$uri")
clean
halcyra_many=$(timed taskset -c "$cores" "$program" render "$work"/in[1-8].wav --out-dir "$work/out" --jobs "$many" \
    --set width=1.5 --set air=0.3 --quiet)
clean
lv2apply_many=$(timed taskset -c "$cores" sh -c "for i in 1 2 3 4 5 6 7 8; do echo \$i; done | xargs -P $many -I{} \
    lv2apply -i '$work/in{}.wav' -o '$work/out/in{}.wav' -c width 1.5 -c air 0.3 '$uri'")
clean

printf '10 min of 48 kHz stereo float WAV, Width 1.5, Air 0.3 (real-time factor, wall time)\n'
printf '  one file, one core (%s):        halcyra render %6.1fx (%5.2f s)   lv2apply %6.1fx (%5.2f s)\n' "$one" \
    "$(factor 1 "$halcyra_one")" "$halcyra_one" "$(factor 1 "$lv2apply_one")" "$lv2apply_one"
printf '  8 files, %2d cores (%s): halcyra render %6.1fx (%5.2f s)   lv2apply %6.1fx (%5.2f s)\n' "$many" "$cores" \
    "$(factor 8 "$halcyra_many")" "$halcyra_many" "$(factor 8 "$lv2apply_many")" "$lv2apply_many"
