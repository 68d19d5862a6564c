#!/usr/bin/env bash
# Sets up, builds and starts WayPlan on the bundled demo world. The run happens in out/demo/, a
# copy of examples/demo/, so the listing and log files never land in the source tree.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target wayplan_installed_files
mkdir -p out/demo
cp -R examples/demo/. out/demo/
cd out/demo
exec ../../build/wayplan "$@"
