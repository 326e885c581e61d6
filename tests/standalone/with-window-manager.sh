#!/usr/bin/env bash
# Runs a program on the current X server with a tiling window manager (i3) managing
# its windows, as many Linux desktops do: windows are framed and resized by it.
#   with-window-manager.sh PROGRAM [ARGS...]
set -uo pipefail

command -v i3 >/dev/null || { echo "i3 not found: scripts/deps.sh test installs i3-wm" >&2; exit 1; }
conf=$(mktemp)
# A configuration of its own, so i3 never starts its first-run wizard.
printf 'font pango:DejaVu Sans 8\n' >"$conf"
i3 -c "$conf" >/dev/null 2>&1 &
wm=$!
up=false
for _ in $(seq 100); do
    i3-msg -t get_version >/dev/null 2>&1 && { up=true; break; }
    sleep 0.1
done
[[ $up == true ]] || { echo "i3 did not start" >&2; kill "$wm" 2>/dev/null; rm -f "$conf"; exit 1; }

"$@"
status=$?
kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
rm -f "$conf"
exit $status
