#!/usr/bin/env bash
# A page with the player's own screen reader: a real Orca on its own D-Bus session and accessibility bus,
# speaking through the private speech-dispatcher, and a browser showing the page in a virtual display.
# What Orca said and showed is read back from its debug file.
# Usage: orca_page.sh [URL [KEY=TEXT...]]
#   Each KEY (xdotool's name) is pressed once Orca has said the TEXT before it; the run passes when Orca
#   said every TEXT exactly once. Without a URL, the fixture page beside this script is served and read.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)

# Orca refuses to start beside another Orca of the same user, and `orca --replace` would kill the player's
# own screen reader: with one running, the test is skipped.
if pgrep -u "$(id -u)" -x orca >/dev/null; then
    echo "skipped: an Orca of this user is running, and a second one cannot start beside it"
    exit 77
fi
# Orca, the browser and the accessibility bus run inside a D-Bus session of their own: the script starts
# itself again there.
if [ "${KALVO_ORCA_SESSION:-}" != 1 ]; then
    KALVO_ORCA_SESSION=1 exec dbus-run-session -- bash "$0" "$@"
fi

if [ $# -gt 0 ]; then
    url=$1
    steps=("${@:2}")
else
    url=""
    # The fixture's prints, one a key: a digit-only print among them, and one said twice in a row.
    steps=("Return=Karetní hra" "k=9" "k=23" "k=Ty: 5" "k=9" "k=9" "k=Rozdávám.\nZačínáš." "k=Konec.")
fi

source "$top/tools/desktop.sh"
# Orca would speak through the desktop's own speech service without the private one.
if [ -z "${SPEECHD_ADDRESS:-}" ]; then
    source "$top/tools/services.sh"
fi
work=$(mktemp -d /tmp/kalvo-orca-page-XXXXXX)
orca_log="$work/orca.log"

# Ends a process started here and waits (at most 5 s) until it has.
end_process() {
    local pid=$1
    [ -n "$pid" ] || return 0
    kill "$pid" 2>/dev/null || return 0
    for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null || true
}

cleanup() {
    # The browser first, while Orca still listens: its renderers end with it.
    end_process "${browser_pid:-}"
    # Gone before the script ends, so that the next Orca test does not find it and skip.
    end_process "${orca_pid:-}"
    end_process "${server_pid:-}"
    end_process "${bus_pid:-}"
    end_process "${copier_pid:-}"
    stop_display
    if declare -F stop_services >/dev/null; then stop_services; fi
    # KALVO_KEEP=1 keeps the folder, Orca's whole debug file in it, for a closer look.
    [ "${KALVO_KEEP:-}" = 1 ] && echo "kept: $work" >&2 || rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAILED: $*" >&2
    echo "Orca's lines:" >&2
    orca_lines >&2 || true
    exit 1
}

# What Orca said, showed and focused from the byte offset of its debug file on, an entry a line: a text
# Orca said in several lines is joined with " / ".
orca_lines() {
    tail -c +$((${1:-0} + 1)) "$orca_log" 2>/dev/null |
        awk '/SPEECH OUTPUT:|BRAILLE: Line|Changing locusOfFocus/ { if (entry != "") print entry; entry = $0; next }
             /^          / && entry ~ /SPEECH OUTPUT:/ { sub(/^ +/, ""); entry = entry " / " $0; next }
             { if (entry != "") print entry; entry = "" }
             END { if (entry != "") print entry }' || true
}

# The texts Orca said from the byte offset on, one a line, without the voice that follows each.
said() {
    orca_lines "${1:-0}" | sed -n "s/^.* - SPEECH OUTPUT: '\(.*\)' *{.*/\1/p"
}

# Waits until Orca's debug file holds an entry of the kind with the text, at most the given seconds.
wait_for_orca() {
    local kind=$1 text=$2 seconds=${3:-20} entry
    for _ in $(seq $((seconds * 20))); do
        while IFS= read -r entry; do
            [[ $entry == *"$kind"* && $entry == *"$text"* ]] && return 0
        done <<<"$(orca_lines)"
        sleep 0.05
    done
    return 1
}

# Waits until Orca has said exactly the text after the byte offset, at most the given seconds.
wait_for_said() {
    local text=$1 offset=$2 seconds=${3:-20}
    for _ in $(seq $((seconds * 20))); do
        said "$offset" | grep -qxF -- "$text" && return 0
        sleep 0.05
    done
    return 1
}

start_display
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
mkdir -p "$HOME"
export GSETTINGS_BACKEND=memory
/usr/libexec/at-spi-bus-launcher --launch-immediately &
bus_pid=$!
# Orca writes its debug file through a block buffer, which an Orca with little to do leaves unwritten for
# seconds; to a terminal it writes each line at once. So its debug file is a terminal, whose lines a
# helper appends to orca.log as they come.
python3 -c 'import os, pty, sys, termios
master, terminal = pty.openpty()
attributes = termios.tcgetattr(terminal)
attributes[1] &= ~termios.OPOST  # the lines as written, without carriage returns
termios.tcsetattr(terminal, termios.TCSANOW, attributes)
with open(sys.argv[2] + ".new", "w") as name:
    name.write(os.ttyname(terminal))
os.rename(sys.argv[2] + ".new", sys.argv[2])
with open(sys.argv[1], "ab", buffering=0) as log:
    while data := os.read(master, 65536):
        log.write(data)' "$orca_log" "$work/orca.tty" &
copier_pid=$!
for _ in $(seq 100); do [ -s "$work/orca.tty" ] && break; sleep 0.1; done
[ -s "$work/orca.tty" ] || fail "no terminal for Orca's debug file"
LANGUAGE=en LC_ALL=C.UTF-8 orca --debug-file="$(cat "$work/orca.tty")" >"$work/orca.out" 2>&1 &
orca_pid=$!
wait_for_orca "SPEECH OUTPUT" "Screen reader on" 30 || fail "Orca did not start: $(cat "$work/orca.out")"

if [ -z "$url" ]; then
    # The fixture over http on a free port of the loopback, as a page is served to the player.
    python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$here/fixtures" >"$work/server.log" 2>&1 &
    server_pid=$!
    port=""
    for _ in $(seq 100); do
        port=$(sed -n 's/.* port \([0-9]*\).*/\1/p' "$work/server.log" | head -n 1)
        [ -n "$port" ] && break
        sleep 0.1
    done
    [ -n "$port" ] || fail "the page server did not start: $(cat "$work/server.log")"
    url="http://127.0.0.1:$port/orca_fixture.html${KALVO_FIXTURE_QUERY:-}"
fi

browser_flags=(--no-sandbox --user-data-dir="$work/browser" --force-renderer-accessibility
    --disable-background-networking --disable-component-update --disable-sync --no-first-run
    --no-default-browser-check --password-store=basic --disable-gpu --window-size=1000,700
    --window-position=0,0 ${BROWSER_EXTRA:-})
/usr/lib/chromium/chromium "${browser_flags[@]}" "$url" >"$work/browser.log" 2>&1 &
browser_pid=$!

wait_for_orca "Changing locusOfFocus" "embedded" 30 || fail "the page never had Orca's focus"
if [ -n "${HOLD:-}" ]; then
    { echo "export DISPLAY=$DISPLAY DBUS_SESSION_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS"; echo "work=$work browser_pid=$browser_pid"; } > "$HOLD.env"
    while [ ! -e "$HOLD.stop" ]; do sleep 0.5; done
fi
window=""
for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --pid "$browser_pid" 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    sleep 0.1
done
echo "window=$window focus=$(xdotool getwindowfocus)" >&2
take_focus "$window" || fail "the browser's window never had the focus"
echo "focus=$(xdotool getwindowfocus)" >&2

for step in "${steps[@]}"; do
    key=${step%%=*} text=${step#*=}
    offset=$(stat -c %s "$orca_log")
    pressed=$(date +%s%N)
    xdotool key "$key"
    wait_for_said "$text" "$offset" 20 || fail "'$text' was not said after $key"
    echo "$key: '$text' said after $((($(date +%s%N) - pressed) / 1000000)) ms"
done
orca_lines | sed 's/^[0-9:.]* - //'
