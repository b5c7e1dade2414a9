#!/usr/bin/env bash
# The built program with the player's own screen reader: a real Orca on its own D-Bus session and
# accessibility bus, speaking through the private speech-dispatcher, in a virtual display. What Orca said,
# showed on its braille line and where its focus was is read back from its debug file.
# Usage: orca.sh CASE BUILD_DIR
set -euo pipefail
case_name=$1
build=$(realpath "$2")
top=$(cd "$(dirname "$0")/../.." && pwd)

# Orca refuses to start beside another Orca of the same user, and `orca --replace` would kill the player's
# own screen reader: with one running, the test is skipped.
# One that is ending (a previous test's) is given a few seconds to go.
other=$(pgrep -u "$(id -u)" -x orca | head -n 1 || true)
[ -z "$other" ] || timeout 10 tail --pid="$other" -f /dev/null || true
if pgrep -u "$(id -u)" -x orca >/dev/null; then
    echo "skipped: an Orca of this user is running, and a second one cannot start beside it"
    exit 77
fi
# Orca would speak through the desktop's own speech service without the private one.
if [ -z "${SPEECHD_ADDRESS:-}" ]; then
    echo "skipped: no private speech-dispatcher (run through tools/test.sh)"
    exit 77
fi

# Orca and the program run inside a D-Bus session of their own: the script starts itself again there.
if [ "${KALVO_ORCA_SESSION:-}" != 1 ]; then
    KALVO_ORCA_SESSION=1 exec dbus-run-session -- bash "$0" "$@"
fi

source "$top/tools/desktop.sh"
work=$(mktemp -d /tmp/kalvo-orca-XXXXXX)
orca_log="$work/orca.log"
cleanup() {
    stop_program
    if [ -n "${orca_pid:-}" ]; then
        # Gone before the script ends, so that the next Orca test does not find it and skip.
        kill "$orca_pid" 2>/dev/null || true
        for _ in $(seq 50); do
            kill -0 "$orca_pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -9 "$orca_pid" 2>/dev/null || true
    fi
    [ -n "${bus_pid:-}" ] && kill "$bus_pid" 2>/dev/null || true
    [ -n "${copier_pid:-}" ] && kill "$copier_pid" 2>/dev/null || true
    stop_display
    # KALVO_KEEP=1 keeps the folder, Orca's whole debug file in it, for a closer look.
    [ "${KALVO_KEEP:-}" = 1 ] && echo "kept: $work" >&2 || rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAILED: $*" >&2
    echo "Orca's lines:" >&2
    orca_lines >&2 || true
    [ -f "$work/program.log" ] && sed 's/^/program: /' "$work/program.log" >&2
    exit 1
}

# What Orca said, showed and focused, an entry a line: a text Orca said in several lines is joined with
# " / ".
orca_lines() {
    awk '/SPEECH OUTPUT:|BRAILLE: Line|Changing locusOfFocus|is zombie/ { if (entry != "") print entry; entry = $0; next }
         /^          / && entry ~ /SPEECH OUTPUT:/ { sub(/^ +/, ""); entry = entry " / " $0; next }
         { if (entry != "") print entry; entry = "" }
         END { if (entry != "") print entry }' "$orca_log" 2>/dev/null || true
}

# How many entries Orca's debug file holds now: a mark to look after.
orca_mark() {
    orca_lines | wc -l
}

# Orca's entries after the mark (all of them without one).
orca_since() {
    orca_lines | tail -n +$((${1:-0} + 1))
}

# Whether Orca's debug file holds, after the mark, an entry of the kind with the text now.
orca_has() {
    local kind=$1 text=$2 mark=${3:-0} entry
    while IFS= read -r entry; do
        [[ $entry == *"$kind"* && $entry == *"$text"* ]] && return 0
    done <<<"$(orca_since "$mark")"
    return 1
}

# Waits until Orca's debug file holds, after the mark, an entry of the kind with the text, at most the
# given seconds: looked at again whenever the file grows.
wait_for_orca() {
    local kind=$1 text=$2 seconds=${3:-20} mark=${4:-0} size left deadline
    deadline=$((SECONDS + seconds))
    while :; do
        size=$(stat -c %s "$orca_log")
        orca_has "$kind" "$text" "$mark" && return 0
        left=$((deadline - SECONDS))
        [ "$left" -gt 0 ] || return 1
        wait_for_growth "$orca_log" "$size" "$left" || true
    done
}

