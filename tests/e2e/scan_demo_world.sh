#!/usr/bin/env bash
# The committed demo world is what its generator writes, byte for byte, so the generator and
# the files cannot drift apart.
set -uo pipefail

generator="${WAYPLAN_BUILD_DIR:?}/tools/make_demo_world"
[ -x "$generator" ] || { echo "no $generator"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$generator" "$work/demo" >/dev/null || { echo "FAIL: the generator failed"; exit 1; }
if diff -r --exclude=README.md "$work/demo" "${WAYPLAN_SOURCE_DIR:?}/examples/demo"; then
  echo "1 passed, 0 failed"
else
  echo "FAIL: examples/demo differs from the generator's output"
  echo "0 passed, 1 failed"
  exit 1
fi
