#!/usr/bin/env bash
# End-to-end tests of the built program as a player uses it: the real binary in a virtual display, real
# key events, a fresh working folder per test. Usage: e2e.sh CASE BUILD_DIR
set -euo pipefail
case_name=$1
build=$(realpath "$2")
top=$(cd "$(dirname "$0")/../.." && pwd)
source "$top/tools/desktop.sh"

work=$(mktemp -d /tmp/kalvo-e2e-XXXXXX)
busy=()
cleanup() {
    stop_program
    for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null || true; done
    stop_display
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAILED: $*" >&2
    [ -f "$work/program.log" ] && sed 's/^/program: /' "$work/program.log" >&2
    [ -s "$work/xvfb.log" ] && sed 's/^/display: /' "$work/xvfb.log" >&2
    exit 1
}

# The memory image's cells these tests read, as runtime/memorymap.h names them.
complevel=44500 playerlevel=44501 gamerecord=44510 lastrecord=44581

# Waits until the screen has not changed for the given seconds: the game waits for a key.
settle() {
    local before now still=0
    before=$(screen_text)
    while [ "$still" -lt $(($1 * 10)) ]; do
        sleep 0.1
        now=$(screen_text)
        if [ "$now" = "$before" ]; then still=$((still + 1)); else still=0 before=$now; fi
    done
}

# A memory image holding the sinking levels given (the computer's, the player's), all else zero.
plant_levels() {
    head -c 65536 /dev/zero >"$work/ram.dat"
    printf "\\x$(printf %02x "$1")\\x$(printf %02x "$2")" | dd of="$work/ram.dat" bs=1 seek=$complevel conv=notrunc status=none
}

# A byte of the memory image.
ram_byte() { od -An -tu1 -j "$1" -N1 "$work/ram.dat" | tr -d ' '; }

# A quiet program: no voice, and a dealing tune of one short chord, so that the tests do not wait for speech.
# A fixed seed: the deal is the same in every run, and the player starts. The deal's pauses shortened, as
# their length matters to none of these tests (braille.sh's display case deals at the real pace).
quiet_setup() {
    printf '[voice]\r\nvoiceallowed=0\r\n' >"$work/kalvo.ini"
    printf '440,550,660,0,152\r\n-1,0,0,0,152\r\n' >"$work/data.dta"
    export KALVO_TEST_SEED=1 KALVO_TEST_PAUSE_MS=1
    # Every text the program says, a line each (its voice is off, the texts are still said).
    export KALVO_TEST_SPEECH="$work/speech.txt"
}

# Keeps the processor busy beside the program, as a loaded machine does.
busy_loops() {
    local i
    for i in $(seq "$1"); do
        (while :; do :; done) &
        busy+=($!)
    done
}

# Holds keys down together for the given seconds, so that the X server repeats them.
hold() {
    local seconds=$1 key
    shift
    for key in "$@"; do xdotool keydown "$key"; done
    # Time passing is the point: the X server repeats a key held past its delay.
    sleep "$seconds"
    for key in "$@"; do xdotool keyup "$key"; done
}

# Waits until the game has answered every key sent so far: Escape, which the game answers with a line of
# its own once it has read the keys before it, and that line at the screen's end.
caught_up() {
    press Escape
    for _ in $(seq 200); do
        [ "$(last_line)" = "Z této hry se tak snadno nedostaneš" ] && return 0
        sleep 0.05
    done
    fail "the game did not answer Escape: $(screen_text)"
}

# How many lines of the screen hold the text.
count_lines() {
    grep -cF "$1" <<<"$(screen_text)" || true
}

# Waits until the screen has a line matching the extended regular expression, at most the given seconds.
wait_for_line() {
    local pattern=$1 seconds=${2:-20}
    for _ in $(seq $((seconds * 10))); do
        grep -qE "$pattern" <<<"$(screen_text)" && return 0
        sleep 0.1
    done
    return 1
}

# The lines a card search ends with: the card laid (the pile), refused, not in the hand or no card at all.
search_outcome='^[0-9]+$|^Tato karta nemůže být za tím použita\.$|^Tuto kartu teď nemůžeš použít\.$|^Tuto kartu nemáš\.$|^Tato karta neexistuje\.$'