# Orca's focus stays in the program's main window: its frame and its screen. A window that is not
# showing (the voice dialog's list, a hidden text) must never take it.
check_focus_stayed_home() {
    local targets
    targets=$(grep -aoE "Changing locusOfFocus from .* to \[[^]]*\]" "$orca_log" | sed 's/.* to //' | sort -u)
    while IFS= read -r target; do
        [ -z "$target" ] && continue
        case "$target" in
        "[frame | kalvo - "*"]" | "[terminal | "*"]") ;;
        *) fail "Orca's focus went to $target" ;;
        esac
    done <<<"$targets"
    ! grep -qaF "is zombie" "$orca_log" || fail "Orca was sent the focus of an object that is not there"
}

# Every text the program said (its speech transcript, a text a line) was spoken by Orca as often as it was
# said, neither less (a print left silent) nor more (said twice), and showed on Orca's braille line.
# Waits until Orca has spoken every text the program said so far, as a player who listens before the next
# key; at most 10 s.
# Presses a key as a player who listens: once Orca has said everything printed so far.
listen_press() {
    orca_caught_up || fail "Orca did not catch up with the prints: $(orca_lines | tail -n 5)"
    press "$@"
}

orca_caught_up() {
    local report size deadline=$((SECONDS + 10))
    while [ "$SECONDS" -lt "$deadline" ]; do
        size=$(stat -c %s "$orca_log")
        report=$(orca_lines | python3 "$top/tests/e2e/presented.py" "$work/speech.txt")
        [[ $report == *"said, not spoken"* ]] || return 0
        # Orca writes what it says to its debug file: looked at again when that grows.
        wait_for_growth "$orca_log" "$size" 2 || true
    done
    return 1
}

check_every_print_presented() {
    local report
    report=$(orca_lines | python3 "$top/tests/e2e/presented.py" "$work/speech.txt")
    [ -z "$report" ] || fail "Orca did not present every print once: $report"
}

XVFB_LOG="$work/xvfb.log" start_display
# A player's desktop has a window manager; one run of the screen-reader case goes without, as the bare
# display shows what the program does by itself (the focus it takes and gives back).
bare=0
if [ "$case_name" = screenreader_bare ]; then
    bare=1 case_name=screenreader
fi
if [ "$bare" = 0 ]; then
    WM_LOG="$work/wm.log" start_window_manager || fail "the window manager did not start: $(cat "$work/wm.log")"
fi
prepare_workdir "$work" "$top" "$build"
# Orca's settings and state stay in the test's folder.
start_orca "$work" || fail "Orca did not start: $(cat "$work/orca.out")"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
# The deal's pauses shortened: their length matters to neither case.
export KALVO_TEST_SEED=1 KALVO_TEST_PAUSE_MS=1 KALVO_TEST_SPEECH="$work/speech.txt"
# A dealing tune of one short chord, so that the deal is quick.
printf '440,550,660,0,152\r\n-1,0,0,0,152\r\n' >"$work/data.dta"

