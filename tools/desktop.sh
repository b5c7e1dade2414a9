# Sourced by the end-to-end tests and by `make run` without a desktop: a virtual display, the program in
# a working folder of its own, and keys pressed as a player presses them.

# Starts a virtual X display and exports DISPLAY.
start_display() {
    local fifo
    fifo=$(mktemp -u /tmp/kalvo-xvfb-XXXXXX)
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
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
    (cd "$workdir" && QT_QPA_PLATFORM=xcb exec ./kalvo >"$workdir/program.log" 2>&1) &
    program_pid=$!
    window=""
    for _ in $(seq 300); do
        window=$(xdotool search --onlyvisible --name '^kalvo - ' 2>/dev/null | head -n 1 || true)
        [ -n "$window" ] && break
        sleep 0.1
    done
    [ -n "$window" ] || { echo "the main window did not open" >&2; return 1; }
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    sleep 0.3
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

# The text of the main window's screen, copied out through the clipboard.
screen_text() {
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    xdotool key ctrl+a
    sleep 0.2
    xdotool key ctrl+c
    sleep 0.3
    timeout 5 xclip -o -selection clipboard 2>/dev/null || true
}

# Waits until the screen shows the text, at most the given seconds.
wait_for_text() {
    local text=$1 seconds=${2:-20}
    for _ in $(seq "$seconds"); do
        screen_text | grep -qF "$text" && return 0
        sleep 1
    done
    echo "the screen never showed: $text" >&2
    return 1
}