# Waits until a window of this title is on screen and has taken the input focus, at most 10 s: the keys
# that follow are meant for it.
wait_for_dialog() {
    local dialog
    for _ in $(seq 100); do
        dialog=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true)
        [ -n "$dialog" ] && [ "$(xdotool getwindowfocus 2>/dev/null || true)" = "$dialog" ] && return 0
        sleep 0.1
    done
    return 1
}

# Waits until a menu of the program is open (a window of its own beside the main window), at most the
# given seconds (10 unless told).
wait_for_menu() {
    for _ in $(seq $((${1:-10} * 10))); do
        [ -n "$(other_windows)" ] && return 0
        sleep 0.1
    done
    return 1
}

# Waits until the settings file holds the text: a switch's new state is written once it is in force.
wait_for_setting() {
    for _ in $(seq 100); do
        grep -qF "$1" "$work/kalvo.ini" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}

# A sound server of the test's own (the machine's may serve other tests), with a null sink whose monitor
# carries what is played: its socket is $work/pulse/native. Sets pulse_pid; returns once it answers.
start_own_pulse() {
    mkdir -p "$work/pulse/run"
    chmod 700 "$work/pulse/run"
    local logged
    logged=$(stat -c %s "$work/pulse.log" 2>/dev/null || echo 0)
    (
        export HOME="$work/pulse" XDG_RUNTIME_DIR="$work/pulse/run" PULSE_RUNTIME_PATH="$work/pulse/run/pulse"
        exec pulseaudio -n -v --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
            -L "module-native-protocol-unix socket=$work/pulse/native auth-anonymous=1" \
            -L "module-null-sink sink_name=kalvo_test" >>"$work/pulse.log" 2>&1
    ) &
    pulse_pid=$!
    busy+=("$pulse_pid")
    # The server says in its log when it takes clients (a restart's server writes after the first's lines).
    wait_in_file "$work/pulse.log" "Daemon startup complete." 10 "$logged" ||
        fail "the test's sound server did not start: $(tail -n 20 "$work/pulse.log")"
}

XVFB_LOG="$work/xvfb.log" start_display
prepare_workdir "$work" "$top" "$build"

case "$case_name" in
first_start)
    # A first start writes the settings file with its single key; Alt+F4 saves the memory and ends.
    start_program "$work"
    end_with alt+F4 10 || fail "Alt+F4 did not end the program"
    [ "$(cat "$work/kalvo.ini")" = $'[voice]\r\nvoiceallowed=1\r' ] || fail "settings file: $(cat -A "$work/kalvo.ini")"
    [ "$(stat -c %s "$work/ram.dat")" = 65536 ] || fail "ram.dat is not 65,536 bytes"
    ;;
play)
    # The deal, walking the hand, asking, laying cards and the computer answering.
    quiet_setup
    start_program "$work"
    press ctrl+s
    wait_for_text "Rozdávám." 20 || fail "no deal"
    wait_for_text "Začínáš" 30 || fail "the player did not start"
    press Right Left Left
    wait_for_text "Jsi na kraji, " 5 || fail "the left edge was not announced: $(screen_text)"
    press h
    wait_for_text "Tato karta " 5 || fail "h was not answered: $(screen_text)"
    press j
    wait_for_text "Nejsi ještě namočen" 5 || fail "j was not answered: $(screen_text)"
    press t
    wait_for_text "Nejsem vůbec namočen" 5 || fail "t was not answered: $(screen_text)"
    # Lay cards until two moves are recorded; a refused card moves on to the next one. Each card's whole
    # answer (the computer's card and its pile after an accepted one) is awaited before the next key.
    for _ in $(seq 8); do
        press Return
        caught_up
        press Right
    done
    end_with alt+F4 10 || fail "Alt+F4 did not end the program"
    [ "$(ram_byte $gamerecord)" != 0 ] || fail "no move was recorded"
    [ "$(ram_byte $lastrecord)" -ge 12 ] || fail "the computer did not answer: lastrecord $(ram_byte $lastrecord)"
    ;;
