#!/usr/bin/env bash
# A page with the player's own screen reader: a real Orca on its own D-Bus session and accessibility bus,
# speaking through the private speech-dispatcher, and a browser showing the page in a virtual display.
# What Orca said and showed is read back from its debug file.
# Usage: orca_page.sh [URL KEY=TEXT...]
#        orca_page.sh game SITE
#   The first form: each KEY (xdotool's name) is pressed once Orca has said the TEXT of the key before; a TEXT of several
#   lines is said as one. The run passes when Orca said every TEXT, as many times as it is given.
#   The page keeps the focus in an element of role application, where Orca passes the keys on to it.
#   Without arguments, the fixture page beside this script is served and read.
#   The second: the game's page from the SITE folder (Chromium): turns laid with Enter and a card said
#   with k, each let settle and heard out; Orca must have said every line of the page's log region, as
#   often as the log holds it.
#   KALVO_BROWSER=firefox reads the page in Firefox ESR instead of Chromium.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)

# Orca refuses to start beside another Orca of the same user, and `orca --replace` would kill the player's
# own screen reader: with one running, the test is skipped.
# One that is ending (a previous test's) is given a few seconds to go.
other=$(pgrep -u "$(id -u)" -x orca | head -n 1 || true)
[ -z "$other" ] || timeout 10 tail --pid="$other" -f /dev/null || true
if pgrep -u "$(id -u)" -x orca >/dev/null; then
    echo "skipped: an Orca of this user is running, and a second one cannot start beside it"
    exit 77
fi
# Orca, the browser and the accessibility bus run inside a D-Bus session of their own: the script starts
# itself again there.
if [ "${KALVO_ORCA_SESSION:-}" != 1 ]; then
    KALVO_ORCA_SESSION=1 exec dbus-run-session -- bash "$0" "$@"
fi

game=""
if [ "${1:-}" = game ]; then
    game=$(realpath "$2")
    url=""
    steps=()
