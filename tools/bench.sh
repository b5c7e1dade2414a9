#!/usr/bin/env bash
# Runs the benchmarks of a build folder and prints their figures. The output bench reads what a player
# hears off the sound server's sink; the speech bench's latencies are the mixer's own, before any
# buffering towards the server, and its waiting costs are those of the speech classes alone.
set -euo pipefail
build_dir=$(realpath "${1:-build}")
top=$(cd "$(dirname "$0")/.." && pwd)
source "$top/tools/services.sh"
"$build_dir/bench/output_bench" "${BENCH_RUNS:-12}" 2> >(grep -v '^AL lib' >&2)

# Start-up on a virtual display, from a working folder as a player's (the voice on, the settings kept).
source "$top/tools/desktop.sh"
start_display
startup=$(mktemp -d /tmp/kalvo-startup-XXXXXX)
trap 'stop_display; rm -rf "$startup"; stop_services' EXIT
prepare_workdir "$startup" "$top" "$build_dir"
printf '[voice]\r\nvoiceallowed=1\r\n' >"$startup/kalvo.ini"
"$build_dir/bench/startup_bench" "$startup" "${BENCH_STARTS:-10}"
if [ "${BENCH_MIXER:-0}" = 1 ]; then
    echo
    echo "The mixer's own figures (a loopback device, no sound server):"
    "$build_dir/bench/speech_bench" 2> >(grep -v '^AL lib' >&2)
fi