english | slovak)
    # The game in the interface language: its title, its answers and a card found by the language's name,
    # never a Czech letter on the screen. A few cards laid, then Alt+F4.
    quiet_setup
    if [ "$case_name" = english ]; then
        base=2000 title="Kalvo 60, the card game;" started="You start" edge="End of your hand, "
        dialog="Enter data" card=jack outcome='^[0-9]+$|^This card can.t be played on that\.$|^You cannot play this card now\.$|^You don.t have that card\.$'
    else
        base=3000 title="Kartová hra Kalvo 60;" started="Začínaš" edge="Si na kraji, "
        dialog="Vlož data" card=chlapec outcome='^[0-9]+$|^Túto kartu po tom nemožno použiť\.$|^Túto kartu teraz nemôžeš použiť\.$|^Túto kartu nemáš\.$'
    fi
    printf '[environment]\r\nlanguage=%s\r\n' "$base" >>"$work/kalvo.ini"
    start_program "$work"
    press ctrl+s
    wait_for_text "$title" 20 || fail "no title in the language: $(screen_text)"
    # The fixed seed's deal: the player starts.
    wait_for_line "^$started$" 30 || fail "the player did not start: $(screen_text)"
    press Left
    wait_for_text "$edge" 10 || fail "the edge was not said: $(screen_text)"
    press v
    wait_for_dialog "$dialog" || fail "the search's input dialog did not open"
    send_keys $(sed 's/./& /g' <<<"$card") Return
    wait_for_line "$outcome" 20 || fail "the search did not take the card's name: $(screen_text)"
    # The bare display has no window manager to hand the focus back when the dialog closes.
    take_focus "$window" || fail "the main window did not get the focus back"
    # Slovak has its own accented letters (á, č, í, ...); Czech alone has ě, ř and ů.
    czech='[ěřůĚŘŮ]'
    [ "$case_name" = english ] && czech='[^ -~]'
    no_czech() {
        local text
        text=$(screen_text)
        ! grep -qE "$czech" <<<"$text" || fail "Czech on the screen: $(grep -E "$czech" <<<"$text")"
    }
    if [ "$case_name" = slovak ]; then
        for _ in $(seq 4); do
            press Return
            press Right
        done
        no_czech
        end_with alt+F4 10 || fail "Alt+F4 did not end the program"
        exit 0
    fi
    # The whole game: cards laid until it ends, each move's answer let settle (the player's turn waits for a
    # key, the computer's prints follow each other within its tones) before the next key.
    # A card refused now sends the cursor back to the first card: the next try walks one card further.
    replay="Do you want to hear a replay of the game just finished?"
    tries=0
    for _ in $(seq 100); do
        settle 1
        [ "$(last_line)" = "$replay" ] && break
        no_czech
        case "$(last_line)" in
        "You cannot play this card now.")
            tries=$((tries + 1))
            for _ in $(seq "$tries"); do press Right; done
            ;;
        "This card can't be played on that.") press Right ;;
        *) tries=0 ;;
        esac
        press Return
    done
    [ "$(last_line)" = "$replay" ] || fail "the game did not end: $(screen_text)"
    no_czech
    press y
    wait_for_text "Replaying the last game." 10 || fail "y did not start the replay: $(screen_text)"
    for _ in $(seq 600); do
        [ "$(last_line)" = "$replay" ] && break
        sleep 0.1
    done
    [ "$(last_line)" = "$replay" ] || fail "the replay did not end: $(screen_text)"
    no_czech
    press n
    wait_for_text "Do you want to play on?" 10 || fail "no continue question: $(screen_text)"
    press n
    wait_for_text "Do you want to keep our mud levels in memory?" 10 || fail "no keep question: $(screen_text)"
    press y
    wait_for_text "ready" 10 || fail "the run did not end: $(screen_text)"
    no_czech
    end_with alt+F4 10 || fail "Alt+F4 did not end the program"
    [ $(($(ram_byte $complevel) + $(ram_byte $playerlevel))) = 1 ] || fail "the loser did not sink one level"
    ;;
