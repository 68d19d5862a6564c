#!/usr/bin/env bash
# The command lines of wayplan, wayplan-replay and wayplan-scan, read by one parser: help and
# version on stdout with 0 (a failed write is not a success), unknown options and missing values
# an error with the usage on stderr and 2, `--` and `--opt=value`, options checked whole before
# help or version is acted on; and wayplan-scan's standard input and its file errors' reasons.
set -uo pipefail

build="${WAYPLAN_BUILD_DIR:?}"
source_dir="${WAYPLAN_SOURCE_DIR:?}"
for program in wayplan wayplan-replay wayplan-scan; do
  [ -x "$build/$program" ] || { echo "no $build/$program"; exit 77; }
done
work=$(mktemp -d)
trap 'chmod -R u+rwx "$work"; rm -rf "$work"' EXIT
cd "$work" || exit 1

# wayplan finds the demo world beside where it is installed: a copy laid out as an install.
mkdir -p bin share/wayplan
cp "$build/wayplan" "$build/wayplan-replay" "$build/wayplan-scan" bin/
cp -R "$source_dir/examples/demo" share/wayplan/demo
cp "$source_dir"/examples/demo/scenery/coast.scn .
cp -R "$source_dir/examples/demo" world
printf 'key <Break>\n' >break.script
: >empty.scn
chmod 000 empty.scn
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")

passed=0
failed=0
# name | expected status | stdout pattern | stderr pattern | command (run by bash, in $work)
# A pattern is an extended regular expression; "-" wants the stream empty. The fields are parted
# at the first four bars only, so a pattern holds none and a command may.
cases=(
  "wayplan --help|0|^usage: wayplan .*man wayplan|-|bin/wayplan --help"
  "wayplan -h|0|^usage: wayplan |-|bin/wayplan -h"
  "wayplan --version|0|^wayplan $version\$|-|bin/wayplan --version"
  "wayplan --version, abbreviated|0|^wayplan $version\$|-|bin/wayplan --vers"
  "wayplan --help to a full disk|1|-|cannot write to standard output: No space left|bin/wayplan --help >/dev/full"
  "wayplan --version to a full disk|1|-|cannot write to standard output: No space left|bin/wayplan --version >/dev/full"
  "wayplan --version --bogus|2|-|^wayplan: unknown option '--bogus'.*usage: wayplan |bin/wayplan --version --bogus"
  "wayplan --bogus --help|2|-|unknown option '--bogus'|bin/wayplan --bogus --help"
  "wayplan -x|2|-|^wayplan: unknown option '-x'.*usage: wayplan |bin/wayplan -x"
  "wayplan ambiguous --de|2|-|ambiguous option '--de' \\(--desktop, --demo\\)|bin/wayplan --de x"
  "wayplan --terminal=yes|2|-|option '--terminal' takes no value|bin/wayplan --terminal=yes"
  "wayplan --demo without FOLDER|2|-|option '--demo' wants a value.*usage: wayplan |bin/wayplan --demo"
  "wayplan --demo=|2|-|--demo wants a FOLDER|bin/wayplan --demo="
  "wayplan --demo=DIR|0|^The demo world is in eq\\. To start on it|-|bin/wayplan --demo=eq"
  "wayplan --demo DIR|0|^The demo world is in sp\\. To start on it|-|bin/wayplan --demo sp"
  "wayplan -- --demo=DIR|2|-|unexpected argument '--demo=x'|bin/wayplan -- --demo=x"
  "wayplan operand|2|-|unexpected argument 'wayplan.cfg'.*usage: wayplan |bin/wayplan wayplan.cfg"
  "wayplan -- alone|2|-|must be a terminal|bin/wayplan --terminal -- </dev/null"
  "wayplan-replay --help|0|^usage: wayplan-replay \\[--memory BYTES\\] SCRIPT|-|bin/wayplan-replay --help"
  "wayplan-replay -h|0|^usage: wayplan-replay |-|bin/wayplan-replay -h"
  "wayplan-replay --version|0|^wayplan-replay $version\$|-|bin/wayplan-replay --version"
  "wayplan-replay --help to a full disk|1|-|cannot write to standard output|bin/wayplan-replay --help >/dev/full"
  "wayplan-replay no SCRIPT|2|-|no SCRIPT given.*usage: wayplan-replay |bin/wayplan-replay"
  "wayplan-replay two SCRIPTs|2|-|one SCRIPT only|bin/wayplan-replay a b"
  "wayplan-replay --bogus|2|-|unknown option '--bogus'.*usage: wayplan-replay |bin/wayplan-replay --bogus break.script"
  "wayplan-replay --memory=BYTES|255|-|-|cd world && ../bin/wayplan-replay --memory=655360 ../break.script"
  "wayplan-replay --memory BYTES|255|-|-|cd world && ../bin/wayplan-replay --memory 655360 ../break.script"
  "wayplan-replay --memory wrong|2|-|--memory wants a number of BYTES|bin/wayplan-replay --memory=lots break.script"
  "wayplan-replay -- SCRIPT|255|-|-|cd world && ../bin/wayplan-replay -- ../break.script"
  "wayplan-replay missing SCRIPT|2|-|cannot read absent.script: No such file or directory|bin/wayplan-replay absent.script"
  "wayplan-scan --help|0|^usage: wayplan-scan \\[--csv\\] FILE|-|bin/wayplan-scan --help"
  "wayplan-scan -h|0|^usage: wayplan-scan |-|bin/wayplan-scan -h"
  "wayplan-scan --version|0|^wayplan-scan $version\$|-|bin/wayplan-scan --version"
  "wayplan-scan --version to a full disk|1|-|cannot write to standard output|bin/wayplan-scan --version >/dev/full"
  "wayplan-scan --bogus|2|-|unknown option '--bogus'.*usage: wayplan-scan |bin/wayplan-scan --bogus coast.scn"
  "wayplan-scan no FILE|2|-|no FILE given.*usage: wayplan-scan |bin/wayplan-scan --csv"
  "wayplan-scan - from a pipe|0|^kind,file,.* ils,-,300,IKA1,|-|cat coast.scn | bin/wayplan-scan --csv -"
  "wayplan-scan - twice|2|-|standard input \\(-\\) can be read only once|bin/wayplan-scan - - <coast.scn"
  "wayplan-scan -- names a file|1|^kind |^wayplan-scan: cannot open --csv \\(No such file or directory\\)\$|bin/wayplan-scan -- --csv"
  "wayplan-scan option after a file|1|^kind +file|cannot open --csv \\(No such file|bin/wayplan-scan coast.scn --csv"
  "wayplan-scan missing file|1|^kind |^wayplan-scan: cannot open absent.scn \\(No such file or directory\\)\$|bin/wayplan-scan absent.scn"
  "wayplan-scan folder|1|^kind |cannot open share \\(Is a directory\\)|bin/wayplan-scan share"
  "wayplan-scan --tag-search|0|^[a-z]+[0-9]*\$|-|bin/wayplan-scan --tag-search"
  "wayplan-scan --tag-search with a FILE|2|-|--tag-search takes nothing else|bin/wayplan-scan --tag-search coast.scn"
  "wayplan-scan unknown tag search|2|-|WAYPLAN_TAG_SEARCH=avx3|WAYPLAN_TAG_SEARCH=avx3 bin/wayplan-scan coast.scn"
  "wayplan-scan full disk|1|-|cannot write the listing: No space left|bin/wayplan-scan coast.scn >/dev/full"
)
# Only root reads a file of mode 000.
if [ "$(id -u)" != 0 ]; then
  cases+=("wayplan-scan unreadable file|1|^kind |cannot open empty.scn \\(Permission denied\\)|bin/wayplan-scan empty.scn")
