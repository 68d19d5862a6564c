#!/usr/bin/env bash
# `cpack -G DEB` from the build: the package holds the installed files under /usr, owned by
# root; its Depends name the packages of the shared libraries the programs are linked with,
# the optional presentations' ones exactly when they were built in; lintian, where installed,
# finds no error.
set -uo pipefail

build="${WAYPLAN_BUILD_DIR:?}"
for tool in cpack dpkg-deb dpkg-shlibdeps ldd readelf; do
  command -v "$tool" >/dev/null || { echo "no $tool"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

passed=0
failed=0
pass() { passed=$((passed + 1)); }
fail() {
  echo "FAIL: $*"
  failed=$((failed + 1))
}

if ! cpack -G DEB -B "$work" --config "$build/CPackConfig.cmake" >"$work/cpack.out" 2>&1; then
  cat "$work/cpack.out"
  echo "FAIL: cpack"
  echo "0 passed, 1 failed"
  exit 1
fi
deb=$(find "$work" -maxdepth 1 -name 'wayplan_*.deb')
[ -n "$deb" ] && pass || { fail "no wayplan_*.deb"; echo "$passed passed, $failed failed"; exit 1; }

[ "$(dpkg-deb -f "$deb" Package)" = wayplan ] && pass || fail "Package is not wayplan"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$(dpkg --print-architecture)" ] && pass ||
  fail "Architecture is $(dpkg-deb -f "$deb" Architecture)"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] && pass ||
  fail "Version $(dpkg-deb -f "$deb" Version), project $version"

# Every file as cmake --install lays it out, under /usr; nothing else.
dpkg-deb -c "$deb" >"$work/contents"
awk '$1 !~ /^d/ {print $6}' "$work/contents" | sed 's|^\./usr/||' | LC_ALL=C sort >"$work/files"
grep -v '^#' "$(dirname "$0")/lib/installed_files.txt" >"$work/expected-files"
if diff -u "$work/expected-files" "$work/files"; then pass; else fail "the package's files differ"; fi
if awk '{print $2}' "$work/contents" | grep -qv '^root/root$'; then
  fail "files not owned by root"
else
  pass
fi
if awk '$1 ~ /^d/ && $1 != "drwxr-xr-x" {bad = 1} $1 ~ /^-/ && $1 != "-rw-r--r--" && $1 != "-rwxr-xr-x" {bad = 1} END {exit bad}' "$work/contents"; then
  pass
else
  fail "modes other than 755 and 644: $(awk '{print $1, $6}' "$work/contents")"
fi

depends=$(dpkg-deb -f "$deb" Depends)
# The package names of Depends, one a line, without versions or alternatives' bars.
depends_names=$(tr ',|' '\n\n' <<<"$depends" | awk 'NF {print $1}')
depends_has() { grep -qxF "$1" <<<"$depends_names"; }

# Depends: for every library a built program names as needed, the package that holds it.
programs=("$build/wayplan" "$build/wayplan-replay" "$build/wayplan-scan" "$build/wayplan-import"
  "$build/wayplan-export")
needed=$(readelf -d "${programs[@]}" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort -u)
# ldd names the dynamic loader by its path alone, should a program name it as needed.
libraries=$(for program in "${programs[@]}"; do ldd "$program"; done |
  awk -v needed=" $(tr '\n' ' ' <<<"$needed")" '
    index(needed, " " $1 " ") && $3 ~ /^\// {print $3}
    $1 ~ /^\// {n = split($1, part, "/"); if (index(needed, " " part[n] " ")) print $1}' |
  sort -u)
[ "$(wc -l <<<"$libraries")" = "$(wc -l <<<"$needed")" ] && pass ||
  fail "not every needed library was found: $needed"
for library in $libraries; do
  owner=$(dpkg -S "$(readlink -f "$library")" 2>/dev/null | head -1 | cut -d: -f1)
  [ -n "$owner" ] || owner=$(dpkg -S "$library" 2>/dev/null | head -1 | cut -d: -f1)
  [ -n "$owner" ] || continue  # a library of no package (a local build)
  depends_has "$owner" && pass || fail "Depends lacks $owner (for $library): $depends"
done
# name | library file pattern | package
optional=(
  "window|libSDL2-2.0.so|libsdl2-2.0-0"
  "terminal pixel graphics|libchafa.so|libchafa0"
  "PNG files|libpng16.so|libpng16-16"
)
for row in "${optional[@]}"; do
  IFS='|' read -r name pattern package <<<"$row"
  if grep -qF "$pattern" <<<"$libraries"; then
    depends_has "$package" && pass || fail "[$name] built in, but Depends lacks $package"
  elif depends_has "$package"; then
    fail "[$name] left out, but Depends has $package"
  else
    pass
  fi
done

# The window reads its text font from console-data's file: needed exactly with the window.
if grep -qF libSDL2-2.0.so <<<"$libraries"; then
  depends_has console-data && pass || fail "the window is built in, but Depends lacks console-data"
else
  depends_has console-data && fail "no window, but Depends has console-data" || pass
fi
# Printing tries lp (cups-client) first, then lpr.
suggests=$(dpkg-deb -f "$deb" Suggests)
[ "${suggests%%[ |,]*}" = cups-client ] && pass || fail "Suggests does not name cups-client first: $suggests"
# ... and the open navaid data that wayplan-import reads by default.
grep -qw "flightgear-data-base" <<<"$suggests" && pass ||
  fail "Suggests lacks flightgear-data-base: $suggests"

# The copyright file: machine-readable, the project's licence, and the Hershey font's terms and
# acknowledgements, which must go with the font data the programs carry.
copyright=$(dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/doc/wayplan/copyright)
for phrase in "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" \
  "License: Expat" "License: hershey-license" "Dr. A. V. Hershey" \
  "National Bureau of Standards" "James Hurt" "console-data"; do
  grep -qF "$phrase" <<<"$copyright" && pass || fail "the copyright file lacks '$phrase'"
done
grep -qi "no licence\|all rights reserved" <<<"$copyright" && fail "the copyright file reserves all rights" || pass
# A program that carries the C++ library itself (linked statically) brings its licence along.
for program in "${programs[@]}"; do
  dynamic=$(readelf -d "$program")
  if grep -q 'NEEDED.*libstdc++' <<<"$dynamic"; then continue; fi
  grep -qF "GCC RUNTIME LIBRARY EXCEPTION" <<<"$copyright" && pass ||
    fail "$(basename "$program") carries libstdc++, the copyright file does not say so"
done
# Every License named in a Files paragraph has its text in a paragraph of its own.
while IFS= read -r license; do
  [ "$(grep -cxF "License: $license" <<<"$copyright")" -ge 2 ] && pass ||
    fail "the licence $license has no text of its own"
done < <(awk '/^Files:/ {f = 1} f && /^License:/ {sub(/^License: /, ""); print; f = 0}' <<<"$copyright")

# The binaries in the package are stripped and still run.
mkdir "$work/root"
dpkg-deb -x "$deb" "$work/root"
"$work/root/usr/bin/wayplan" --version | grep -qF "wayplan $version" && pass ||
  fail "the packaged wayplan does not run"
if command -v file >/dev/null; then
  file "$work/root/usr/bin/wayplan" | grep -q ', stripped' && pass || fail "wayplan not stripped"
fi

if command -v lintian >/dev/null; then
  if lintian --fail-on error "$deb" >"$work/lintian.out" 2>&1; then
    pass
  else
    fail "lintian: $(grep -v 'root privileges' "$work/lintian.out")"
  fi
  grep '^[EW]:' "$work/lintian.out"
else
  echo "lintian not installed: the package was not checked with it"
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
