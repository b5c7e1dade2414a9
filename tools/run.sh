#!/usr/bin/env bash
# Starts the program in run/, a working folder holding the data files, the sound bank and the program (its
# settings file kalvo.ini lies beside it). Without a desktop, plays a short scripted session in a virtual
# display instead, and leaves what a player would have heard (WAV), the window (PNG) and the screen's text.
set -euo pipefail
build=$(realpath "${1:-build}")
top=$(cd "$(dirname "$0")/.." && pwd)
workdir="$top/run"
source "$top/tools/desktop.sh"
prepare_workdir "$workdir" "$top" "$build"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    cd "$workdir"
    exec ./kalvo
fi

echo "No display here: playing a short session in a virtual display."
source "$top/tools/services.sh"
trap 'stop_display; [ -n "${recorder:-}" ] && kill "$recorder" 2>/dev/null; stop_services' EXIT
start_display
rm -f "$workdir/session.wav" "$workdir/session.png" "$workdir/session.txt"
parec --device=auto_null.monitor --file-format=wav "$workdir/session.wav" &
recorder=$!
start_program "$workdir"
press ctrl+s
echo "The game deals its cards to the dealing tune..."
wait_for_text "Začín" 120 || true
sleep 3
key_pause=2 press Right s Left Return
sleep 8
import -window "$window" "$workdir/session.png"
screen_text >"$workdir/session.txt"
press alt+F4
wait_program_end 10 || kill "$program_pid"
kill "$recorder" 2>/dev/null || true
recorder=""
echo
echo "The screen's text:"
sed 's/ *$//' "$workdir/session.txt"
echo
echo "What a player would have heard: $workdir/session.wav"
echo "The window:                     $workdir/session.png"
echo "The screen's text:              $workdir/session.txt"
