# Sourced by the end-to-end tests and by `make run` without a desktop: a virtual display, the program in
# a working folder of its own, and keys pressed as a player presses them.

# Starts a virtual X display and exports DISPLAY.
start_display() {
    local fifo
    fifo=$(mktemp -u /tmp/kalvo-xvfb-XXXXXX)
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" >"${XVFB_LOG:-/dev/null}" 2>&1 &
    xvfb_pid=$!
    read -r display_number <"$fifo"
    rm -f "$fifo"
    export DISPLAY=":$display_number"
}

stop_display() {
    [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null || true
    [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
}

# A window manager on the virtual display, as on a player's desktop (it gives the focus back when a
# window closes); returns once it manages the display.
start_window_manager() {
    local ready status=0
    ready=$(mktemp /tmp/kalvo-wm-XXXXXX)
    # Its start-up command runs once it manages the display.
    openbox --sm-disable --startup "sh -c 'echo managing >$ready'" >"${WM_LOG:-/dev/null}" 2>&1 &
    wm_pid=$!
    wait_in_file "$ready" managing 10 || status=1
    rm -f "$ready"
    return "$status"
}

# Prepares a working folder: the data files, the sound bank and a copy of the program (its settings file
# lies beside it, so every folder has its own).
prepare_workdir() {
    local workdir=$1 top=$2 build=$3
    mkdir -p "$workdir"
    cp "$top"/data/czech.zbt "$top"/data/*.zky "$top"/data/data.dta "$build"/data/sounds.dat "$workdir"/
    cp "$build"/bin/kalvo "$workdir"/kalvo
}

# Starts the program in its folder and waits for its main window; sets program_pid and window.
start_program() {
    local workdir=$1
    # On the virtual display, whatever platform the tests of the windows use.
    # The program keeps its screen's text in screen.txt (a testing aid), so reading it sends no key.
    start_program_with_messages "$workdir"
    window=""
    for _ in $(seq 300); do
        window=$(main_window)
        [ -n "$window" ] && break
        relaunch_if_display_refused || true
        sleep 0.1
    done
    [ -n "$window" ] || { echo "the main window did not open" >&2; return 1; }
    take_focus "$window" || { echo "the main window never had the focus" >&2; return 1; }
}

# Gives a window the input focus and waits (at most 10 s) until it has it: keys go where the focus is, and
# the bare virtual display has no window manager to give it.
take_focus() {
    local target=$1
    for _ in $(seq 100); do
        xdotool windowfocus "$target" 2>/dev/null || true
        [ "$(xdotool getwindowfocus 2>/dev/null || true)" = "$target" ] && return 0
        sleep 0.1
    done
    return 1
}

# Starts the program where messages are expected before its window: returns at once.
start_program_with_messages() {
    local workdir=$1
    program_dir=$workdir
    relaunches=0
    screen_file="$workdir/screen.txt"
    rm -f "$screen_file"
    (cd "$workdir" && QT_QPA_PLATFORM=xcb KALVO_TEST_SCREEN="$screen_file" exec ./kalvo >"$workdir/program.log" 2>&1) &
    program_pid=$!
}

# Now and then (seen here in about one run of the bad-files test in five, always late in it) the virtual
# display refuses a new client's connection although it runs on; the program then ends at once saying so. Such a start is made again,
# once, and said on stderr; any other end of the program is left for the test to see.
relaunch_if_display_refused() {
    [ "${relaunches:-0}" -lt 1 ] || return 1
    kill -0 "$program_pid" 2>/dev/null && return 1
    grep -qF "could not connect to display" "$program_dir/program.log" 2>/dev/null || return 1
    echo "note: the display refused the program's connection; starting it again" >&2
    display_answers || echo "note: the display does not answer either" >&2
    start_program_with_messages "$program_dir"
    relaunches=1
}

# Waits until the display takes a client's connection again, at most 5 s.
display_answers() {
    for _ in $(seq 50); do
        xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

# Waits until the program has shown a message holding the text (every message also goes to its log).
wait_for_message() {
    local text=$1 seconds=${2:-10}
    for _ in $(seq $((seconds * 10))); do
        if grep -qF "kalvo: $text" "$(dirname "$screen_file")/program.log" 2>/dev/null; then
            wait_for_message_box
            return
        fi
        relaunch_if_display_refused || true
        sleep 0.1
    done
    return 1
}

# The main window on screen, if it is. A message box over it takes its title, but the main window was made
# before, and the X server numbers a client's windows in the order they are made.
main_window() {
    { xdotool search --onlyvisible --name '^kalvo - ' 2>/dev/null || true; } | sort -n | head -n 1
}

# The program's windows on screen other than its main window: its message boxes, menus and dialogs.
other_windows() {
    local main
    main=$(main_window)
    { xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null || true; } | grep -vxF -e "${main:-none}" || true
}

# The message is logged as its box is made, and the box shows a moment later: after the main window
# when the message comes from the start-up's steps that follow the window. Waits (at most 10 s) until a
# window of the program other than the main window is on screen, so that the box is there to answer.
wait_for_message_box() {
    for _ in $(seq 100); do
        [ -n "$(other_windows)" ] && return 0
        relaunch_if_display_refused || true
        sleep 0.1
    done
    echo "no message box showed" >&2
    return 1
}

# Answers the message boxes with Enter, one at a time once it has the focus, until the main window is
# the program's only window on screen; at most 20 boxes, each closing within 10 s.
dismiss_messages() {
    local main box
    for _ in $(seq 20); do
        # A window of the program first: a start's first box may show before the main window.
        for _ in $(seq 100); do
            main=$(main_window)
            box=$(other_windows | head -n 1)
            [ -n "$main$box" ] && break
            relaunch_if_display_refused || true
            sleep 0.1
        done
        if [ -z "$box" ]; then
            [ -n "$main" ] || return 1
            window=$main
            take_focus "$window"
            return
        fi
        take_focus "$box" || return 1
        xdotool key Return
        for _ in $(seq 100); do
            grep -qxF "$box" <<<"$(other_windows)" || break
            sleep 0.1
        done
        grep -qxF "$box" <<<"$(other_windows)" && return 1
    done
    return 1
}

# Stops the test with the message, through the test's own fail when it has one.
desktop_fail() {
    if declare -F fail >/dev/null; then fail "$*"; fi
    echo "$*" >&2
    return 1
}

# Whether the key (xdotool's name) is held until the program has answered it: a key that types no
# character (an arrow, a function key), which the game's buffer takes at its press and gives back at its
# release, and a key with Ctrl or Alt, which acts at its press while the modifier is down (with a screen
# reader, Qt's accessibility bridge hands the program each key event a moment late, and a modifier
# released meanwhile may be seen first).
held_until_answered() {
    [[ $1 == *ctrl+* || $1 == *alt+* ]] && return 0
    case ${1##*+} in
    Left | Right | Up | Down | Home | End | Prior | Next | Insert | Delete | F[0-9] | F[0-9][0-9]) return 0 ;;
    *) return 1 ;;
    esac
}

# Waits until the screen differs from the text given (the screen before a key) or the program has ended,
# at most the given seconds; fails the test otherwise.
wait_for_answer() {
    local before=$1 what=$2 seconds=${3:-20}
    for _ in $(seq $((seconds * 20))); do
        [ "$(screen_text)" != "$before" ] && return 0
        kill -0 "$program_pid" 2>/dev/null || return 0
        sleep 0.05
    done
    desktop_fail "$what was not answered on the screen within $seconds s: $(screen_text)"
}

# Presses and releases keys that the game answers on its screen, one after another: each once the game
# has answered the one before, as its buffer holds one key and a second one would take the first's place.
# key_pause adds a pause after each (a session paced for listening).
press() {
    local key before
    for key in "$@"; do
        before=$(screen_text)
        xdotool keydown "$key"
        if held_until_answered "$key"; then
            wait_for_answer "$before" "$key"
            xdotool keyup "$key"
        else
            xdotool keyup "$key"
            wait_for_answer "$before" "$key"
        fi
        if [ -n "${key_pause:-}" ]; then sleep "$key_pause"; fi
    done
}

# Presses and releases keys that the game does not answer on its screen (a menu's, a dialog's); the caller
# waits for what they do.
send_keys() {
    local key
    for key in "$@"; do xdotool key "$key"; done
}

# Holds the keys (Alt+F4, say) until the program has ended, at most the given seconds; fails otherwise.
end_with() {
    local keys=$1 seconds=$2 ended=0
    xdotool keydown "$keys"
    wait_program_end "$seconds" && ended=1
    xdotool keyup "$keys" 2>/dev/null || true
    [ "$ended" = 1 ]
}

# Holds several keys together, then releases them in order: a braille chord typed into a dialog's line,
# which takes every chord as it comes.
chord() {
    local key
    for key in "$@"; do xdotool keydown "$key"; done
    for key in "$@"; do xdotool keyup "$key"; done
}

# A braille chord the game answers on its screen: it types at its first key's release into the game's
# buffer, which the next release empties again, so the other keys are released once the game has answered.
press_chord() {
    local key before
    before=$(screen_text)
    for key in "$@"; do xdotool keydown "$key"; done
    xdotool keyup "$1"
    wait_for_answer "$before" "the chord $*"
    for key in "${@:2}"; do xdotool keyup "$key"; done
}

# Ends the program, if it still runs, and waits (at most 5 s) until it has: ended by a signal it saves its
# memory image into its folder first, which must not be removed under it.
stop_program() {
    [ -n "${program_pid:-}" ] || return 0
    kill "$program_pid" 2>/dev/null || return 0
    for _ in $(seq 50); do
        kill -0 "$program_pid" 2>/dev/null || return 0
        sleep 0.1
    done
    kill -9 "$program_pid" 2>/dev/null || true
}

# Waits until no window of this title is on screen, at most 10 s.
wait_for_gone() {
    for _ in $(seq 100); do
        xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    return 1
}

# Waits until the program has ended, at most the given seconds; fails otherwise.
wait_program_end() {
    local seconds=${1:-10}
    for _ in $(seq $((seconds * 10))); do
        kill -0 "$program_pid" 2>/dev/null || return 0
        sleep 0.1
    done
    return 1
}

# The text of the main window's screen now, without the blanks at its lines' and its end (a screen not
# written yet is a blank one).
screen_text() {
    sed 's/[[:space:]]*$//' "$screen_file" 2>/dev/null || true
}

# The screen's last line that holds anything.
last_line() {
    local text
    text=$(screen_text)
    printf '%s\n' "${text##*$'\n'}"
}

# Whether the screen shows the text now.
screen_shows() {
    local text=$1 screen
    screen=$(cat "$screen_file" 2>/dev/null || true)
    [[ $screen == *"$text"* ]]
}

# Waits until the screen shows the text, at most the given seconds.
wait_for_text() {
    local text=$1 seconds=${2:-20}
    for _ in $(seq $((seconds * 10))); do
        screen_shows "$text" && return 0
        sleep 0.1
    done
    echo "the screen never showed: $text" >&2
    return 1
}

# Waits until FILE, from byte OFFSET on, holds a line with TEXT, at most SECONDS. The lines are read as
# they are written; the reader ends with the script.
wait_in_file() {
    local file=$1 text=$2 seconds=$3 offset=${4:-0} line left
    local deadline=$((SECONDS + seconds))
    while left=$((deadline - SECONDS)) && [ "$left" -gt 0 ] && IFS= read -r -t "$left" line; do
        [[ $line == *"$text"* ]] && return 0
    done < <(exec tail --pid=$$ -c +$((offset + 1)) -F "$file" 2>/dev/null)
    return 1
}

# Waits until FILE grows beyond SIZE bytes, at most SECONDS.
wait_for_growth() {
    local file=$1 size=$2 seconds=$3 byte
    IFS= read -r -N 1 -t "$seconds" byte < <(exec tail --pid=$$ -c +$((size + 1)) -F "$file" 2>/dev/null)
}

# A real Orca on the accessibility bus of this D-Bus session, its settings and state in WORK/home, its
# debug file WORK/orca.log written line by line, its output in WORK/orca.out. Sets bus_pid, copier_pid and
# orca_pid; returns once Orca has said it is on, false after 30 s.
start_orca() {
    local work=$1
    export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
    mkdir -p "$HOME"
    export GSETTINGS_BACKEND=memory
    /usr/libexec/at-spi-bus-launcher --launch-immediately &
    bus_pid=$!
    # Orca writes its debug file through a block buffer, which an Orca with little to do leaves unwritten
    # for seconds; to a terminal it writes each line at once. So its debug file is a terminal, whose lines
    # a helper appends to orca.log as they come.
    python3 -c 'import os, pty, sys, termios
master, terminal = pty.openpty()
attributes = termios.tcgetattr(terminal)
attributes[1] &= ~termios.OPOST  # the lines as written, without carriage returns
termios.tcsetattr(terminal, termios.TCSANOW, attributes)
with open(sys.argv[2] + ".new", "w") as name:
    name.write(os.ttyname(terminal) + "\n")
os.rename(sys.argv[2] + ".new", sys.argv[2])
with open(sys.argv[1], "ab", buffering=0) as log:
    while data := os.read(master, 65536):
        log.write(data)' "$work/orca.log" "$work/orca.tty" &
    copier_pid=$!
    wait_in_file "$work/orca.tty" /dev/ 10 || return 1
    # In English whatever the machine's language: the tests wait for Orca's own words.
    LANGUAGE=en LC_ALL=C.UTF-8 orca --debug-file="$(head -n 1 "$work/orca.tty")" >"$work/orca.out" 2>&1 &
    orca_pid=$!
    wait_in_file "$work/orca.log" "SPEECH OUTPUT: 'Screen reader on" 30
}
