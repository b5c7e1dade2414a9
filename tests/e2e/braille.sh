#!/usr/bin/env bash
# The built program with a braille display: a real BRLTTY whose virtual braille driver talks to a display
# that this test serves (tests/e2e/vrdisplay.py), so no hardware is needed. What the display showed is read
# back from the display's log. Usage: braille.sh CASE BUILD_DIR
set -euo pipefail
case_name=$1
build=$(realpath "$2")
top=$(cd "$(dirname "$0")/../.." && pwd)
source "$top/tools/desktop.sh"

work=$(mktemp -d /tmp/kalvo-braille-XXXXXX)
shown="$work/display.log"
busy=()
cleanup() {
    stop_program
    [ -n "${display_pid:-}" ] && kill "$display_pid" 2>/dev/null || true
    [ -n "${brltty_pid:-}" ] && kill "$brltty_pid" 2>/dev/null || true
    [ -n "${silent_pid:-}" ] && kill "$silent_pid" 2>/dev/null || true
    # They write into the folder (logs, the display's socket) until they have gone.
    local pid
    for pid in "${program_pid:-}" "${display_pid:-}" "${brltty_pid:-}" "${silent_pid:-}"; do
        [ -n "$pid" ] || continue
        for _ in $(seq 50); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
    done
    stop_display
    if [ "${KALVO_KEEP:-}" = 1 ]; then
        echo "kept: $work" >&2
    else
        rm -rf "$work"
    fi
}
trap cleanup EXIT

fail() {
    echo "FAILED: $*" >&2
    [ -f "$shown" ] && sed 's/^/display: /' "$shown" >&2
    [ -f "$work/program.log" ] && sed 's/^/program: /' "$work/program.log" >&2
    [ -f "$work/brltty.log" ] && tail -n 40 "$work/brltty.log" | sed 's/^/brltty: /' >&2
    exit 1
}

# BrlAPI's TCP port is 4101 + the number given here: the first free one from this run's process number on.
api=$((20 + $$ % 60))
for _ in $(seq 60); do
    (exec 3<>"/dev/tcp/127.0.0.1/$((4101 + api))") 2>/dev/null || break
    api=$((20 + (api - 19) % 60))
done
export BRLAPI_HOST="127.0.0.1:$api"

# BRLTTY with the virtual driver waiting on a socket, and the display (this test's) on the other end.
# Returns once both are ready; with "later", once BrlAPI answers, the display left for start_vrdisplay
# (a BRLTTY that a program reaches before it has found its display).
start_brltty() {
    local cells=$1 when=${2:-ready}
    # At the debug level the virtual driver logs each command it reads, which display_key waits for.
    brltty -n -q -e -l debug -b vr -d "server:$work/vr.sock" -x no -A "auth=none,host=127.0.0.1:$api" \
        -f /dev/null -W "$work" -U "$work" >"$work/brltty.log" 2>&1 &
    brltty_pid=$!
    if [ "$when" = later ]; then
        for _ in $(seq 300); do
            kill -0 "$brltty_pid" 2>/dev/null || fail "BRLTTY ended at its start"
            (exec 3<>"/dev/tcp/127.0.0.1/$((4101 + api))") 2>/dev/null && return 0
            sleep 0.1
        done
        fail "BrlAPI did not answer"
    fi
    start_vrdisplay "$cells"
    # Ready when BrlAPI answers on its port and the display has shown BRLTTY's first line: BrlAPI answers
    # seconds before the driver has found the display, and a program connecting meanwhile would learn of
    # no cells.
    for _ in $(seq 300); do
        kill -0 "$brltty_pid" 2>/dev/null || fail "BRLTTY ended at its start"
        kill -0 "$display_pid" 2>/dev/null || fail "the display ended at its start"
        if [ -s "$shown" ] && (exec 3<>"/dev/tcp/127.0.0.1/$((4101 + api))") 2>/dev/null; then return 0; fi
        sleep 0.1
    done
    fail "BRLTTY did not start"
}

start_vrdisplay() {
    [ -p "$work/keys" ] || mkfifo "$work/keys"
    python3 "$top/tests/e2e/vrdisplay.py" "$work/vr.sock" "$1" "$shown" "$work/keys" &
    display_pid=$!
}

# Waits until a client (the program) holds a connection to BrlAPI's port, at most 20 s.
wait_for_brlapi_client() {
    local port line fields
    port=$(printf '%04X' $((4101 + api)))
    for _ in $(seq 200); do
        # /proc/net/tcp: the local address is the second field, the state (01: established) the fourth.
        while IFS= read -r line; do
            read -r -a fields <<<"$line"
            [[ ${fields[1]} == *":$port" && ${fields[3]} == 01 ]] && return 0
        done </proc/net/tcp
        sleep 0.1
    done
    fail "the program did not connect to BrlAPI"
}

