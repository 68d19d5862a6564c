#!/usr/bin/env bash
# wayplan-export --gpx on the world and listing of the replay case imported_world_route: gpsbabel
# reads the route back to the points written, within 0.0001 degrees, and they lie on the
# fixture's stations (a grid unit is about 0.002 degrees); the last route of wayplan.log stands
# in for a listing that was not kept; a folder without wayplan.geo or without a route is refused.
set -uo pipefail

export="${WAYPLAN_BUILD_DIR:?}/wayplan-export"
[ -x "$export" ] || { echo "no $export"; exit 77; }
command -v gpsbabel >/dev/null || { echo "no gpsbabel (Debian package gpsbabel)"; exit 77; }
command -v python3 >/dev/null || { echo "no python3"; exit 77; }
source="${WAYPLAN_SOURCE_DIR:?}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
passed=0 failed=0
check() {
  local name=$1
  shift
  if "$@"; then passed=$((passed + 1)); else echo "FAIL: $name"; failed=$((failed + 1)); fi
}

cp -r "$source/tests/import/world" world
cp "$source/tests/replay/imported_world_route/expected/wayplan.lst" world/
"$export" --gpx world >route.gpx 2>err
check "the export succeeds" [ $? -eq 0 ]
gpsbabel -r -i gpx -f route.gpx -o unicsv -F babel.csv 2>babel.err
check "gpsbabel reads the GPX" [ $? -eq 0 ]

cat >compare.py <<'PY'
import csv, re, sys
gpx = open('route.gpx').read()
written = [(float(a), float(b), n) for a, b, n in
           re.findall(r'<rtept lat="([^"]+)" lon="([^"]+)">\s*<name>([^<]+)</name>', gpx)]
rows = list(csv.DictReader(open('babel.csv')))
stations = {}
for line in open(sys.argv[1]):
    f = line.split()
    if len(f) > 8 and f[0] == '3':
        stations[f[7]] = (float(f[1]), float(f[2]))
stations['KSFO'] = (37.6187, -122.3750)
stations['KLAX'] = (33.9431, -118.4089)
bad = 0
if len(rows) != len(written) or len(rows) != 8:
    print('points: %d read back, %d written' % (len(rows), len(written))); bad += 1
for row, (lat, lon, name) in zip(rows, written):
    if row['Name'] != name or abs(float(row['Latitude']) - lat) > 1e-4 or abs(float(row['Longitude']) - lon) > 1e-4:
        print('read back', row, 'written', lat, lon, name); bad += 1
    slat, slon = stations[name]
    if abs(slat - lat) > 0.003 or abs(slon - lon) > 0.003:
        print('%s at %f %f, the data has %f %f' % (name, lat, lon, slat, slon)); bad += 1
notes = [r['Notes'] for r in rows]
if notes[1] != '115.80 MHz' or notes[0] != '':
    print('descriptions', notes); bad += 1
sys.exit(1 if bad else 0)
PY
check "the points come back and lie on the stations" python3 compare.py "$source/tests/import/fixtures/nav810.dat"

# Without the listing the log's last route is taken: a log of two runs, the first another route.
mv world/wayplan.lst first.lst
sed 's/ LAX     113.60/ XXX     113.60/' first.lst >world/wayplan.log
cat first.lst >>world/wayplan.log
"$export" --gpx world >from-log.gpx
check "the log's last route" cmp route.gpx from-log.gpx

( cd world && "$export" --gpx >../here.gpx )
check "the current folder by default" cmp route.gpx here.gpx

mkdir empty
"$export" --gpx empty >/dev/null 2>err
check "no wayplan.geo: exit 1" [ $? -eq 1 ]
check "no wayplan.geo: says so" grep -q "has no wayplan.geo" err
rm world/wayplan.log
"$export" --gpx world >/dev/null 2>err
check "no route: exit 1" [ $? -eq 1 ]
check "no route: says so" grep -q "has no route" err
"$export" world >/dev/null 2>err
check "no --gpx: usage" [ $? -eq 2 ]

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
