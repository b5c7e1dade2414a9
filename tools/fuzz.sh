#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a bounded time, starting from its corpus in tests/fuzz/corpus.
# Usage: fuzz.sh BUILD_DIR SECONDS
set -euo pipefail
build=$(realpath "$1")
seconds=${2:-60}
top=$(cd "$(dirname "$0")/.." && pwd)
findings="$build/findings"
mkdir -p "$findings"
status=0
for fuzzer in "$build"/tests/fuzz/*_fuzz; do
    name=$(basename "$fuzzer" _fuzz)
    work="$build/corpus/$name"
    mkdir -p "$work"
    echo "== $name: ${seconds} s"
    # New inputs go to a scratch corpus; the committed seeds are read, never changed.
    if ! "$fuzzer" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 -timeout=10 \
        -artifact_prefix="$findings/$name-" "$work" "$top/tests/fuzz/corpus/$name" 2>"$build/$name.log"; then
        echo "FINDING in $name: see $build/$name.log and $findings" >&2
        status=1
    fi
    tail -n 1 "$build/$name.log"
done
exit $status