case "$case_name" in
screenreader)
    # Orca speaks every print and shows it on its braille line; the program's own voice is silent.
    printf '[voice]\r\nvoiceallowed=0\r\n[access]\r\nscreenreader=1\r\n' >"$work/kalvo.ini"
    start_program "$work"
    wait_for_orca "Changing locusOfFocus" "[terminal | " 20 || fail "the screen never had Orca's focus"
    # A player listens to the screen's line Orca reads with the focus before the first key.
    wait_for_orca "SPEECH OUTPUT" "Ctrl+S spustí hru, F1" 20 || fail "Orca did not read the screen"
    press ctrl+s
    wait_for_orca "SPEECH OUTPUT" "Karetní hra Kalvo 60" 20 || fail "the title line was not spoken"
    wait_for_orca "SPEECH OUTPUT" "Rozdávám." 20 || fail "Rozdávám. was not spoken"
    wait_for_orca "BRAILLE: Line" "Rozdávám." 20 || fail "the braille line never showed a printed line"
    wait_for_text "Začínáš" 40 || fail "the player did not start"
    wait_for_orca "SPEECH OUTPUT" "Začínáš" 20 || fail "Začínáš was not spoken"
    press h
    wait_for_text "Tato karta " 10 || fail "h was not answered: $(screen_text)"
    wait_for_orca "SPEECH OUTPUT" "Tato karta" 20 || fail "the answer to h was not spoken"
    # Cards laid with Enter, each answered by the pile's total and the computer's card (digits alone after
    # Enter), the pile asked twice running (the same digits again), the letters' list (several lines at
    # once).
    laid=0 tries=0
    for _ in $(seq 40); do
        refusals=$(grep -c "nemůžeš použít" "$work/speech.txt" || true)
        listen_press Return
        # A card the pile does not take: the turn starts again on the first card, and the next card to the
        # right of the one refused is tried.
        if [ "$(grep -c "nemůžeš použít" "$work/speech.txt" || true)" != "$refusals" ]; then
            tries=$((tries + 1))
            for _ in $(seq "$tries"); do listen_press Right; done
        else
            laid=$((laid + 1)) tries=0
        fi
        [ "$laid" -lt 10 ] && ! screen_shows "vítěz" || break
    done
    [ "$laid" -ge 10 ] || fail "fewer than ten cards were laid: $(screen_text)"
    # k on a number card of the hand, twice: the same digits twice running.
    for _ in $(seq 8); do
        listen_press Right
        [[ $(last_line) =~ ^(7|8|9|10)$ ]] && break
    done
    [[ $(last_line) =~ ^(7|8|9|10)$ ]] || fail "no number card found in the hand: $(screen_text)"
    listen_press k
    listen_press k
    listen_press s
    listen_press s
    listen_press p
    wait_for_text "p=popis funkčních písmen." 10 || fail "p was not answered"
    wait_for_orca "SPEECH OUTPUT" "p=popis funkčních písmen" 20 || fail "the letters' list was not spoken"
    wait_for_orca "BRAILLE: Line" "p=popis funkčních písmen" 20 || fail "the letters' list was not shown"
    check_every_print_presented
    check_focus_stayed_home
    ;;
windows)
    # The windows are Orca's to present: the voice dialog's list names the current voice, the main
    # window's title is said once when a window closes, the review's lines come without the blanks that
    # pad them and its closing words are not added.
    # The stored voice is not the list's first, so that the list is seen to name the current one.
    printf '[voice]\r\nvoiceallowed=1\r\nperson=Slovak\r\n[access]\r\nscreenreader=1\r\n' >"$work/kalvo.ini"
    start_program "$work"
    wait_for_orca "Changing locusOfFocus" "[terminal | " 20 || fail "the screen never had Orca's focus"
    # A player listens to the screen's line Orca reads with the focus before the first key.
    wait_for_orca "SPEECH OUTPUT" "Ctrl+S spustí hru, F1" 20 || fail "Orca did not read the screen"
    mark=$(orca_mark)
    send_keys ctrl+h
    wait_for_orca "Changing locusOfFocus" "to [list item | Slovak]" 20 "$mark" ||
        fail "the voice dialog's list did not name its current voice"
    # Closes the window with the key and counts the main window's title in what Orca says of the return,
    # which comes before the next window's (the keys window's) focus; that is closed again.
    title_once_after_closing() {
        local key=$1 what=$2 mark titles
        mark=$(orca_mark)
        send_keys "$key"
        wait_for_orca "Changing locusOfFocus" "to [terminal | " 20 "$mark" || fail "the focus did not come back"
        send_keys F1
        wait_for_orca "Changing locusOfFocus" "to [dialog | Klávesy]" 20 "$mark" || fail "F1 did not open"
        titles=$(orca_since "$mark" | grep -c "SPEECH OUTPUT: 'kalvo - " || true)
        [ "$titles" = 1 ] || fail "the main window's title was said $titles times after $what"
        mark=$(orca_mark)
        send_keys Escape
        wait_for_orca "Changing locusOfFocus" "to [terminal | " 20 "$mark" || fail "the focus did not come back"
    }
    title_once_after_closing Escape "the voice dialog"
    mark=$(orca_mark)
    send_keys ctrl+d
    wait_for_orca "Changing locusOfFocus" "to [check box | " 20 "$mark" || fail "Ctrl+D did not open"
    title_once_after_closing Escape "the sound dialog"
    press ctrl+s
    wait_for_text "Začínáš" 40 || fail "the player did not start"
    wait_for_orca "SPEECH OUTPUT" "Začínáš" 20 || fail "Začínáš was not spoken"
    mark=$(orca_mark)
    send_keys Up
    wait_for_orca "SPEECH OUTPUT" "Karetní hra Kalvo 60;" 20 "$mark" || fail "the review's line was not spoken"
    ! grep -qE "Kalvo 60; +'|Kalvo 60;  " <<<"$(orca_since "$mark")" || fail "the review's line came padded"
    mark=$(orca_mark)
    send_keys Escape
    wait_for_orca "Changing locusOfFocus" "to [terminal | " 20 "$mark" || fail "the review did not close"
    send_keys h
    wait_for_orca "SPEECH OUTPUT" "Tato karta" 20 "$mark" || fail "h was not answered after the review"
    ! orca_has "SPEECH OUTPUT" "konec obrazovky" || fail "the review's closing words were added"
    # And after a message box: a save that cannot be made asks whether to leave; No stays.
    rm -f "$work/ram.dat"
    mkdir "$work/ram.dat"
    mark=$(orca_mark)
    send_keys alt+F4
    wait_for_orca "SPEECH OUTPUT" "bez uložení" 20 "$mark" || fail "Orca did not read the box's question"
    wait_for_orca "SPEECH OUTPUT" "push button" 20 "$mark" || fail "the box's button was not read"
    # Escape answers No: the program stays.
    title_once_after_closing Escape "a message box"
    rmdir "$work/ram.dat"
    ;;
