#!/usr/bin/env bash
# Runs every test of a build folder, with the services the tests of sound and speech need.
set -euo pipefail
build_dir=$(realpath "${1:-build-test}")
top=$(cd "$(dirname "$0")/.." && pwd)

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$top/tools/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
source "$top/tools/services.sh"

cd "$build_dir"
ctest --output-on-failure -j2 --timeout 600
