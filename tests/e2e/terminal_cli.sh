#!/usr/bin/env bash
# The wayplan command line: help, version, wrong arguments and no terminal.
set -uo pipefail

wayplan="${WAYPLAN_BUILD_DIR:?}/wayplan"
[ -x "$wayplan" ] || { echo "no $wayplan"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

failures=0
# check NAME EXPECTED-CODE PATTERN-IN-OUTPUT COMMAND...
check() {
  local name=$1 expected=$2 pattern=$3
  shift 3
  local output code
  output=$("$@" 2>&1 </dev/null)
  code=$?
  if [ "$code" != "$expected" ]; then
    echo "FAIL [$name]: exit code $code, expected $expected"
    failures=$((failures + 1))
  fi
  if ! grep -qE -- "$pattern" <<<"$output"; then
    echo "FAIL [$name]: output does not match '$pattern':"
    echo "$output"
    failures=$((failures + 1))
  fi
}

check "help" 0 "^usage: wayplan" "$wayplan" --help
check "version" 0 "^wayplan [0-9]+\.[0-9]+" "$wayplan" --version
check "unknown option" 2 "unknown option '--colour'" "$wayplan" --colour
check "stray argument" 2 "^usage: wayplan" "$wayplan" wayplan.cfg
check "no terminal" 2 "must be a terminal" "$wayplan"
check "no terminal, terminal forced" 2 "must be a terminal" "$wayplan" --terminal
[ ! -e wayplan.lst ] || { echo "FAIL: a run without a terminal left files"; failures=$((failures + 1)); }

[ "$failures" -eq 0 ] || exit 1
echo "command line cases passed"
