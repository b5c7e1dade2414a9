#!/usr/bin/env bash
# The game's page with the player's own screen reader: a real Orca on its own D-Bus session and
# accessibility bus, speaking through the private speech-dispatcher, on a virtual display with a window
# manager, and a browser showing the page. orca.mjs plays and reads back what Orca said from its debug file.
# Usage: orca_page.sh CASE SITE BROWSER     CASE: dialogs | game; BROWSER: chromium | firefox
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
case_name=$1 site=$(realpath "$2") browser=$3

# Orca refuses to start beside another Orca of the same user, and `orca --replace` would kill the player's
# own screen reader: with one running, the test is skipped. One that is ending (a previous test's) is
# given a few seconds to go.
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

source "$top/tools/desktop.sh"
# Orca would speak through the desktop's own speech service without the private one.
if [ -z "${SPEECHD_ADDRESS:-}" ]; then
    source "$top/tools/services.sh"
fi
work=$(mktemp -d /tmp/kalvo-orca-page-XXXXXX)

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
    # Gone before the script ends, so that the next Orca test does not find it and skip.
    end_process "${orca_pid:-}"
    end_process "${bus_pid:-}"
    end_process "${copier_pid:-}"
    stop_display
    if declare -F stop_services >/dev/null; then stop_services; fi
    # KALVO_KEEP=1 keeps the folder, Orca's whole debug file in it, for a closer look.
    [ "${KALVO_KEEP:-}" = 1 ] && echo "kept: $work" >&2 || rm -rf "$work"
}
trap cleanup EXIT

start_display
start_window_manager || { echo "FAILED: the window manager did not start" >&2; exit 1; }
# Orca's settings and state, and the browser's, stay in the test's folder.
start_orca "$work" || { echo "FAILED: Orca did not start: $(cat "$work/orca.out")" >&2; exit 1; }
node "$here/orca.mjs" "$case_name" "$site" "$browser" "$work/orca.log"
