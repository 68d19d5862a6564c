#!/usr/bin/env bash
# The build's include check (cmake/include_wall.cmake) over a small tree of its own: one file a
# case, each with one include, refused or let through as the layers want. A refusal names the
# file and the include; a tree with nothing refused passes and leaves its stamp.
set -uo pipefail

source=${WAYPLAN_SOURCE_DIR:?}
wall="$source/cmake/include_wall.cmake"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
  echo "FAIL [$1]: $2"
  failures=$((failures + 1))
}

# A tree like the project's: a folder's own helper, a header offered by a layer, a folder below.
mkdir -p "$work/src/maps" "$work/src/platform/model" "$work/src/platform/window" \
  "$work/src/platform/terminal/chafa" "$work/tests/platform" "$work/apps" "$work/src/data" \
  "$work/src/import"
touch "$work/src/platform/model/machine.h" "$work/src/maps/map_types.h" \
  "$work/src/platform/terminal/text_map_steps.h" "$work/src/platform/terminal/frames.h"
offered="$work/src/maps/map_types.h;$work/src/platform/model/machine.h;$work/src/platform/terminal/frames.h"

# check NAME FILE INCLUDE refused|allowed: FILE (under the tree) holding INCLUDE alone.
check() {
  local name=$1 file=$work/$2 include=$3 want=$4
  printf '#pragma once\n#include %s\n' "$include" >"$file"
  cat >"$work/rules.cmake" <<EOF
set(WAYPLAN_WALL_SOURCE_DIR "$work")
set(WAYPLAN_WALL_FILES "$file")
set(WAYPLAN_WALL_OFFERED "$offered")
EOF
  rm -f "$work/stamp"
  local output status
  output=$(cmake -DWAYPLAN_WALL_RULES="$work/rules.cmake" -DWAYPLAN_WALL_STAMP="$work/stamp" \
    -P "$wall" 2>&1)
  status=$?
  rm -f "$file"
  if [ "$want" = refused ]; then
    [ "$status" -ne 0 ] || { fail "$name" "let through"; return; }
    [ ! -e "$work/stamp" ] || fail "$name" "refused, but stamped"
    case $output in *"$2: #include $include"*) ;;
      *) fail "$name" "the refusal does not name the file and the include: $output" ;; esac
  else
    [ "$status" -eq 0 ] || { fail "$name" "refused: $output"; return; }
    [ -e "$work/stamp" ] || fail "$name" "passed, but not stamped"
  fi
}

check "climbing out of the folder" src/maps/id_entry.cpp '"../platform/model/machine.h"' refused
check "climbing out further down the path" src/maps/a.cpp '"platform/../platform/model/machine.h"' refused
check "a test climbing into apps/" tests/platform/a_test.cpp '"../../apps/start_folder.h"' refused
check "a folder below, found beside the file" src/platform/console.h '"model/machine.h"' refused
check "an offered header by its bare name" src/platform/terminal/probe.h '"frames.h"' refused
check "an offered header by its layer's name" src/platform/terminal/probe.h \
  '"platform/terminal/frames.h"' allowed
check "a folder's own helper by its bare name" src/platform/terminal/text_map.cpp \
  '"text_map_steps.h"' allowed
check "SDL in the maps" src/maps/id_entry.cpp '<SDL2/SDL.h>' refused
check "SDL in the window" src/platform/window/window_backend.cpp '<SDL.h>' allowed
check "SDL in the window tests" tests/platform/window_backend_test.cpp '<SDL.h>' allowed
check "Xlib outside the window" src/platform/model/png.cpp '<X11/Xlib.h>' refused
check "Xlib in the window" src/platform/window/window_x11.cpp '<X11/Xlib.h>' allowed
check "libchafa outside its folder" src/platform/terminal/frames.cpp '<chafa.h>' refused
check "GLib outside libchafa's folder" apps/wayplan.cpp '<glib.h>' refused
check "libchafa in its folder" src/platform/terminal/chafa/chafa_pictures.cpp '<chafa.h>' allowed
check "libpng outside the model" src/maps/map_drawing.cpp '<png.h>' refused
check "libpng in the model" src/platform/model/png.cpp '<png.h>' allowed
check "zlib outside its users" src/data/scan_reading.cpp '<zlib.h>' refused
check "zlib in the importer" src/import/data_lines.cpp '<zlib.h>' allowed
check "a system header anywhere" src/maps/map_drawing.cpp '<vector>' allowed

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "every include was refused or let through as the layers want"
