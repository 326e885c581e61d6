#!/usr/bin/env bash
# Runs a program on a virtual X server (Xvfb) of its own, which ends with it.
#   with-xvfb.sh [--screen WxHxD] [--window-manager] PROGRAM [ARGS...]
# Two servers cannot both take one display: the server creates the display's lock
# itself, and one that finds it taken stops at once. So this script tries display
# numbers until a server of its own takes one and says it accepts clients (-displayfd):
# never one another test or another user's build is starting on at the same moment,
# as a number chosen free first and the server started after can be. The numbers lie
# from 200 on: below, :0 is where the framework looks when DISPLAY is unset (a headless
# test would connect to the server and lose it when it ends), and xvfb-run starts at 99.
# With --window-manager a tiling window manager (i3) manages the server's windows, as
# on many Linux desktops: it frames and resizes them.
# The program's exit status is the script's; 1 when the server or i3 does not start.
set -uo pipefail

screen=1280x1024x24
window_manager=false
while (($#)); do
    case $1 in
        --screen) screen=$2; shift 2 ;;
        --screen=*) screen=${1#--screen=}; shift ;;
        --window-manager) window_manager=true; shift ;;
        --) shift; break ;;
        *) break ;;
    esac
done
(($#)) || { echo "usage: with-xvfb.sh [--screen WxHxD] [--window-manager] PROGRAM [ARGS...]" >&2; exit 2; }
command -v Xvfb >/dev/null || { echo "Xvfb not found: scripts/deps.sh test installs xvfb" >&2; exit 1; }
if [[ $window_manager == true ]]; then
    command -v i3 >/dev/null || { echo "i3 not found: scripts/deps.sh test installs i3-wm" >&2; exit 1; }
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/halcyra-xvfb.XXXXXX") || exit 1
server='' wm=''
cleanup() {
    [[ -n $wm ]] && kill "$wm" 2>/dev/null && wait "$wm" 2>/dev/null
    [[ -n $server ]] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

# The server ends with this script even when the script itself is killed outright
# (ctest's timeout, SIGKILL): its parent-death signal. -noreset: a server that loses
# its last client resets and refuses connections meanwhile, which a test that opens
# and closes connections one after the other would take for a missing display.
mkfifo "$work/ready"
first=$((200 + (RANDOM + $$) % 800))
number=''
for ((n = first; n < first + 1000; n++)); do
    setpriv --pdeathsig KILL -- Xvfb ":$n" -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset \
        3>"$work/ready" >"$work/xvfb.log" 2>&1 &
    server=$!
    said=''
    # The server writes its number once it accepts clients; one that found the display
    # taken ends without writing, and the read sees the end of the pipe.
    read -r -t 60 said <"$work/ready"
    [[ $said == "$n" ]] && { number=$n; break; }
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
    server=''
    grep -qE 'already (active|running)' "$work/xvfb.log" || break # not the display: no other will do
done
if [[ -z $number ]]; then
    echo "Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi
# No access control on the server, and no cookie from the caller's own X sessions
# offered to it.
: >"$work/Xauthority"
export DISPLAY=:$number XAUTHORITY=$work/Xauthority

if [[ $window_manager == true ]]; then
    # A configuration of its own, so i3 never starts its first-run wizard.
    printf 'font pango:DejaVu Sans 8\n' >"$work/i3.conf"
    setpriv --pdeathsig KILL -- i3 -c "$work/i3.conf" >"$work/i3.log" 2>&1 &
    wm=$!
    up=false
    # i3-msg finds i3 through the server's root window: this display's i3, no other.
    for _ in $(seq 300); do
        i3-msg -t get_version >/dev/null 2>&1 && { up=true; break; }
        kill -0 "$wm" 2>/dev/null || break
        sleep 0.1
    done
    if [[ $up != true ]]; then
        echo "i3 did not start:" >&2
        cat "$work/i3.log" >&2
        exit 1
    fi
fi

"$@"
status=$?
exit "$status"