signals)
    # A logout or a closed terminal ends the program with its memory saved: a first start, which has no
    # ram.dat yet, leaves one; a level the game changed is in it.
    quiet_setup
    for signal in TERM HUP INT; do
        rm -f "$work/ram.dat"
        start_program "$work"
        kill -"$signal" "$program_pid"
        wait_program_end 10 || fail "SIG$signal did not end the program"
        [ "$(stat -c %s "$work/ram.dat" 2>/dev/null)" = 65536 ] || fail "SIG$signal: ram.dat was not saved"
    done
    # In a game that runs after a level was changed (the keep question erasing a drowned start).
    for signal in TERM HUP; do
        plant_levels 6 2
        start_program "$work"
        press ctrl+s
        wait_for_text "Chceš ponechat v paměti stav ponoření?" 20 || fail "no keep question: $(screen_text)"
        press n
        wait_for_text "hotovo" 20 || fail "the levels were not erased: $(screen_text)"
        press ctrl+s
        wait_for_text "Začín" 60 || fail "no game after the erase: $(screen_text)"
        kill -"$signal" "$program_pid"
        wait_program_end 10 || fail "SIG$signal did not end the program in a game"
        [ "$(ram_byte $complevel)" = 0 ] && [ "$(ram_byte $playerlevel)" = 0 ] ||
            fail "SIG$signal: the erased levels were not saved"
    done
    ;;
leave_during_deal)
    # The deal's real tune (its chords and the pauses between them): Alt+F4 and the exit command each end
    # the program within a second, a first start's memory image saved.
    printf '[voice]\r\nvoiceallowed=0\r\n' >"$work/kalvo.ini"
    for leave in alt+F4 menu; do
        rm -f "$work/ram.dat"
        start_program "$work"
        press ctrl+s
        wait_for_text "Rozdávám." 20 || fail "no deal"
        [ ! -e "$work/ram.dat" ] || fail "$leave: ram.dat was written before the key"
        if [ "$leave" = menu ]; then
            # Alt+P acts at its press: held until its menu is open.
            xdotool keydown alt+p
            wait_for_menu 1 || fail "Alt+P did not open the program's menu within 1 s during the deal"
            xdotool keyup alt+p
            send_keys e
            wait_program_end 1 || fail "the exit command took more than 1 s during the deal"
        else
            # Pressed and released: a key held down would wake the X connection with its repeats.
            send_keys alt+F4
            wait_program_end 1 || fail "Alt+F4 took more than 1 s during the deal"
        fi
        [[ $(screen_text) != *"Začín"* ]] || fail "$leave: the deal was over before the key: $(screen_text)"
        [ "$(stat -c %s "$work/ram.dat" 2>/dev/null)" = 65536 ] || fail "$leave: ram.dat was not saved"
    done
    ;;
display_gone)
    # The X server going away (a session's end) ends the program with its memory saved: a first start,
    # which has no ram.dat yet, leaves one.
    quiet_setup
    start_program "$work"
    press ctrl+s
    wait_for_text "Začín" 30 || fail "nobody started"
    # Nothing has saved it yet: what is there afterwards was saved as the display went.
    [ ! -e "$work/ram.dat" ] || fail "ram.dat was there before the display went"
    kill "$xvfb_pid"
    wait_program_end 10 || fail "the program did not end with its display"
    [ "$(stat -c %s "$work/ram.dat" 2>/dev/null)" = 65536 ] || fail "ram.dat was not saved"
    ;;
menus_then_game)
    # The menus used by their keys (one opened and closed with Esc, the bar walked along, another opened by
    # its Alt letter, Esc twice; Alt alone), then Ctrl+S: the game gets the keys, "s" says the pile.
    quiet_setup
    start_program "$work"
    open_menu() {
        xdotool keydown "$1"
        wait_for_menu || fail "$1 did not open its menu"
        xdotool keyup "$1"
    }
    menu_closed() {
        for _ in $(seq 100); do
            [ -z "$(other_windows)" ] && return 0
            sleep 0.1
        done
        fail "Esc did not close the menu"
    }
    open_menu alt+p
    send_keys Escape
    menu_closed
    send_keys Right Right
    open_menu alt+s
    send_keys Escape
    menu_closed
    send_keys Escape alt
    press ctrl+s
    wait_for_line "^Začín" 30 || fail "nobody started: $(screen_text)"
    press s
    grep -qE '[0-9]$' <<<"$(last_line)" || fail "s did not say the pile: $(screen_text)"
    [ -z "$(other_windows)" ] || fail "a menu opened in the game"
    ;;
