#!/usr/bin/env bash
# The manual pages and the bash completion the build writes agree with the programs' --help:
# each page's OPTIONS has a row for every option its program's --help lists, and the
# completion offers every verb and option of tarem-cli --help, and the values of its
# options and verbs' parameters where they are.
# Usage: check-documents.sh DOCUMENTS_DIR PROGRAM...
set -uo pipefail
documents=$1
shift
export LC_ALL=C.UTF-8 MANWIDTH=200
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The option names of a --help text's option rows ("  --port PORT   ..."), read here apart
# from the programs' own reading of it.
help_options() { grep -oE '^  --[a-z][a-z-]*' | sed 's/^ *//' | sort -u; }

cli=
for program in "$@"; do
  name=$(basename "$program")
  [ "$name" = tarem-cli ] && cli=$program
  page=$documents/man1/$name.1.gz
  [ -f "$page" ] || { fail "no manual page $page"; continue; }
  # The page's OPTIONS section as man renders it: a row's term starts at the indent of 7.
  section=$(man -l "$page" 2>/dev/null | awk '/^OPTIONS$/ { on = 1; next } /^[A-Z]/ { on = 0 } on')
  options=$("$program" --help | help_options)
  [ -n "$options" ] || fail "$name --help lists no option"
  for option in $options; do
    grep -qE "^ {7}$option( |\$)" <<<"$section" || fail "$name.1: OPTIONS has no row for $option"
  done
  # A row's term is the option and its placeholder: a longer one took the text along (a
  # --help row with one space where two are needed).
  while read -r term; do
    read -r -a words <<<"$term"
    [ ${#words[@]} -le 2 ] || fail "$name.1: the OPTIONS row '$term' is more than an option"
  done < <(zcat "$page" | awk '/^\.SH/ { on = ($2 == "OPTIONS") } on && tp { print } { tp = /^\.TP/ }')
  for heading in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" "SEE ALSO"; do
    man -l "$page" 2>/dev/null | grep -qx "$heading" || fail "$name.1 has no $heading"
  done
done
[ -n "$cli" ] || { echo "no tarem-cli among the programs" >&2; exit 1; }

completion=$documents/completions/tarem-cli
# shellcheck source=/dev/null
source "$completion" || fail "$completion does not load"

# What the completion offers for a command line whose last word is the one being typed.
complete_line() {
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _tarem_cli
  printf '%s\n' "${COMPREPLY[@]}"
}

# Every verb and option of --help, from its "Verbs:" and "Options:" rows.
verbs=$("$cli" --help | awk '/^Verbs:/ { on = 1; next } on && /^$/ { exit } on && /^  [a-z]/ { print $1 }')
[ -n "$verbs" ] || fail "tarem-cli --help lists no verb"
offered=$(complete_line tarem-cli "")
for verb in $verbs; do
  grep -qx -- "$verb" <<<"$offered" || fail "the completion does not offer the verb $verb"
done
offered=$(complete_line tarem-cli --)
for option in $("$cli" --help | help_options); do
  grep -qx -- "$option" <<<"$offered" || fail "the completion does not offer $option"
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
touch "$scratch/panel-backup.json"
cd "$scratch" || exit 1

# Command line (words separated by commas, the last one being typed) | words offered
# (spaces) | words not offered.
cases=(
  "tarem-cli,--baud,|1200 9600 57600|status"
  "tarem-cli,--address,|   |status --port"
  "tarem-cli,loop,|reset disarm arm|1 loop"
  "tarem-cli,loop,arm,|1 16|17 0 reset"
  "tarem-cli,--port,/dev/ttyUSB0,--json,loop,|reset disarm arm|status"
  "tarem-cli,--baud,9600,com|command|--baud"
  "tarem-cli,status,--|--watch --port --json|status"
  "tarem-cli,archive,|count last20 clear download|--force"
  "tarem-cli,archive,download,panel|panel-backup.json|count"
  "tarem-cli,backup,|panel-backup.json|status"
  "tarem-cli,set-param,fire-s|fire-signal fire-sound-off|security-signal"
  "tarem-cli,set-matrix,1,1,|on off|1"
  "tarem-cli,model,|16 8|--watch"
)
for c in "${cases[@]}"; do
  IFS='|' read -r line wanted unwanted <<<"$c"
  IFS=',' read -r -a words <<<"$line"
  [[ $line == *, ]] && words+=("")
  offered=$(complete_line "${words[@]}")
  for w in $wanted; do
    grep -qx -- "$w" <<<"$offered" || fail "'${words[*]}': $w is not offered (offered: $(echo $offered))"
  done
  for w in $unwanted; do
    grep -qx -- "$w" <<<"$offered" && fail "'${words[*]}': $w is offered"
  done
done
[ -z "$(complete_line tarem-cli --address "")" ] || fail "a number is completed for --address"

exit $((failures > 0))
