#!/usr/bin/env bash
# The real world: wayplan-import around KSFO from the data of Debian's flightgear-data-base,
# the route KSFO to KLAX planned by typed IDs in wayplan-replay, and the listing's frequencies,
# positions and ILS table checked against nav.dat; then the route exported as GPX. Skipped when
# the package is not installed (it is a large download, so tools/setup.sh leaves it out).
set -uo pipefail

data=/usr/share/games/flightgear
nav=$data/Navaids/nav.dat.gz
apt=$data/Airports/apt.dat.gz
if [ ! -r "$nav" ] || [ ! -r "$apt" ]; then
  echo "no $nav or $apt: install flightgear-data-base to run this test"
  exit 77
fi
build="${WAYPLAN_BUILD_DIR:?}"
for tool in wayplan-import wayplan-replay wayplan-export; do
  [ -x "$build/$tool" ] || { echo "no $build/$tool"; exit 77; }
done
command -v python3 >/dev/null || { echo "no python3"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
passed=0 failed=0
check() {
  local name=$1
  shift
  if "$@"; then passed=$((passed + 1)); else echo "FAIL: $name"; failed=$((failed + 1)); fi
}

"$build/wayplan-import" --around KSFO world >import.out 2>import.err
check "the import succeeds" [ $? -eq 0 ]
cat import.out
check "the import has no fault" bash -c '! grep -qv "passed over" import.err'
( cd world && "$build/wayplan-replay" "${WAYPLAN_SOURCE_DIR:?}/tests/replay/imported_world_route/script" \
    >../replay.out 2>../replay.err )
check "the route is planned" [ $? -eq 0 ]
cat world/wayplan.lst
zcat "$nav" >nav.dat

cat >listing.py <<'PY'
import math, sys
nav = {}
for line in open('nav.dat', encoding='latin-1'):
    f = line.split()
    if len(f) > 8 and f[0] in ('3', '4', '5'):
        nav.setdefault(f[7], []).append((f[0], float(f[1]), float(f[2]), int(f[4]), f))
rows, ils = [], []
lines = [l.rstrip('\r') for l in open('world/wayplan.lst', encoding='latin-1').read().split('\n')]
head = [i for i, l in enumerate(lines) if l.startswith(' Airway:  Nav-Aid:')][0]
for line in lines[head + 2:]:
    if line.startswith('-----'):
        break
    rows.append((line[8:18].strip(), line[18:27].strip(), line[27:36].strip(), line[36:46].strip()))
at = [i for i, l in enumerate(lines) if l.startswith(' Name   Frequency')][0]
for line in lines[at + 2:]:
    if not line.strip():
        break
    ils.append(line.split())
bad = 0
def near_route(lat, lon):
    return 32 < lat < 39 and -124 < lon < -117
idents = [r[0] for r in rows]
if idents != ['KSFO', 'SFO', 'SNS', 'PRB', 'RZS', 'FIM', 'LAX', 'KLAX']:
    print('route', idents); bad += 1
for ident, freq, radial, dist in rows:
    if not freq:
        continue
    found = [n for n in nav.get(ident, []) if n[0] == '3' and near_route(n[1], n[2])]
    if len(found) != 1 or abs(found[0][3] / 100 - float(freq)) > 0.001:
        print('%s %s: nav.dat has %s' % (ident, freq, found)); bad += 1
names = {r[0]: (float(r[1]), int(r[5])) for r in ils}
if 'ILAX' not in names or abs(names['ILAX'][0] - 109.90) > 0.001:
    print('ILS table', ils); bad += 1
for name, (freq, range_) in names.items():
    found = [n for n in nav.get(name, []) if n[0] in ('4', '5') and near_route(n[1], n[2])]
    if not found or abs(found[0][3] / 100 - freq) > 0.001 or range_ != 28:
        print('ILS %s %.2f: nav.dat has %s' % (name, freq, found)); bad += 1
print('%d route points and %d ILS stations checked against nav.dat' % (len(rows), len(ils)))
sys.exit(1 if bad else 0)
PY
check "the listing matches nav.dat" python3 listing.py

"$build/wayplan-export" --gpx world >route.gpx
check "the export succeeds" [ $? -eq 0 ]
check "the GPX holds the eight points" [ "$(grep -c '<rtept ' route.gpx)" -eq 8 ]
if command -v gpsbabel >/dev/null; then
  gpsbabel -r -i gpx -f route.gpx -o unicsv -F babel.csv
  check "gpsbabel reads the GPX" [ $? -eq 0 ]
  check "gpsbabel reads eight points" [ "$(($(wc -l <babel.csv) - 1))" -eq 8 ]
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
