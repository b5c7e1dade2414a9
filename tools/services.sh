# Sourced by the test and bench scripts: starts what sound and speech need on a machine without a desktop,
# a PulseAudio server with its null sink (when none runs) and a private speech-dispatcher with its own
# socket, and stops them again when the script exits.
services=$(mktemp -d /tmp/kalvo-services-XXXXXX)
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$services/xdg}
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
stop_services() {
    local pid
    pid=$(cat "$services/speechd.pid" 2>/dev/null || true)
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    [ -n "${started_pulse:-}" ] && pulseaudio --kill 2>/dev/null || true
    # Both write into the folder until they have exited.
    still_running() {
        { [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; } ||
            { [ -n "${started_pulse:-}" ] && pulseaudio --check 2>/dev/null; }
    }
    for _ in $(seq 30); do
        still_running || break
        sleep 0.1
    done
    rm -rf "$services" 2>/dev/null || true
}
trap stop_services EXIT

if ! pulseaudio --check 2>/dev/null; then
    pulseaudio --start --exit-idle-time=-1 --daemonize=yes 2>/dev/null || true
    started_pulse=1
    for _ in $(seq 50); do pulseaudio --check 2>/dev/null && break; sleep 0.1; done
fi

cp -r /etc/speech-dispatcher "$services/conf"
# Logging every command (level 5) lets a test read back what the service was told.
speech-dispatcher -d -t 0 -l 5 -c unix_socket -S "$services/speechd.sock" -C "$services/conf" \
    -P "$services/speechd.pid" -L "$services" 2>/dev/null || true
for _ in $(seq 50); do [ -S "$services/speechd.sock" ] && break; sleep 0.1; done
export SPEECHD_ADDRESS=unix_socket:$services/speechd.sock
export KALVO_SPEECHD_LOG=$services/speech-dispatcher.log