fi

matches() {  # PATTERN FILE
  # The lines joined by blanks, so that a pattern may span them.
  if [ "$1" = - ]; then [ ! -s "$2" ]; else tr '\n' ' ' <"$2" | sed 's/ $//' | grep -qE -- "$1"; fi
}
for row in "${cases[@]}"; do
  IFS='|' read -r name expected out_pattern err_pattern command <<<"$row"
  rm -rf eq sp
  bash -c "$command" >out 2>err
  code=$?
  ok=1
  if [ "$code" != "$expected" ]; then
    echo "FAIL [$name]: status $code, expected $expected"
    ok=0
  fi
  if ! matches "$out_pattern" out; then
    echo "FAIL [$name]: stdout does not match '$out_pattern': $(head -c 400 out)"
    ok=0
  fi
  if ! matches "$err_pattern" err; then
    echo "FAIL [$name]: stderr does not match '$err_pattern': $(head -c 400 err)"
    ok=0
  fi
  if [ "$ok" = 1 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
done

# Standard input lists what the file itself lists, under the name -.
bin/wayplan-scan --csv coast.scn | sed 's/^\([a-z]*\),coast.scn,/\1,-,/' >by-name.csv
bin/wayplan-scan --csv - <coast.scn >by-stdin.csv
if [ "$(wc -l <by-name.csv)" -gt 2 ] && cmp -s by-name.csv by-stdin.csv; then
  passed=$((passed + 1))
else
  echo "FAIL [wayplan-scan -]: standard input lists otherwise: $(diff by-name.csv by-stdin.csv | head -3)"
  failed=$((failed + 1))
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
