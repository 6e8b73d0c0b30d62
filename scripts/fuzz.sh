#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs them for a bounded time together (seconds,
# default 60, shared between them) from the seed corpora kept in the repository. New inputs go
# to a scratch folder; a crash leaves its input in build/fuzz/findings and fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p build/fuzz/findings

# run TARGET SECONDS CORPUS
run() {
  mkdir -p "$scratch/$1"
  build/fuzz/tests/fuzz/"$1" -max_total_time="$2" -print_final_stats=1 \
    -artifact_prefix=build/fuzz/findings/"$1"- "$scratch/$1" "$3" 2>&1 | tail -n 12
}

half=$(( seconds / 2 ))
# Reception and dispatch: every page's decoder behind the line.
run reception_fuzzer $(( seconds - half )) tests/fuzz/corpus
# The backup parser: the documents restore takes.
run backup_fuzzer $(( half > 0 ? half : 1 )) tests/fuzz/backup_corpus
