#!/usr/bin/env bash
# Installs everything WayPlan needs to build and test on a fresh Debian machine.
# The optional presentations (window, terminal pixel graphics) are left out of the build when
# their libraries are missing; the rest is required.
set -euo pipefail

required=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libpng-dev zlib1g-dev
  hershey-fonts-data)
# console-data: the window reads its text font from it at start.
optional=(libsdl2-dev libx11-dev console-data libchafa-dev)
# gpsbabel reads the exported GPX back. flightgear-data-base (the real world's navaids and
# airports, 1.3 GB) is left out: the test that imports it is skipped without it.
testing=(tmux xvfb xauth x11-utils xdotool openbox xterm libsixel-dev kbd clang libclang-rt-14-dev python3
  gpsbabel)
# Installing and packaging: manual page checks, the desktop entry, the .deb and its checks
# (dpkg-dev also gives the build Debian's hardening flags and the changelog's date).
packaging=(groff-base desktop-file-utils dpkg-dev lintian file)
# The style checks of tools/lint.sh.
style=(clang-format clang-tidy)

packages=("${required[@]}" "${optional[@]}" "${testing[@]}" "${packaging[@]}" "${style[@]}")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "setup: installing ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
