#!/usr/bin/env bash
# The standalone program's cost on JACK's dummy driver: CPU time of the halcyra process
# and JACK's DSP load over SECONDS (default 60) at FRAMES per block (default 64), with
# a sine from jack_simple_client in its inputs, and the xruns JACK reported meanwhile.
#   bench/standalone-load.sh [SECONDS] [FRAMES] [BUILD_DIR]
# Figures, not a verdict: run it on cores nothing else uses (taskset -c N,M ...).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60} frames=${2:-64} build=${3:-build/test}
program=$build/Halcyra_artefacts/Release/Standalone/halcyra
[[ -x $program ]] || { echo "no $program: build it first" >&2; exit 1; }
work=$(mktemp -d)
server=halcyra-load-$$
export JACK_DEFAULT_SERVER=$server JACK_NO_START_SERVER=1 XDG_CONFIG_HOME=$work/config
pids=()
cleanup() {
    # The clients first, then the server.
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

jackd -n "$server" -d dummy -r 48000 -p "$frames" >"$work/jackd.log" 2>&1 &
pids+=($!)
port_up() { for _ in $(seq 100); do jack_lsp 2>/dev/null | grep -qx "$1" && return 0; sleep 0.1; done; return 1; }
port_up system:playback_2 || { cat "$work/jackd.log" >&2; exit 1; }
"$program" --headless --connect >"$work/halcyra.log" 2>&1 &
halcyra=$!
pids+=("$halcyra")
port_up Halcyra:in_right || { cat "$work/halcyra.log" >&2; exit 1; }
jack_simple_client >"$work/sine.log" 2>&1 &
pids+=($!)
port_up jack_simple_client:output2 || { cat "$work/sine.log" >&2; exit 1; }
jack_connect jack_simple_client:output1 Halcyra:in_left
jack_connect jack_simple_client:output2 Halcyra:in_right
stdbuf -oL jack_cpu_load >"$work/load.log" 2>&1 &
pids+=($!)

ticks=$(getconf CLK_TCK)
cpu() { awk '{ print $14 + $15 }' "/proc/$halcyra/stat"; }
xruns_seen() { grep -ciE 'xrun' "$work/jackd.log" || true; }
xruns_before=$(xruns_seen)
before=$(cpu)
start=$(date +%s.%N)
sleep "$seconds"
after=$(cpu)
end=$(date +%s.%N)

wall=$(echo "$end - $start" | bc -l)
percent=$(echo "100 * ($after - $before) / $ticks / $wall" | bc -l)
load=$( (grep -oE '[0-9]+\.[0-9]+' "$work/load.log" || true) | awk '{ s += $1; n++; if ($1 > m) m = $1 } END { if (n) printf "mean %.2f %%, peak %.2f %% (%d readings)", s / n, m, n; else print "no readings" }')
xruns=$(($(xruns_seen) - xruns_before))
printf 'halcyra at %d frames, 48 kHz, %.0f s: CPU %.2f %% of one core; JACK DSP load %s; xruns reported by jackd meanwhile: %d (%d while the clients started)\n' \
    "$frames" "$wall" "$percent" "$load" "$xruns" "$xruns_before"
