#!/usr/bin/env bash
# Runs the benchmarks of a build folder and prints their figures.
set -euo pipefail
build_dir=$(realpath "${1:-build}")
top=$(cd "$(dirname "$0")/.." && pwd)
source "$top/tools/services.sh"
"$build_dir/bench/speech_bench" 2> >(grep -v '^AL lib' >&2)
