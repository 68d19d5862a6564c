#!/usr/bin/env bash
# The README's order from a clean tree: tools/demo.sh, then `cmake --install build --prefix X`
# and the README's cpack command. Done in two copies of the tree at different paths: both
# install every file, and their packages are the same bytes (reproducible), hardened, stripped
# of .comment and, where lintian is installed, clean under `lintian -I --pedantic` but for the
# tags its overrides give reasons for.
set -uo pipefail

source_dir="${WAYPLAN_SOURCE_DIR:?}"
for tool in git cmake cpack ninja dpkg-deb readelf sha256sum; do
  command -v "$tool" >/dev/null || { echo "no $tool"; exit 77; }
done
git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1 ||
  { echo "the source tree is not a git checkout"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

passed=0
failed=0
pass() { passed=$((passed + 1)); }
fail() {
  echo "FAIL: $*"
  failed=$((failed + 1))
}
finish() {
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
  exit
}

# tools/setup.sh installs what is missing; here nothing may be installed: a missing package
# skips the test instead.
mkdir "$work/no-apt"
for tool in apt-get sudo; do
  printf '#!/bin/sh\necho "no $0 in this test" >&2\nexit 1\n' >"$work/no-apt/$tool"
  chmod +x "$work/no-apt/$tool"
done

# The files of the tree as a fresh clone has them (with what is not committed yet, but nothing
# git ignores, so no build folder).
(cd "$source_dir" && git ls-files -z --cached --others --exclude-standard) >"$work/tree-files"
cpack_line=$(grep -m1 '^cpack -G DEB ' "$source_dir/README.md")
[ -n "$cpack_line" ] || { fail "the README names no cpack command"; finish; }
read -ra cpack_command <<<"$cpack_line"

# Two places, one with a blank in its path.
places=("$work/first" "$work/second place/deeper")
packages=()
for copy in 0 1; do
  tree="${places[$copy]}/wayplan"
  mkdir -p "$tree"
  (cd "$source_dir" && tar --null -T "$work/tree-files" -cf - 2>/dev/null) | tar -xf - -C "$tree"
  # As a user runs it; --version ends the program at once.
  if ! (cd "$tree" && PATH="$work/no-apt:$PATH" tools/demo.sh --version) >"$work/demo.out" 2>&1; then
    if grep -q "^setup: installing" "$work/demo.out"; then
      echo "packages missing ($(grep '^setup: installing' "$work/demo.out")): run tools/setup.sh"
      exit 77
    fi
    fail "[$copy] tools/demo.sh: $(tail -5 "$work/demo.out")"
    finish
  fi
  grep -qE '^wayplan [0-9]+\.[0-9]+' "$work/demo.out" && pass || fail "[$copy] demo.sh did not start wayplan"

  prefix="${places[$copy]}/prefix"
  if (cd "$tree" && cmake --install build --prefix "$prefix") >"$work/install.out" 2>&1; then
    pass
  else
    fail "[$copy] cmake --install after tools/demo.sh: $(tail -3 "$work/install.out")"
  fi
  (cd "$prefix" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) >"$work/files"
  grep -v '^#' "$source_dir/tests/e2e/lib/installed_files.txt" >"$work/expected-files"
  diff -u "$work/expected-files" "$work/files" && pass || fail "[$copy] the installed files differ"

  if (cd "$tree" && "${cpack_command[@]}") >"$work/cpack.out" 2>&1; then
    pass
  else
    fail "[$copy] $cpack_line: $(tail -3 "$work/cpack.out")"
  fi
  packages[$copy]=$(find "$tree/out" -maxdepth 1 -name 'wayplan_*.deb' 2>/dev/null | head -1)
  [ -n "${packages[$copy]}" ] || { fail "[$copy] no package"; finish; }
done

first=$(sha256sum <"${packages[0]}" | cut -d' ' -f1)
second=$(sha256sum <"${packages[1]}" | cut -d' ' -f1)
echo "package sha256: $first and $second"
if [ "$first" = "$second" ]; then
  pass
else
  fail "two builds of one tree give different packages"
  command -v diffoscope >/dev/null && diffoscope "${packages[0]}" "${packages[1]}" | head -40
fi

# The packaged programs: hardened and stripped as Debian's own are.
mkdir "$work/root"
dpkg-deb -x "${packages[0]}" "$work/root"
for file in "$work/root/usr/bin/"*; do
  program=$(basename "$file")
  # Read whole first: grep -q stopping early would fail the pipe under pipefail.
  sections=$(readelf -SW "$file")
  dynamic=$(readelf -dW "$file")
  segments=$(readelf -lW "$file")
  symbols=$(readelf -W --dyn-syms "$file")
  grep -qE ' \.(comment|symtab|debug_[a-z]+) ' <<<"$sections" &&
    fail "$program keeps .comment, symbols or debug information" || pass
  grep -qE 'FLAGS.*BIND_NOW' <<<"$dynamic" && pass || fail "$program is not bound at start"
  grep -q GNU_RELRO <<<"$segments" && pass || fail "$program has no read-only relocations"
  grep -qE '__[a-z_]+_chk' <<<"$symbols" && pass || fail "$program uses no fortified functions"
  grep -q __stack_chk_fail <<<"$symbols" && pass || fail "$program has no stack protector"
done
"$work/root/usr/bin/wayplan" --version >/dev/null && pass || fail "the packaged wayplan does not run"

if command -v lintian >/dev/null; then
  lintian -I --pedantic "${packages[0]}" >"$work/lintian.out" 2>&1
  code=$?
  tags=$(grep -v 'root privileges' "$work/lintian.out")
  [ "$code" = 0 ] && [ -z "$tags" ] && pass || fail "lintian -I --pedantic ($code): $tags"
else
  echo "lintian not installed: the package was not checked with it"
fi
finish