sound_server_restarted)
    # The sound server stops in the middle of a game and comes back: the program opens its output again, and
    # the answer to a key pressed next (Ctrl+B's tones; no voice, so that nothing else sounds) reaches the
    # sink's monitor within 2 s of the server being started again.
    quiet_setup
    start_own_pulse
    export PULSE_SERVER="unix:$work/pulse/native"
    start_program "$work"
    press ctrl+s
    wait_for_text "Začínáš" 60 || fail "the player did not start"
    kill "$pulse_pid"
    wait "$pulse_pid" 2>/dev/null || true
    wait_in_file "$work/program.log" "the sound output was lost" 10 || fail "the lost output was not noticed"
    back=$(date +%s.%N)
    start_own_pulse
    # The monitor hands its audio over as the sink plays it (nothing while the sink is idle), so the clock
    # at a fragment's arrival dates the sound it holds: each sound's start is written as it arrives.
    parec -v --latency-msec=10 --device=kalvo_test.monitor --raw --format=s16le --channels=1 --rate=22050 \
        2>"$work/parec.log" |
        python3 -c 'import array, os, time
loud = False
while chunk := os.read(0, 4096):
    now = loud
    loud = any(abs(s) > 1000 for s in array.array("h", chunk[: len(chunk) // 2 * 2]))
    if loud and not now:
        print("heard", f"{time.time():.3f}", flush=True)' >"$work/heard.txt" &
    busy+=($!)
    # A new null sink mixes its first two seconds ahead at once and plays nothing more until they have
    # passed: whatever comes meanwhile is heard that late, which no sound card does. Suspended and resumed
    # with the recording attached, it starts again on the recording's short fragments.
    wait_in_file "$work/parec.log" "Stream successfully created." 10 ||
        fail "the sink's monitor is not recorded: $(cat "$work/parec.log")"
    pactl suspend-sink kalvo_test 1 && pactl suspend-sink kalvo_test 0 || fail "the test's sink did not restart"
    # How soon is judged at the sink below, counting from the server's start.
    wait_in_file "$work/program.log" "the sound output is back" 10 ||
        fail "the program did not open its output again after the sound server came back"
    pressed=$(date +%s.%N)
    [ ! -s "$work/heard.txt" ] || fail "the sink sounded before the key: $(cat "$work/heard.txt")"
    send_keys ctrl+b
    wait_for_setting "braillekeys=1" || fail "Ctrl+B did not turn the braille keyboard on"
    wait_in_file "$work/heard.txt" heard 10 || fail "the key's answer was not heard at the sink"
    heard=$(awk -v pressed="$pressed" '$2 >= pressed { print $2; exit }' "$work/heard.txt")
    [ -n "$heard" ] || fail "the sink sounded only before the key: $(cat "$work/heard.txt")"
    after=$(awk -v back="$back" -v heard="$heard" 'BEGIN { printf "%.3f", heard - back }')
    awk -v after="$after" 'BEGIN { exit !(after <= 2) }' ||
        fail "the key's answer was heard $after s after the server was started again (the key $(awk -v b="$back" -v p="$pressed" 'BEGIN { printf "%.3f", p - b }') s after it)"
    echo "the key's answer was heard $after s after the server was started again"
    ;;
keep_in_english)
    # The keep question in English after a drowned start: a stray key asks again, y keeps the levels.
    quiet_setup
    printf '[environment]\r\nlanguage=2000\r\n' >>"$work/kalvo.ini"
    plant_levels 6 2
    start_program "$work"
    press ctrl+s
    wait_for_text "Do you want to keep our mud levels in memory?" 20 || fail "no keep question: $(screen_text)"
    press s
    [ "$(count_lines "Do you want to keep our mud levels in memory?")" = 2 ] || fail "s did not ask again: $(screen_text)"
    press y
    wait_for_text "ready" 20 || fail "the run did not end: $(screen_text)"
    [[ $(screen_text) != *"mud levels erased."* ]] || fail "the levels were erased"
    end_with alt+F4 10 || fail "Alt+F4 did not end the program"
    [ "$(ram_byte $complevel)" = 6 ] && [ "$(ram_byte $playerlevel)" = 2 ] || fail "levels not kept"
    ;;
drowned)
    # A stored drowned level: the drowned message and the keep question, answered so the levels clear.
    quiet_setup
    plant_levels 6 2
    start_program "$work"
    press ctrl+s
    wait_for_text "Chceš ponechat v paměti stav ponoření?" 20 || fail "no keep question: $(screen_text)"
    press n
    wait_for_text "hotovo" 20 || fail "the run did not end"
    text=$(screen_text)
    [[ $text == *"Já jsem utopen v bahně."* ]] || fail "no drowned message: $text"
    [[ $text == *"stav ponoření vymazán."* ]] || fail "the levels were not cleared: $text"
    end_with alt+F4 10 || fail "Alt+F4 did not end the program"
    [ "$(ram_byte $complevel)" = 0 ] && [ "$(ram_byte $playerlevel)" = 0 ] || fail "levels kept"
    ;;
braille_search)
    # With the braille keyboard on, the search letter and the card's name are typed as chords.
    quiet_setup
    printf '[keyboard]\r\nbraillekeys=1\r\n' >>"$work/kalvo.ini"
    start_program "$work"
    press ctrl+s
    wait_for_text "Začín" 30 || fail "nobody started"
    press_chord f d s l # v: dots 1 2 3 6
    wait_for_dialog 'Vlož data' || fail "the input dialog did not open or take the focus"
    chord f s        # k
    chord f d s      # l
    chord f s l      # u
    chord f s        # k
    press Return
    wait_for_line "$search_outcome" 20 || fail "the search did not answer: $(screen_text)"
    text=$(screen_text)
    [[ $text == *"Kterou kartu chceš vyhodit"* ]] || fail "no search question: $text"
    grep -qE "Tuto kartu nemáš\.|^[0-9]+ *$" <<<"$text" || fail "the search found nothing of kluk: $text"
    ;;
