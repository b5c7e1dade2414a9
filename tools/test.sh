#!/usr/bin/env bash
# Runs every test of a build folder, with the services the tests of sound and speech need: a PulseAudio
# server with its null sink (when none runs) and a private speech-dispatcher with its own socket.
set -euo pipefail
build_dir=$(realpath "${1:-build-test}")
top=$(cd "$(dirname "$0")/.." && pwd)

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$top/tools/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

services=$(mktemp -d /tmp/kalvo-services-XXXXXX)
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$services/xdg}
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
cleanup() {
    [ -f "$services/speechd.pid" ] && kill "$(cat "$services/speechd.pid")" 2>/dev/null || true
    [ -n "${started_pulse:-}" ] && pulseaudio --kill 2>/dev/null || true
    rm -rf "$services"
}
trap cleanup EXIT

if ! pulseaudio --check 2>/dev/null; then
    pulseaudio --start --exit-idle-time=-1 --daemonize=yes 2>/dev/null || true
    started_pulse=1
    for _ in $(seq 50); do pulseaudio --check 2>/dev/null && break; sleep 0.1; done
fi

cp -r /etc/speech-dispatcher "$services/conf"
speech-dispatcher -d -t 0 -c unix_socket -S "$services/speechd.sock" -C "$services/conf" \
    -P "$services/speechd.pid" -L "$services" 2>/dev/null || true
for _ in $(seq 50); do [ -S "$services/speechd.sock" ] && break; sleep 0.1; done
export SPEECHD_ADDRESS=unix_socket:$services/speechd.sock

cd "$build_dir"
ctest --output-on-failure -j2 --timeout 600