elif [ $# -gt 0 ]; then
    url=$1
    steps=("${@:2}")
else
    url=""
    # Prints of digits alone, one twice in a row and one of two lines.
    steps=("Return=Karetní hra" "k=9" "k=23" "k=Ty: 5" "k=9" "k=9" $'k=Rozdávám.\nZačínáš.' "k=Konec.")
fi

source "$top/tools/desktop.sh"
# Orca would speak through the desktop's own speech service without the private one.
if [ -z "${SPEECHD_ADDRESS:-}" ]; then
    source "$top/tools/services.sh"
fi
work=$(mktemp -d /tmp/kalvo-orca-page-XXXXXX)
orca_log="$work/orca.log"

# Ends a process started here and waits until it has; one that outlives the TERM by 5 s is killed.
end_process() {
    local pid=$1 watchdog
    [ -n "$pid" ] || return 0
    kill "$pid" 2>/dev/null || return 0
    (sleep 5 && kill -9 "$pid" 2>/dev/null) &
    watchdog=$!
    wait "$pid" 2>/dev/null || true
    kill "$watchdog" 2>/dev/null || true
}

cleanup() {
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
    orca_lines | sed 's/^[0-9:.]* - //' >&2 || true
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

# Waits until Orca's debug file holds a line with the text after the byte offset, at most the given
# seconds.
wait_for_log() {
    wait_in_file "$orca_log" "$1" "$2" "${3:-0}"
}

# Waits until Orca has said exactly the text after the byte offset, at most the given seconds: looked for
# again each time Orca writes.
wait_for_said() {
    local text=$1 offset=$2 seconds=$3 size
    local deadline=$((SECONDS + seconds))
    while :; do
        size=$(stat -c %s "$orca_log")
        grep -qxF -- "$text" <<<"$(said "$offset")" && return 0
        [ $((deadline - SECONDS)) -gt 0 ] || return 1
        wait_for_growth "$orca_log" "$size" $((deadline - SECONDS)) || true
    done
}

start_display
# Orca's settings and state, and the browser's, stay in the test's folder.
start_orca "$work" || fail "Orca did not start: $(cat "$work/orca.out")"

if [ -n "$game" ]; then
    # The site as `make web` serves it, on a free port.
    node "$top/tools/serve.mjs" "$game" 0 >"$work/server.log" 2>&1 &
    server_pid=$!
    wait_in_file "$work/server.log" "http://localhost:" 10 || true
    base=$(grep -o 'http://localhost:[0-9]*/' "$work/server.log" | head -n 1 || true)
    [ -n "$base" ] || fail "the site's server did not start: $(cat "$work/server.log")"
    # A fixed deal, the pauses cut short, no service worker to outlive the test.
    url="${base}?nosw&pause=0&seed=1"
elif [ -z "$url" ]; then
    # The fixture over http on a free port of the loopback, as a page is served to the player.
    python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$here/fixtures" >"$work/server.log" 2>&1 &
    server_pid=$!
    wait_in_file "$work/server.log" " port " 10 || true
    port=$(sed -n 's/.* port \([0-9]*\).*/\1/p' "$work/server.log" | head -n 1)
    [ -n "$port" ] || fail "the page server did not start: $(cat "$work/server.log")"
    url="http://127.0.0.1:$port/orca_fixture.html"
fi

mkdir -p "$work/browser"
if [ "${KALVO_BROWSER:-chromium}" = firefox ]; then
    # A profile of its own that opens the page alone, without first-run pages.
    cat >"$work/browser/user.js" <<'EOF'
user_pref("browser.shell.checkDefaultBrowser", false);
user_pref("browser.startup.homepage_override.mstone", "ignore");
user_pref("browser.aboutwelcome.enabled", false);
user_pref("datareporting.policy.dataSubmissionEnabled", false);
user_pref("toolkit.telemetry.reportingpolicy.firstRun", false);
user_pref("browser.startup.page", 0);
user_pref("browser.newtabpage.enabled", false);
user_pref("app.update.auto", false);
EOF
    GNOME_ACCESSIBILITY=1 MOZ_ENABLE_WAYLAND=0 firefox-esr --no-remote --new-instance --profile "$work/browser" \
        --width 1000 --height 700 "$url" >"$work/browser.log" 2>&1 &
else
    # Paint holding ignores the keys of the first half second of a page that shows no text yet.
    /usr/lib/chromium/chromium --no-sandbox --user-data-dir="$work/browser" --force-renderer-accessibility \
        --disable-features=PaintHolding --disable-background-networking --disable-component-update \
        --disable-sync --no-first-run --no-default-browser-check --password-store=basic --disable-gpu \
        --window-position=0,0 --window-size=1000,700 --remote-debugging-port=0 \
        --autoplay-policy=no-user-gesture-required "$url" >"$work/browser.log" 2>&1 &
fi
browser_pid=$!

# The bare display has no window manager to give the browser's window the keys; given them after the
# page took Orca's focus, the browser tells Orca of its window again and Orca leaves focus mode.
# xdotool waits for the window itself.
window=$(timeout 30 xdotool search --sync --onlyvisible --pid "$browser_pid" 2>/dev/null | head -n 1 || true)
[ -n "$window" ] || fail "the browser's window did not open: $(tail -5 "$work/browser.log")"
take_focus "$window" || fail "the browser's window never had the focus"
# Keys reach the page once Orca is in focus mode in it: in browse mode Orca takes letters as its commands.
wait_for_log "to [embedded | " 30 || fail "the page never had Orca's focus"
wait_for_log "SPEECH OUTPUT: 'Focus mode'" 30 || fail "Orca never went into focus mode in the page"
ready=$(stat -c %s "$orca_log")

if [ -n "$game" ]; then
    # The page's DevTools port, for reading its log region (the keys go through X, as a player's).
    # Chromium says where its DevTools listen once they do.
    wait_in_file "$work/browser.log" "DevTools listening on" 30 || true
    devtools=$(head -n 1 "$work/browser/DevToolsActivePort" 2>/dev/null || true)
    [ -n "$devtools" ] || fail "no DevTools port"
    page() { node "$here/pagecontrol.mjs" "$devtools" "$@"; }
    # Each answer heard out before the next key, as a player listens: a key silences what is still queued.
    answer() {
        local key=$1 offset last
        offset=$(stat -c %s "$orca_log")
        xdotool key "$key"
        page settled 90 || fail "the game did not wait for the player after $key"
        last=$(page log | tail -n 1)
        wait_for_said "$last" "$offset" 20 || fail "'$last' (the last print after $key) was not said"
    }
    answer ctrl+s
    for _ in $(seq 10); do answer Return; done
    # k says the card under the cursor.
    answer k
    wait_for_log "LIVE REGIONS: messages in queue: 0" 5 "$(stat -c %s "$orca_log")" || true
    page log >"$work/page.log"
    [ "$(wc -l <"$work/page.log")" -ge 14 ] || fail "the game printed only: $(cat "$work/page.log")"
    while IFS= read -r line; do
        want=$(grep -cxF -- "$line" "$work/page.log")
        count=$(said "$ready" | grep -cxF -- "$line" || true)
        [ "$count" = "$want" ] || fail "'$line' was said $count times, printed $want times"
    done <"$work/page.log"
    echo "The page's log region:"
    sed 's/^/  /' "$work/page.log"
    echo "Orca:"
    orca_lines "$ready" | sed 's/^[0-9:.]* - /  /'
    exit 0
fi

declare -A expected=()
for step in "${steps[@]}"; do
    key=${step%%=*} text=${step#*=}
    text=${text//$'\n'/ / }
    expected[$text]=$((${expected[$text]:-0} + 1))
    offset=$(stat -c %s "$orca_log")
    pressed=$(date +%s%N)
    xdotool key "$key"
    wait_for_said "$text" "$offset" 20 || fail "'$text' was not said after $key"
    echo "$key: '$text' said after $((($(date +%s%N) - pressed) / 1000000)) ms"
done
# Orca queues every notice of a print before it says the first; an empty queue after the last print has
# been said leaves no second saying of it to come.
if [ ${#steps[@]} -gt 0 ]; then
    wait_for_log "LIVE REGIONS: messages in queue: 0" 5 "$offset" || fail "Orca's queue of prints never emptied"
fi
for text in "${!expected[@]}"; do
    count=$(said "$ready" | grep -cxF -- "$text" || true)
    [ "$count" = "${expected[$text]}" ] || fail "'$text' was said $count times, not ${expected[$text]}"
done
orca_lines "$ready" | sed 's/^[0-9:.]* - //'
