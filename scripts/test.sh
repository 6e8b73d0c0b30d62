#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors and runs every test, then a
# bounded fuzzing run and the sanitizer build of the same tests.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset ci >/dev/null
cmake --build --preset ci
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
chmod 0700 "$XDG_RUNTIME_DIR"
ctest --preset ci --timeout 300 -j2

# The package: built, installed and its programs run from the installed paths.
bash scripts/package-test.sh

# A bounded fuzzing run of reception and dispatch.
bash scripts/fuzz.sh 60

# The same suite under AddressSanitizer and UndefinedBehaviorSanitizer.
cmake --preset asan >/dev/null
cmake --build --preset asan
ctest --preset asan --timeout 600 -j2
