#!/usr/bin/env bash
# wayplan started in the background of a job-control shell on a pseudo-terminal that answers
# the program's questions: it stops before asking anything, runs once in the foreground, and no
# answer reaches the shell; when it cannot be stopped it says why (lib/background_start.py).
set -uo pipefail

command -v python3 >/dev/null || { echo "python3 is not installed"; exit 77; }
build=${WAYPLAN_BUILD_DIR:?}
source=${WAYPLAN_SOURCE_DIR:?}
[ -x "$build/wayplan" ] || { echo "no $build/wayplan"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$(dirname "$0")/lib/background_start.py" "$build/wayplan" "$source/examples/demo" "$work"