held_keys)
    # A held key is one press, also on a busy machine: one answer in the game, one character typed.
    quiet_setup
    start_program "$work"
    press ctrl+s
    wait_for_text "Začínáš" 30 || fail "the player did not start"
    busy_loops 3
    hold 2 j
    wait_for_text "Nejsi ještě namočen" 10 || fail "j was not answered: $(screen_text)"
    caught_up
    [ "$(count_lines "Nejsi ještě namočen")" = 1 ] || fail "a held j was answered more than once: $(screen_text)"
    hold 2 Left
    wait_for_text "Jsi na kraji, " 10 || fail "Left was not answered: $(screen_text)"
    caught_up
    [ "$(count_lines "Jsi na kraji, ")" = 1 ] || fail "a held Left was answered more than once: $(screen_text)"
    # The braille keyboard on; the search's name typed with its first chord held.
    send_keys ctrl+b
    wait_for_setting "braillekeys=1" || fail "Ctrl+B did not turn the braille keyboard on"
    press_chord f d s l # v: the card search
    wait_for_dialog 'Vlož data' || fail "the input dialog did not open or take the focus"
    hold 2 f s       # k, held
    chord f d s      # l
    chord f s l      # u
    chord f s        # k
    press Return
    wait_for_text "Kterou kartu chceš vyhodit" 10 || fail "no search question: $(screen_text)"
    wait_for_line "$search_outcome" 20 || fail "the search did not answer: $(screen_text)"
    text=$(screen_text)
    [[ $text != *"Tato karta neexistuje."* ]] || fail "the held chord typed more than one k: $text"
    grep -qE "Tuto kartu nemáš\.|^[0-9]+ *$" <<<"$text" || fail "the search found nothing of kluk: $text"
    ;;
bad_files)
    # Each data file replaced by what a player's machine may hold in its place: the window still opens
    # with a message naming the file and the cause, and the program can be left.
    quiet_setup
    cp "$work/kalvo.ini" "$work/kalvo.ini.good"
    # As root every file is readable; a file whose reading fails stands in for an unreadable one.
    unreadable() { if [ "$(id -u)" = 0 ]; then ln -s /proc/self/mem "$1"; else : >"$1"; chmod 000 "$1"; fi; }
    for file in kalvo.ini ram.dat czech.zbt czech.zky sounds.dat data.dta; do
        for kind in fifo device folder unreadable; do
            [ -e "$work/$file.good" ] || cp -a "$work/$file" "$work/$file.good" 2>/dev/null || true
            rm -rf "${work:?}/$file"
            case $kind in
            fifo) mkfifo "$work/$file" ;;
            device) ln -s /dev/zero "$work/$file" ;;
            folder) mkdir "$work/$file" ;;
            unreadable) unreadable "$work/$file" ;;
            esac
            start_program_with_messages "$work"
            if [ "$file" = data.dta ]; then
                # Read only by a run.
                dismiss_messages || fail "data.dta as a $kind: the window did not open"
                send_keys ctrl+s
            fi
            wait_for_message "Cannot read $file: " 10 || fail "$file as a $kind: no message naming it"
            dismiss_messages || fail "$file as a $kind: the window did not open"
            end_with alt+F4 5 || fail "$file as a $kind: the program could not be left"
            rm -rf "${work:?}/$file"
            [ -e "$work/$file.good" ] && cp -a "$work/$file.good" "$work/$file"
            [ "$file" = ram.dat ] && rm -f "$work/ram.dat"
        done
    done
    ;;
