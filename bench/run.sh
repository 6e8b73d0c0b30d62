#!/bin/sh
# Builds the tool and runs tarem-bench once: the table on standard output, the rows in
# build/ci/tarem-bench.json. Arguments go to tarem-bench (--poll-seconds 60 for a full
# minute of polling).
set -e
cd "$(dirname "$0")/.."
cmake --preset ci >/dev/null
cmake --build --preset ci --target tarem-bench
XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
export XDG_RUNTIME_DIR
exec build/ci/bench/tarem-bench --json build/ci/tarem-bench.json "$@"
