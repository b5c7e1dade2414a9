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
    [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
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
        window=$(xdotool search --onlyvisible --name '^kalvo - ' 2>/dev/null | head -n 1 || true)
        [ -n "$window" ] && break
        relaunch_if_display_refused || true
        sleep 0.1
    done
    [ -n "$window" ] || { echo "the main window did not open" >&2; return 1; }
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    sleep 0.3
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
    sleep 0.5
    start_program_with_messages "$program_dir"
    relaunches=1
}

# Waits until the program has shown a message holding the text (every message also goes to its log).
wait_for_message() {
    local text=$1 seconds=${2:-10}
    for _ in $(seq $((seconds * 10))); do
        if grep -qF "kalvo: $text" "$(dirname "$screen_file")/program.log" 2>/dev/null; then
            wait_for_message_box
            return 0
        fi
        relaunch_if_display_refused || true
        sleep 0.1
    done
    return 1
}

# The message is logged as its box is made, and the box shows a moment later: after the main window
# when the message comes from the start-up's steps that follow the window. Waits (at most 5 s) until a
# window of the program other than the main window is on screen, so that the box is there to answer.
wait_for_message_box() {
    local main others
    for _ in $(seq 50); do
        main=$(xdotool search --onlyvisible --name '^kalvo - ' 2>/dev/null || true)
        others=$({ xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null || true; } |
            grep -vxF -e "${main:-none}" -c || true)
        [ "${others:-0}" -ge 1 ] && return 0
        sleep 0.1
    done
}

# Answers the message boxes with Enter until the main window is the program's only window on screen.
dismiss_messages() {
    local main count
    for _ in $(seq 40); do
        main=$(xdotool search --onlyvisible --name '^kalvo - ' 2>/dev/null | head -n 1 || true)
        count=$({ xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null || true; } | wc -l)
        if [ -n "$main" ] && [ "$count" -le 1 ]; then
            window=$main
            xdotool windowfocus --sync "$window" 2>/dev/null || true
            sleep 0.3
            return 0
        fi
        relaunch_if_display_refused || xdotool key Return 2>/dev/null || true
        sleep 0.25
    done
    return 1
}

# Presses and releases keys one after another, held long enough for the game's poll to see them.
press() {
    local key
    for key in "$@"; do
        xdotool keydown "$key"
        sleep 0.1
        xdotool keyup "$key"
        sleep "${key_pause:-0.4}"
    done
}

# Holds several keys together, then releases them: a braille chord.
chord() {
    local key
    for key in "$@"; do xdotool keydown "$key"; sleep 0.03; done
    sleep 0.1
    for key in "$@"; do xdotool keyup "$key"; sleep 0.03; done
    sleep "${key_pause:-0.4}"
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

# The text of the main window's screen, once it has settled: two readings 0.3 s apart agree.
screen_text() {
    local before="" now
    now=$(cat "$screen_file" 2>/dev/null || true)
    for _ in $(seq 20); do
        before=$now
        sleep 0.3
        now=$(cat "$screen_file" 2>/dev/null || true)
        [ "$now" = "$before" ] && break
    done
    printf '%s\n' "$now"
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
    for _ in $(seq $((seconds * 5))); do
        screen_shows "$text" && return 0
        sleep 0.2
    done
    echo "the screen never showed: $text" >&2
    return 1
}