silent_speech_service)
    # With the system voice chosen and a speech service that accepts and never answers, the exit
    # command and Alt+F4 each end the program within 3 s.
    quiet_setup
    printf '[voice]\r\nvoiceallowed=0\r\nSAPI5=1\r\n' >"$work/kalvo.ini"
    python3 -c 'import socket,sys,time; s=socket.socket(socket.AF_UNIX); s.bind(sys.argv[1]); s.listen(8); time.sleep(600)' \
        "$work/silent.sock" &
    busy+=($!)
    for _ in $(seq 100); do [ -S "$work/silent.sock" ] && break; sleep 0.1; done
    [ -S "$work/silent.sock" ] || fail "the silent speech service did not start"
    export SPEECHD_ADDRESS="unix_socket:$work/silent.sock"
    for leave in menu alt+F4; do
        start_program "$work"
        if [ "$leave" = menu ]; then
            # Alt+P acts at its press: held until its menu is open.
            xdotool keydown alt+p
            wait_for_menu || fail "Alt+P did not open the program's menu"
            xdotool keyup alt+p
            send_keys e
            wait_program_end 3 || fail "leaving by the menu took more than 3 s"
        else
            end_with alt+F4 3 || fail "leaving by Alt+F4 took more than 3 s"
        fi
    done
    ;;
installed)
    # Installed under a prefix and run by an ordinary player with a fresh home: --help and --version, a
    # valid desktop entry and metainfo, the game started from the home folder, the player's files in the
    # XDG folders, and nothing written into the prefix.
    prefix="$work/prefix"
    home="$work/home"
    cmake --install "$build" --prefix "$prefix" >/dev/null
    mkdir -p "$home"
    chmod 755 "$work"
    chmod -R a+rX "$prefix"
    player=()
    if [ "$(id -u)" = 0 ]; then
        chown nobody "$home"
        player=(runuser -u nobody --)
    fi
    # The player's own environment; a silent sound output, as the test machine has no sound card for them.
    # An English desktop, with a runtime folder of its own where a speech service started for the player
    # would leave its socket.
    mkdir -p "$home/run"
    chmod 700 "$home/run"
    [ "$(id -u)" = 0 ] && chown nobody "$home/run"
    as_player() {
        (cd "$home" && "${player[@]}" env -i HOME="$home" PATH="$prefix/bin:/usr/bin:/bin" DISPLAY="$DISPLAY" \
            ALSOFT_DRIVERS=null QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=0 LANG=en_GB.UTF-8 \
            XDG_RUNTIME_DIR="$home/run" KALVO_TEST_SCREEN="$screen_file" KALVO_TEST_SPEECH="$home/speech.txt" "$@")
    }
    find "$prefix" -printf '%p %s %T@\n' | sort >"$work/prefix.before"
    # The screen's text (a testing aid) is kept in the player's home, outside the prefix.
    screen_file="$home/screen.txt"
    help=$(as_player kalvo --help) || fail "--help failed"
    [[ $help == *"$home/.config/kalvo/kalvo.ini"* ]] || fail "--help does not name the settings file: $help"
    [[ $help == *"$home/.local/share/kalvo/ram.dat"* ]] || fail "--help does not name ram.dat: $help"
    [ "$(as_player kalvo --version)" = "kalvo 1.7" ] || fail "--version: $(as_player kalvo --version)"
    desktop-file-validate "$prefix/share/applications/kalvo.desktop" || fail "the desktop entry is not valid"
    appstreamcli validate --no-net "$prefix/share/metainfo/cz.kalvo.kalvo.metainfo.xml" >"$work/appstream.log" 2>&1 ||
        fail "the metainfo is not valid: $(cat "$work/appstream.log")"
    as_player kalvo >"$work/program.log" 2>&1 &
    program_pid=$!
    window=""
    for _ in $(seq 100); do
        window=$(xdotool search --onlyvisible --name '^kalvo - ' 2>/dev/null | head -n 1 || true)
        [ -n "$window" ] && break
        sleep 0.1
    done
    [ -n "$window" ] || fail "the installed program opened no window"
    # A first start on an English desktop: English captions and an English welcome, before any key.
    [ "$(xdotool getwindowname "$window")" = "kalvo - Zemlon Basic Interpreter" ] ||
        fail "the title is not English: $(xdotool getwindowname "$window")"
    wait_in_file "$home/speech.txt" "The card game Kalvo. Ctrl+S starts the game, F1 lists the keys, Alt+F4 leaves." 10 ||
        fail "no English welcome: $(cat "$home/speech.txt" 2>/dev/null)"
    take_focus "$window" || fail "the installed program's window never had the focus"
    # A run deals from the installed data files, in English.
    press ctrl+s
    wait_for_text "Dealing." 20 || fail "the installed program did not deal: $(screen_text)"
    end_with alt+F4 5 || fail "Alt+F4 did not end the installed program within 5 s"
    grep -q "language=2000" "$home/.config/kalvo/kalvo.ini" || fail "the language was not kept: $(cat "$home/.config/kalvo/kalvo.ini")"
    # The built-in voice spoke: no speech service was started on the player's behalf.
    traces=$(find "$home" -path '*speech-dispatcher*')
    [ -z "$traces" ] || fail "a speech service was started: $traces"
    [ -f "$home/.config/kalvo/kalvo.ini" ] || fail "no settings in the XDG config folder"
    [ "$(stat -c %s "$home/.local/share/kalvo/ram.dat" 2>/dev/null)" = 65536 ] || fail "no ram.dat in the XDG data folder"
    find "$prefix" -printf '%p %s %T@\n' | sort >"$work/prefix.after"
    diff "$work/prefix.before" "$work/prefix.after" >/dev/null || fail "the prefix changed: $(diff "$work/prefix.before" "$work/prefix.after")"
    ;;
