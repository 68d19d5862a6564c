#!/usr/bin/env bash
# `cmake --install` into a temporary prefix: exactly the files a user gets, manual pages that
# render without a warning, a valid desktop entry, and, from the installed programs alone, the
# demo world copied with `wayplan --demo` and the demo route replayed in it.
set -uo pipefail

build="${WAYPLAN_BUILD_DIR:?}"
source_dir="${WAYPLAN_SOURCE_DIR:?}"
command -v groff >/dev/null || { echo "no groff"; exit 77; }
command -v desktop-file-validate >/dev/null || { echo "no desktop-file-validate"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"

passed=0
failed=0
pass() { passed=$((passed + 1)); }
fail() {
  echo "FAIL: $*"
  failed=$((failed + 1))
}

if ! cmake --install "$build" --prefix "$prefix" >"$work/install.out" 2>&1; then
  cat "$work/install.out"
  fail "cmake --install"
  echo "$passed passed, $failed failed"
  exit 1
fi

(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort) >"$work/files"
grep -v '^#' "$(dirname "$0")/lib/installed_files.txt" >"$work/expected-files"
if diff -u "$work/expected-files" "$work/files"; then pass; else fail "the installed files differ"; fi

for program in wayplan wayplan-replay wayplan-scan wayplan-import wayplan-export; do
  [ -x "$prefix/bin/$program" ] && pass || fail "bin/$program is not executable"
done
if diff -r "$source_dir/examples/demo" "$prefix/share/wayplan/demo" >/dev/null; then
  pass
else
  fail "the installed demo world differs from examples/demo"
fi
if cmp -s "$source_dir/docs/replay.md" "$prefix/share/doc/wayplan/replay.md"; then
  pass
else
  fail "share/doc/wayplan/replay.md differs from docs/replay.md"
fi

# Manual pages: no groff warning at all, the sections a reader looks for, and the replay page
# carrying the script format from docs/replay.md.
for page in wayplan wayplan-replay wayplan-scan wayplan-import wayplan-export; do
  file="$prefix/share/man/man1/$page.1.gz"
  warnings=$(zcat "$file" | groff -man -ww -z 2>&1)
  if [ -z "$warnings" ]; then pass; else fail "$page.1 renders with warnings: $warnings"; fi
  text=$(zcat "$file" | groff -man -Tutf8 -P-cbou 2>/dev/null)
  for section in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" "SEE ALSO"; do
    grep -q "^$section" <<<"$text" && pass || fail "$page.1 has no $section section"
  done
done
replay_text=$(zcat "$prefix/share/man/man1/wayplan-replay.1.gz" | groff -man -Tutf8 -P-cbou \
  2>/dev/null | tr -s ' \n' ' ')
for phrase in "SCRIPT FORMAT" "move X Y" "press left|right|both" "dump NAME" "click left|right|both" "memory BYTES" \
  "--memory=BYTES" "-h, --help" "--version" EXAMPLES "wayplan --demo ~/demo" "wayplan-replay first.script"; do
  grep -qF -- "$phrase" <<<"$replay_text" && pass || fail "wayplan-replay.1 lacks '$phrase'"
done
# The installed page is for a user of the installed programs: the steps of work on the source
# tree (its test cases, build folder and scripts) stay in docs/replay.md.
for phrase in "WAYPLAN_UPDATE_GOLDEN" "tests/replay" "build/" "tools/demo.sh" "examples/demo" \
  "A test case" "A worked example"; do
  grep -qF -- "$phrase" <<<"$replay_text" && fail "wayplan-replay.1 tells of '$phrase'" || pass
done
for phrase in "WAYPLAN_UPDATE_GOLDEN=1" "A worked example" "tools/demo.sh"; do
  grep -qF -- "$phrase" "$source_dir/docs/replay.md" && pass || fail "docs/replay.md lacks '$phrase'"
done
scan_text=$(zcat "$prefix/share/man/man1/wayplan-scan.1.gz" | groff -man -Tutf8 -P-cbou \
  2>/dev/null | tr -s ' \n' ' ')
for phrase in "-h, --help" "--version" "standard input" "with the reason"; do
  grep -qF -- "$phrase" <<<"$scan_text" && pass || fail "wayplan-scan.1 lacks '$phrase'"
done
wayplan_text=$(zcat "$prefix/share/man/man1/wayplan.1.gz" | groff -man -Tutf8 -P-cbou \
  2>/dev/null | tr -s ' \n' ' ')
for phrase in "--demo FOLDER" "--desktop" "--terminal" WAYPLAN_GRAPHICS WAYPLAN_MOUSE \
  WAYPLAN_FOLDER SDL_VIDEODRIVER LC_ALL TMUX wayplan.cfg wayplan.lst wayplan.log Backspace "Page Up" 255 \
  "-h, --help" "--demo=FOLDER" "to the crossing of the cross-hair's two lines" \
  "within 2 pixels of the cross-hair's crossing" "taken with Enter" "without Enter"; do
  grep -qF -- "$phrase" <<<"$wayplan_text" && pass || fail "wayplan.1 lacks '$phrase'"
done

entry="$prefix/share/applications/wayplan.desktop"
if output=$(desktop-file-validate "$entry" 2>&1) && [ -z "$output" ]; then
  pass
else
  fail "desktop-file-validate: $output"
fi
exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
[ -x "$prefix/bin/$exec_program" ] && pass || fail "the entry starts '$exec_program', not installed"
icon=$(sed -n 's/^Icon=//p' "$entry")
[ -f "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] && pass || fail "no icon '$icon'"

wayplan="$prefix/bin/wayplan"
"$wayplan" --help | grep -q "man wayplan" && pass || fail "wayplan --help names no manual page"

# The demo world, from the installed program only: the build tree is out of reach.
demo="$work/my demo"
if "$wayplan" --demo "$demo" >"$work/demo.out" 2>&1 && grep -qxF "  cd '$demo'" "$work/demo.out"; then
  pass
else
  fail "wayplan --demo: $(cat "$work/demo.out")"
fi
diff -r "$source_dir/examples/demo" "$demo" >/dev/null && pass || fail "the copied demo differs"

# A replay of the demo route there gives the committed report.
case_dir="$source_dir/tests/replay/demo_estimate_levels"
(cd "$demo" && "$prefix/bin/wayplan-replay" "$case_dir/script" >/dev/null 2>"$work/replay.err")
code=$?
[ "$code" = "$(cat "$case_dir/expected/exit-code")" ] && pass ||
  fail "the demo route ended with $code: $(cat "$work/replay.err")"
for file in wayplan.lst wayplan.log estimate.txt; do
  cmp -s "$case_dir/expected/$file" "$demo/$file" && pass || fail "the demo route's $file differs"
done

# --demo never replaces a file the folder already holds, and then copies nothing.
# name | file already there
refusals=(
  "own configuration|wayplan.cfg"
  "own airport list|airports.txt"
  "own scenery file|scenery/west.scn"
)
for row in "${refusals[@]}"; do
  IFS='|' read -r name existing <<<"$row"
  folder="$work/refuse-${existing//\//-}"
  mkdir -p "$(dirname "$folder/$existing")"
  echo "mine" >"$folder/$existing"
  "$wayplan" --demo "$folder" >/dev/null 2>"$work/refuse.err"
  code=$?
  [ "$code" = 1 ] && pass || fail "[$name] --demo over it ended with $code"
  grep -qF "$existing already exists" "$work/refuse.err" && pass ||
    fail "[$name] the refusal does not name it: $(cat "$work/refuse.err")"
  [ "$(cat "$folder/$existing")" = mine ] && pass || fail "[$name] it was overwritten"
  [ "$(find "$folder" -type f | wc -l)" = 1 ] && pass || fail "[$name] files were copied anyway"
done
"$wayplan" --demo >/dev/null 2>&1
[ $? = 2 ] && pass || fail "--demo without a FOLDER is not a usage error"

# The desktop entry's start: without a working folder it says how to make one; with one it goes
# on to the presentation (here none can be had: no display, no terminal).
no_display=(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER)
"${no_display[@]}" HOME="$work/home" "$wayplan" --desktop </dev/null >/dev/null 2>"$work/desk.err"
code=$?
[ "$code" = 2 ] && pass || fail "--desktop without a folder ended with $code"
grep -qF "wayplan --demo $work/home/wayplan" "$work/desk.err" && pass ||
  fail "--desktop without a folder does not say how to make one: $(cat "$work/desk.err")"
"${no_display[@]}" WAYPLAN_FOLDER="$demo" "$wayplan" --desktop </dev/null >/dev/null \
  2>"$work/desk.err"
grep -q "must be a terminal" "$work/desk.err" && pass ||
  fail "--desktop with WAYPLAN_FOLDER did not start there: $(cat "$work/desk.err")"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