selfvoicing_beside)
    # The program's own voice with a screen reader running beside it (the desktop says so): the windows
    # are the screen reader's to read, the game the program's. Each key's texts are counted, none may be
    # spoken by both: two dialogs walked with Tab, the keys window and the review walked, a message box.
    # The stored voice is not the list's first, so that the list is seen to name the current one.
    printf '[voice]\r\nvoiceallowed=1\r\nperson=Slovak\r\n[access]\r\nscreenreader=0\r\n' >"$work/kalvo.ini"
    start_program "$work"
    wait_for_orca "Changing locusOfFocus" "[terminal | " 20 || fail "the screen never had Orca's focus"
    # A player listens to the screen's line Orca reads with the focus before the first key.
    wait_for_orca "SPEECH OUTPUT" "Ctrl+S spustí hru, F1" 20 || fail "Orca did not read the screen"
    wait_in_file "$work/speech.txt" "Ctrl+S" 20 || fail "the program did not say its welcome"
    # The desktop's switch turned on while the program runs.
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Properties.Set \
        string:org.a11y.Status string:ScreenReaderEnabled variant:boolean:true >/dev/null ||
        fail "the accessibility bus did not take ScreenReaderEnabled"
    wait_in_file "$work/program.log" "the desktop says a screen reader runs" 10 ||
        fail "the program did not notice the screen reader"
    marks=()
    # Presses the key once the texts of the one before are in, and waits for what Orca says of it.
    key_then() {
        local key=$1 kind=$2 text=$3 mark
        mark=$(orca_mark)
        marks+=("$key:$(wc -l <"$work/speech.txt"):$mark")
        send_keys "${key#game:}"
        wait_for_orca "$kind" "$text" 20 "$mark" || fail "after $key Orca never had $kind $text"
    }
    key_then ctrl+h "SPEECH OUTPUT" "'Slovak.'"
    key_then Down "Changing locusOfFocus" "from [list item | Slovak] to [list item | "
    next=$(orca_lines | grep -o "from \[list item | Slovak\] to \[list item | [^]]*\]" | sed 's/.*| //; s/\]$//')
    wait_for_orca "SPEECH OUTPUT" "'$next.'" 20 || fail "Orca did not say the next voice"
    key_then Tab "SPEECH OUTPUT" "slider"
    key_then Right "SPEECH OUTPUT" "'1'"
    key_then Escape "SPEECH OUTPUT" "Ctrl+S spustí hru, F1"
    key_then ctrl+d "SPEECH OUTPUT" "Povolit hlas check box"
    key_then Tab "SPEECH OUTPUT" "Zvuky Zemlon check box"
    key_then Escape "SPEECH OUTPUT" "Ctrl+S spustí hru, F1"
    key_then F1 "SPEECH OUTPUT" "Klávesy hlavního okna"
    key_then Down "SPEECH OUTPUT" "'Ctrl+S spustí hru.'"
    key_then Escape "SPEECH OUTPUT" "Ctrl+S spustí hru, F1"
    mark=$(orca_mark)
    marks+=("game:ctrl+s:$(wc -l <"$work/speech.txt"):$mark")
    send_keys ctrl+s
    wait_for_text "Začínáš" 90 || fail "the player did not start"
    wait_in_file "$work/speech.txt" "Začínáš" 20 || fail "the program did not say Začínáš"
    key_then Up "SPEECH OUTPUT" "Karetní hra Kalvo 60"
    key_then Down "SPEECH OUTPUT" "Rozdávám"
    key_then Escape "SPEECH OUTPUT" "Začínáš"
    # A save that cannot be made asks whether to leave without it.
    rm -f "$work/ram.dat"
    mkdir "$work/ram.dat"
    key_then alt+F4 "SPEECH OUTPUT" "push button"
    wait_for_orca "SPEECH OUTPUT" "bez uložení" 20 "${marks[-1]##*:}" || fail "Orca did not read the box's question"
    marks+=("end:$(wc -l <"$work/speech.txt"):$(orca_mark)")
    orca_lines >"$work/orca-lines.txt"
    python3 "$top/tests/e2e/bothvoices.py" "$work/speech.txt" "$work/orca-lines.txt" "${marks[@]}" ||
        fail "a text was spoken by both voices"
    send_keys Return
    wait_program_end 10 || fail "Enter in the box did not end the program"
    exit 0
    ;;
