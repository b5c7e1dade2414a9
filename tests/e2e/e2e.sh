#!/usr/bin/env bash
# End-to-end tests of the built program as a player uses it: the real binary in a virtual display, real
# key events, a fresh working folder per test. Usage: e2e.sh CASE BUILD_DIR
set -euo pipefail
case_name=$1
build=$(realpath "$2")
top=$(cd "$(dirname "$0")/../.." && pwd)
source "$top/tools/desktop.sh"

work=$(mktemp -d /tmp/kalvo-e2e-XXXXXX)
cleanup() {
    [ -n "${program_pid:-}" ] && kill "$program_pid" 2>/dev/null || true
    stop_display
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAILED: $*" >&2
    [ -f "$work/program.log" ] && sed 's/^/program: /' "$work/program.log" >&2
    exit 1
}

# A byte of the memory image.
ram_byte() { od -An -tu1 -j "$1" -N1 "$work/ram.dat" | tr -d ' '; }

# A quiet program: no voice, and a dealing tune of one short chord, so that the tests do not wait for speech.
quiet_setup() {
    printf '[voice]\r\nvoiceallowed=0\r\n' >"$work/kalvo.ini"
    printf '440,550,660,0,152\r\n-1,0,0,0,152\r\n' >"$work/data.dta"
}

start_display
prepare_workdir "$work" "$top" "$build"

case "$case_name" in
first_start)
    # A first start writes the settings file with its single key; Alt+F4 saves the memory and ends.
    start_program "$work"
    press alt+F4
    wait_program_end 10 || fail "Alt+F4 did not end the program"
    [ "$(cat "$work/kalvo.ini")" = $'[voice]\r\nvoiceallowed=1\r' ] || fail "settings file: $(cat -A "$work/kalvo.ini")"
    [ "$(stat -c %s "$work/ram.dat")" = 65536 ] || fail "ram.dat is not 65,536 bytes"
    ;;
play)
    # The deal, walking the hand, asking, laying cards and the computer answering.
    quiet_setup
    start_program "$work"
    press ctrl+s
    wait_for_text "Rozdávám." 20 || fail "no deal"
    wait_for_text "Začín" 30 || fail "nobody started"
    key_pause=0.5 press Right Left Left s h j t k
    text=$(screen_text)
    echo "$text" | grep -qF "Jsi na kraji, " || fail "the left edge was not announced: $text"
    echo "$text" | grep -qF "Nejsi ještě namočen" || fail "j was not answered: $text"
    echo "$text" | grep -qF "Nejsem vůbec namočen" || fail "t was not answered: $text"
    echo "$text" | grep -qF "Tato karta " || fail "h was not answered: $text"
    # Lay cards until two moves are recorded; a refused card moves on to the next one.
    for _ in $(seq 8); do press Return Right; done
    press alt+F4
    wait_program_end 10 || fail "Alt+F4 did not end the program"
    [ "$(ram_byte 44510)" != 0 ] || fail "no move was recorded"
    [ "$(ram_byte 44581)" -ge 12 ] || fail "the computer did not answer: lastrecord $(ram_byte 44581)"
    ;;
drowned)
    # A stored drowned level: the drowned message and the keep question, answered so the levels clear.
    quiet_setup
    head -c 65536 /dev/zero >"$work/ram.dat"
    printf '\x06\x02' | dd of="$work/ram.dat" bs=1 seek=44500 conv=notrunc status=none
    start_program "$work"
    press ctrl+s
    sleep 2
    press n
    wait_for_text "hotovo" 20 || fail "the run did not end"
    text=$(screen_text)
    echo "$text" | grep -qF "Já jsem utopen v bahně." || fail "no drowned message: $text"
    echo "$text" | grep -qF "stav ponoření vymazán." || fail "the levels were not cleared: $text"
    press alt+F4
    wait_program_end 10 || fail "Alt+F4 did not end the program"
    [ "$(ram_byte 44500)" = 0 ] && [ "$(ram_byte 44501)" = 0 ] || fail "levels kept"
    ;;
braille_search)
    # With the braille keyboard on, the search letter and the card's name are typed as chords.
    quiet_setup
    printf '[keyboard]\r\nbraillekeys=1\r\n' >>"$work/kalvo.ini"
    start_program "$work"
    press ctrl+s
    wait_for_text "Začín" 30 || fail "nobody started"
    sleep 1
    chord f d s l    # v: dots 1 2 3 6
    sleep 1
    xdotool search --onlyvisible --name 'Vlož data' >/dev/null || fail "the input dialog did not open"
    chord f s        # k
    chord f d s      # l
    chord f s l      # u
    chord f s        # k
    press Return
    sleep 2
    text=$(screen_text)
    echo "$text" | grep -qF "Kterou kartu chceš vyhodit" || fail "no search question: $text"
    echo "$text" | grep -qE "Tuto kartu nemáš\.|^[0-9]+ *$" || fail "the search found nothing of kluk: $text"
    ;;
review)
    # Up opens the screen review once a run has started; Esc closes it.
    quiet_setup
    start_program "$work"
    press ctrl+s
    wait_for_text "Začín" 30 || fail "nobody started"
    sleep 1
    xdotool keydown Up
    sleep 1
    xdotool search --onlyvisible --name '^Obrazovka$' >/dev/null || fail "the review did not open"
    xdotool keyup Up
    sleep 0.5
    press Escape
    sleep 1
    ! xdotool search --onlyvisible --name '^Obrazovka$' >/dev/null || fail "Esc did not close the review"
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
echo "PASSED: $case_name"