keys_window)
    # F1 during the player's turn: the keys window, and the game waits behind it past its 24 s of patience;
    # closed, the game answers.
    quiet_setup
    start_program "$work"
    press ctrl+s
    wait_for_text "Začínáš" 30 || fail "the player did not start"
    send_keys F1
    wait_for_dialog '^Klávesy$' || fail "F1 did not open the keys window"
    # Past the game's 24 s with the window open, watching what the program says for a warning as it comes.
    ! wait_in_file "$work/speech.txt" "Nějak dlouho ti to trvá" 26 ||
        fail "the game counted its time behind the keys window: $(screen_text)"
    [ "$(count_lines "Jsi strašně pomalý")" = 0 ] || fail "the game ended behind the keys window: $(screen_text)"
    send_keys Escape
    wait_for_gone '^Klávesy$' || fail "Esc did not close the keys window"
    take_focus "$(main_window)" || fail "the main window did not get the focus back"
    caught_up
    ;;
patience_unlimited)
    # With no limit for a move, a minute without a key ends nothing: no warning, and the game answers.
    quiet_setup
    printf '[game]\r\npatience=unlimited\r\n' >>"$work/kalvo.ini"
    start_program "$work"
    press ctrl+s
    wait_for_text "Začínáš" 30 || fail "the player did not start"
    # A minute, watching what the program says for a warning as it comes.
    ! wait_in_file "$work/speech.txt" "Nějak dlouho ti to trvá" 60 || fail "a warning came: $(screen_text)"
    [ "$(count_lines "Jsi strašně pomalý")" = 0 ] || fail "the game ended: $(screen_text)"
    caught_up
    ;;
review)
    # Up opens the screen review once a run has started; Esc closes it.
    quiet_setup
    start_program "$work"
    press ctrl+s
    wait_for_text "Začín" 30 || fail "nobody started"
    # Up acts at its press: it is released once the review is there.
    xdotool keydown Up
    wait_for_dialog '^Obrazovka$' || fail "the review did not open or take the focus"
    xdotool keyup Up
    send_keys Escape
    wait_for_gone '^Obrazovka$' || fail "Esc did not close the review"
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
echo "PASSED: $case_name"