first_start)
    # A first start with a screen reader running: the screen-reader mode, said in the welcome, and the
    # prints spoken by Orca; the mode, never chosen, is not stored.
    rm -f "$work/kalvo.ini"
    # What a desktop's screen-reader switch sets on the accessibility bus.
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Properties.Set \
        string:org.a11y.Status string:ScreenReaderEnabled variant:boolean:true >/dev/null ||
        fail "the accessibility bus did not take ScreenReaderEnabled"
    start_program "$work"
    wait_for_orca "SPEECH OUTPUT" "Běží čtečka obrazovky, hra jí předává řeč" 20 || fail "the mode was not said"
    press ctrl+s
    wait_for_orca "SPEECH OUTPUT" "Rozdávám." 20 || fail "Orca did not speak the prints"
    check_focus_stayed_home
    ! grep -qi "screenreader" "$work/kalvo.ini" || fail "the mode was stored: $(cat "$work/kalvo.ini")"
    ;;
selfvoicing)
    # The program speaks itself with its own voice, choosing it at Start; Orca's focus stays on the screen
    # and Orca does not read the prints over the program's voice.
    printf '[voice]\r\nvoiceallowed=1\r\n' >"$work/kalvo.ini"
    start_program "$work"
    wait_for_orca "Changing locusOfFocus" "[terminal | " 20 || fail "the screen never had Orca's focus"
    # A player listens to the screen's line Orca reads with the focus before the first key.
    wait_for_orca "SPEECH OUTPUT" "Ctrl+S spustí hru, F1" 20 || fail "Orca did not read the screen"
    press ctrl+s
    wait_for_text "Začínáš" 90 || fail "the player did not start"
    press h
    wait_for_text "Tato karta " 30 || fail "h was not answered: $(screen_text)"
    check_focus_stayed_home
    ! orca_has "SPEECH OUTPUT" "Rozdávám." || fail "Orca read a print over the program's own voice"
    ;;
*)
    fail "no such case: $case_name"
    ;;
esac
end_with alt+F4 20 || fail "Alt+F4 did not end the program"
# What Orca said and showed, for whoever reads the test's output.
orca_lines | sed 's/^[0-9:.]* - //'
