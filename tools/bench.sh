#!/usr/bin/env bash
# Runs the benchmarks of a build folder and prints their figures. The output and keys benches read what a
# player hears off the sound server's sink (the keys bench from the running program, its keys sent through
# the display); the speech bench's latencies are the mixer's own, before any
# buffering towards the server, and its waiting costs are those of the speech classes alone.
set -euo pipefail
build_dir=$(realpath "${1:-build}")
top=$(cd "$(dirname "$0")/.." && pwd)
source "$top/tools/services.sh"
# BENCH_PARTS picks some of them: output, startup, keys (all by default). BENCH_DEBUG=FILE keeps the
# recordings (FILE, FILE.game.raw) and the played game's log and transcript beside them.
part() { [[ " ${BENCH_PARTS:-output startup keys} " == *" $1 "* ]]; }
part output && "$build_dir/bench/output_bench" "${BENCH_RUNS:-24}" 2> >(grep -v '^AL lib' >&2)

# Start-up on a virtual display, from a working folder as a player's (the voice on, the settings kept).
source "$top/tools/desktop.sh"
start_display
startup=$(mktemp -d /tmp/kalvo-startup-XXXXXX)
trap 'stop_display; rm -rf "$startup"; stop_services' EXIT
prepare_workdir "$startup" "$top" "$build_dir"
printf '[voice]\r\nvoiceallowed=1\r\n' >"$startup/kalvo.ini"
part startup && "$build_dir/bench/startup_bench" "$startup" "${BENCH_STARTS:-10}"

if part keys; then
    # The running program, its keys sent through the display: a game with the fixed seed, the voice on, no
    # limit on a move's time (no warning speaks up between the keys), every text said written down.
    echo
    played=$(mktemp -d /tmp/kalvo-played-XXXXXX)
    trap 'stop_program 2>/dev/null || true; stop_display; [ -n "${BENCH_DEBUG:-}" ] && cp "$played/program.log" "$played/speech.txt" "$(dirname "$BENCH_DEBUG")/" 2>/dev/null; rm -rf "$startup" "$played"; stop_services' EXIT
    prepare_workdir "$played" "$top" "$build_dir"
    printf '[voice]\r\nvoiceallowed=1\r\n[game]\r\npatience=unlimited\r\n' >"$played/kalvo.ini"
    export KALVO_TEST_SEED=1 KALVO_TEST_SPEECH="$played/speech.txt"
    start_program "$played"
    "$build_dir/bench/keys_bench" "$played/speech.txt" "${BENCH_KEYS:-20}" 2> >(grep -v '^AL lib' >&2)
fi
if [ "${BENCH_MIXER:-0}" = 1 ]; then
    echo
    echo "The mixer's own figures (a loopback device, no sound server):"
    "$build_dir/bench/speech_bench" 2> >(grep -v '^AL lib' >&2)
fi
