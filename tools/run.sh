#!/usr/bin/env bash
# Starts the program in run/, a working folder holding the delivered data files and the generated sound bank.
set -euo pipefail
build_dir=$(realpath "${1:-build}")
top=$(cd "$(dirname "$0")/.." && pwd)
workdir="$top/run"
mkdir -p "$workdir"
for file in "$top"/data/* "$build_dir"/data/*; do
    [ -f "$file" ] && cp "$file" "$workdir/"
done
cd "$workdir"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display here: start the program on a desktop, or see the README for a session without one." >&2
    exit 1
fi
exec "$build_dir/bin/kalvo"