# Presses a key of the display: a command of the virtual driver ("FwinRt", "LnUp", "Route 3", "PassDots 5"),
# and waits until the driver has read it. The driver reads one command each time its socket has news: a
# command that came together with the one before would wait there for the next.
display_key() {
    local before
    before=$(grep -c "Command received: " "$work/brltty.log" || true)
    # Bounded: a display that has died takes no key, and the test must not hang on it.
    timeout 5 bash -c 'echo "$1" >"$2"' _ "$1" "$work/keys" || fail "the display did not take the key $1"
    for _ in $(seq 100); do
        [ "$(grep -c "Command received: " "$work/brltty.log" || true)" -gt "$before" ] && return 0
        sleep 0.05
    done
    fail "BRLTTY did not read the key $1"
}

# The line the display shows now (the driver's last visual line, without its padding).
display_line() {
    local last
    last=$(grep '^Visual ' "$shown" 2>/dev/null | tail -n 1 || true)
    last=${last#Visual \"}
    last=${last%\"}
    printf '%s\n' "$last" | sed 's/ *$//'
}

# Waits until the display has shown exactly this line (now or before), at most the given seconds: the
# game's clock may print over the main window's line at any time.
wait_for_shown() {
    local text=$1 seconds=${2:-10} line
    for _ in $(seq $((seconds * 5))); do
        while IFS= read -r line; do
            [[ $line == "Visual "* ]] || continue
            line=${line#Visual \"}
            line=${line%\"}
            [ "$(sed 's/ *$//' <<<"$line")" = "$text" ] && return 0
        done <"$shown"
        sleep 0.2
    done
    return 1
}

# Waits until the display shows exactly this line, at most the given seconds.
wait_for_display() {
    local text=$1 seconds=${2:-10}
    for _ in $(seq $((seconds * 5))); do
        [ "$(display_line)" = "$text" ] && return 0
        sleep 0.2
    done
    return 1
}

# Waits until the display shows its cursor (dots 7 and 8) on the cell (counted from 0), at most the given
# seconds.
wait_for_cursor() {
    local cell=$1 seconds=${2:-10} last cells
    for _ in $(seq $((seconds * 5))); do
        last=$(grep '^Braille ' "$shown" 2>/dev/null | tail -n 1 || true)
        last=${last#Braille \"}
        last=${last%\"}
        IFS='|' read -r -a cells <<<"$last"
        [[ ${cells[$cell]:-} == *7*8* ]] && return 0
        sleep 0.2
    done
    return 1
}

# Waits until a window of this title shows, at most 5 seconds.
wait_for_window() {
    for _ in $(seq 25); do
        xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 && return 0
        sleep 0.2
    done
    return 1
}

# Gives the main window the input focus and waits until it has it (no window manager does it here).
focus_main() {
    take_focus "$window" || fail "the main window never had the focus"
}

# No voice, a dealing tune of one short chord and a fixed seed; the deal's pauses shortened, but in
# display, which reads the print made before the deal off the display while the deal goes on at its real
# pace (a shortened deal may be over before the display has shown it). It is the suite's one deal at the
# real pace.
quiet_setup() {
    printf '[voice]\r\nvoiceallowed=0\r\n' >"$work/kalvo.ini"
    printf '440,550,660,0,152\r\n-1,0,0,0,152\r\n' >"$work/data.dta"
    export KALVO_TEST_SEED=1
    [ "$case_name" = display ] || export KALVO_TEST_PAUSE_MS=1
}

XVFB_LOG="$work/xvfb.log" start_display
prepare_workdir "$work" "$top" "$build"
quiet_setup

case "$case_name" in
display)
    # Prints, panning, the review by the display's line keys, and typing on its dot keys with routing.
    start_brltty 12
    start_program "$work"
    focus_main
    # Before the game the display carries the welcome.
    wait_for_display "Karetní hra" 10 || fail "the display did not show the welcome: $(display_line)"
    press ctrl+s
    wait_for_text "Začínáš" 40 || fail "the player did not start"
    wait_for_shown "Rozdávám." 10 || fail "the display did not show Rozdávám."
    wait_for_shown "Začínáš" 10 || fail "the display did not show the last print"
    # The cursor where the next print goes: a new line, so a blank cell past the text.
    wait_for_cursor 8 5 || fail "the main window showed no cursor: $(grep '^Braille ' "$shown" | tail -n 1)"
    press h
    wait_for_text "Tato karta " 10 || fail "h was not answered"
    wait_for_shown "Tato karta z" 10 || fail "the display did not show the answer"
    # In the review (opened by the display's line key) the title line is longer than the display: it pans.
    display_key LnUp
    wait_for_display "Karetní hra" 10 || fail "the display's line key did not open the review: $(display_line)"
    display_key FwinRt
    wait_for_display "Kalvo 60;" 5 || fail "the display did not pan right: $(display_line)"
    display_key FwinLt
    wait_for_display "Karetní hra" 5 || fail "the display did not pan back: $(display_line)"
    display_key LnDn
    wait_for_display "Rozdávám." 5 || fail "the review did not move down: $(display_line)"
    send_keys Escape
    wait_for_gone Obrazovka || fail "the review did not close"
    # A desktop's window manager gives the focus back to the main window; the bare virtual display has none.
    focus_main
    # v opens the search's input dialog; a capital and a digit typed on the dot keys.
    press v
    wait_for_window 'Vlož data' || fail "the input dialog did not open"
    wait_for_display "" 5 || fail "the input dialog's empty line was not shown: $(display_line)"
    # What each key did is read off the display before the next, where it shows.
    display_key "PassDots 5" # k, dots 1 3
    wait_for_display "k" 5 || fail "the dot keys did not type k: $(display_line)"
    display_key "PassDots 7" # l, dots 1 2 3
    wait_for_display "kl" 5 || fail "the dot keys did not type kl: $(display_line)"
    # A routing key puts the caret under its cell (the virtual driver counts them from 0 here): what is
    # typed next goes in there, a capital and a digit through the braille table's prefixes (which change
    # nothing on the display by themselves).
    display_key "Route 1"
    wait_for_cursor 1 5 || fail "routing did not move the caret: $(grep '^Braille ' "$shown" | tail -n 1)"
    display_key "PassDots 32" # the capital sign, dots 6
    display_key "PassDots 1"  # a, dot 1
    wait_for_display "kAl" 5 || fail "routing or the capital went wrong: $(display_line)"
    display_key "PassDots 60" # the number sign, dots 3 4 5 6
    display_key "PassDots 1"  # 1
    wait_for_display "kA1l" 5 || fail "routing, the capital or the digit went wrong: $(display_line)"
    ;;
no_brltty)
    # Without BRLTTY the program starts, plays and ends as quickly as ever.
    start_program "$work"
    focus_main
    press ctrl+s
    wait_for_text "Začínáš" 40 || fail "the player did not start"
    end_with alt+F4 10 || fail "Alt+F4 did not end the program"
    ;;
silent_brltty)
    # A BrlAPI server that takes the connection and never answers: the program neither waits for it at
    # the start nor at the end.
    python3 -c 'import socket, sys, time
s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("127.0.0.1", int(sys.argv[1]))); s.listen(5)
open(sys.argv[2], "w").close()
held = [s.accept() for _ in range(3)]
time.sleep(600)' "$((4101 + api))" "$work/silent.ready" &
    silent_pid=$!
    for _ in $(seq 100); do
        [ -e "$work/silent.ready" ] && break
        kill -0 "$silent_pid" 2>/dev/null || fail "the silent server did not start"
        sleep 0.1
    done
    [ -e "$work/silent.ready" ] || fail "the silent server did not start"
    start_program "$work"
    focus_main
    press ctrl+s
    wait_for_text "Začínáš" 40 || fail "the player did not start"
    end_with alt+F4 3 || fail "the program waited for the silent server at its end"
    ;;
brltty_with | brltty_after)
    # BRLTTY starting with the program (the program connected before BRLTTY has found its display), or
    # started in the middle of a game: the display shows the game's line once BRLTTY is ready, and the
    # next answer.
    [ "$case_name" = brltty_with ] && start_brltty 12 later
    start_program "$work"
    focus_main
    press ctrl+s
    wait_for_text "Začínáš" 40 || fail "the player did not start"
    if [ "$case_name" = brltty_with ]; then
        wait_for_brlapi_client
        start_vrdisplay 12
    else
        start_brltty 12
    fi
    wait_for_shown "Začínáš" 20 || fail "the display did not show the game's line"
    press h
    wait_for_text "Tato karta " 10 || fail "h was not answered"
    wait_for_shown "Tato karta z" 10 || fail "the display did not show the answer"
    ;;
brltty_goes_away)
    # BRLTTY ends in the middle of a game: the program plays on, and takes the display again when BRLTTY
    # is back.
    start_brltty 40
    start_program "$work"
    focus_main
    press ctrl+s
    # The game's prints on the display (the last one, the deal being short), then BRLTTY gone.
    wait_for_shown "Začínáš" 20 || fail "the display showed nothing"
    kill "$brltty_pid"
    wait "$brltty_pid" 2>/dev/null || true
    brltty_pid=""
    wait_for_text "Začínáš" 40 || fail "the player did not start"
    press h
    wait_for_text "Tato karta " 10 || fail "h was not answered after BRLTTY went away"
    kill "$display_pid" 2>/dev/null || true
    wait "$display_pid" 2>/dev/null || true
    start_brltty 40
    press j
    wait_for_text "Nejsi ještě namočen" 10 || fail "j was not answered"
    wait_for_shown "Nejsi ještě namočen" 20 || fail "the display was not taken again after BRLTTY came back"
    end_with alt+F4 10 || fail "Alt+F4 did not end the program"
    ;;
*)
    fail "no such case: $case_name"
    ;;
esac
