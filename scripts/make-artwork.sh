#!/usr/bin/env bash
# Redraws the embedded pictures in resources/ (the four at 1x and their *_2x twins)
# and the standalone program's icon packaging/halcyra.png with the generator in
# tools/artwork. The pictures are committed, so only changing
# the art needs this; a re-run without changes to tools/artwork rewrites the same bytes.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh build

build=build/artwork
cmake -S tools/artwork -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "$(nproc)"
"$build/halcyra_artwork_artefacts/Release/halcyra_artwork" resources packaging
