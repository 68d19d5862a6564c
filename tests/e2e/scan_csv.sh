#!/usr/bin/env bash
# wayplan-scan --csv against an independent model of the block reading, written here in Python:
# the demo scenery and generated files (records at block ends, files that end with a full
# read, an empty file), then the tool's behaviour for missing files, quoting and the table.
set -uo pipefail

scan="${WAYPLAN_BUILD_DIR:?}/wayplan-scan"
[ -x "$scan" ] || { echo "no $scan"; exit 77; }
command -v python3 >/dev/null || { echo "no python3"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
cp "${WAYPLAN_SOURCE_DIR:?}"/examples/demo/scenery/*.scn .

cat >model.py <<'PY'
import random, sys

def bcd(b):
    return (b >> 4) * 10 + (b & 15)

def idch(c):
    return c == 32 or 48 <= c <= 90

def coord(low, high):
    h = high - 192 if high > 192 else high + 64 if high <= 64 else high
    w = h * 256 + low
    return w - 65536 if w >= 32768 else w

def sword(b, i):
    w = b[i] | b[i + 1] << 8
    return w - 65536 if w >= 32768 else w

def field(text):
    if any(c in text for c in ',"\r\n'):
        return '"' + text.replace('"', '""') + '"'
    return text

def rows(name, data):
    out, pos = [], 0
    while True:
        chunk = data[pos:pos + 16384]
        buf = chunk + bytes(16384 - len(chunk))
        p = 1
        while p <= 16352:
            b = buf[p - 1:p + 28]
            common = idch(b[3]) and idch(b[4]) and idch(b[5]) and b[7] == 32
            freq = 100 + bcd(b[2]) + bcd(b[1]) / 100
            ident = b[3:8].decode('latin-1').rstrip(' ')
            off = pos + p - 1
            if b[0] == 80 and common and b[6] == 32:
                rng = round(sword(b, 9) / 7.121212)
                hgt = round(853.2418 * sword(b, 21) / 256)
                var = 360 * (b[19] | b[20] << 8) / 65536
                out.append('navaid,%s,%d,%s,%.2f,%d,%d,%d,%d,%.4f,,,,,' % (
                    field(name), off, field(ident), freq, coord(b[17], b[18]),
                    coord(b[13], b[14]), rng, hgt, var))
                p += 23
            elif b[0] == 82 and common and idch(b[6]):
                direction = 9999.0
                if not b[8] & 8:
                    direction = sword(b, 27) / 182.04
                    if direction < 0:
                        direction += 360
                out.append('ils,%s,%d,%s,%.2f,%d,%d,28,,,%d,%d,%.4f,%.4f,%s' % (
                    field(name), off, field(ident), freq, coord(b[15], b[16]),
                    coord(b[11], b[12]), coord(b[23], b[24]), coord(b[19], b[20]),
                    sword(b, 25) / 182.04, direction, 'Y' if b[8] & 4 else 'N'))
                p += 29
            else:
                p += 1
        if len(chunk) < 16384:
            return out
        pos += 16384 - 32

def generate(path, size, seed):
    r = random.Random(seed)
    alphabet = b'PR  AZ09@[/a\x00\xff\x13\x90'
    data = bytearray(r.choice(alphabet) for _ in range(size))
    for k in range(size // 150 + 1):
        if size < 40:
            break
        at = r.randrange(size - 8)
        if k % 2 == 0:
            edge = (at // 16352 + 1) * 16352
            at = min(size - 8, max(0, edge - r.randrange(40) + r.randrange(32)))
        rec = bytearray(r.randrange(256) for _ in range(29))
        rec[0] = r.choice(b'PR')
        for i in range(3, 7):
            rec[i] = r.choice(b' ABZ0@')
        if rec[0] == 80:
            rec[6] = 32
        rec[7] = 32
        data[at:at + 29] = rec[:max(0, min(29, size - at))]
    with open(path, 'wb') as f:
        f.write(data[:size])

if sys.argv[1] == 'generate':
    for i, size in enumerate([0, 5, 16383, 16384, 16385, 16384 + 16352, 16384 + 3 * 16352,
                              261664, 261665, 300000]):
        generate('gen%d.bin' % i, size, i)
else:
    print('kind,file,offset,ident,frequency,north,east,range,height,variation,touchdown_north,'
          'touchdown_east,slope,direction,dme')
    for name in sys.argv[2:]:
        for row in rows(name, open(name, 'rb').read()):
            print(row)
PY

failures=0
fail() {
  echo "FAIL [$1]: $2"
  failures=$((failures + 1))
}

python3 model.py generate
cp gen7.bin 'odd, "name".bin'
files=(coast.scn east.scn west.scn gen*.bin 'odd, "name".bin')
python3 model.py rows "${files[@]}" >expected.csv
"$scan" --csv "${files[@]}" >actual.csv 2>stderr
code=$?
[ "$code" = 0 ] || fail "exit code" "$code: $(cat stderr)"
if ! cmp -s expected.csv actual.csv; then
  fail "rows" "$(diff expected.csv actual.csv | head -5)"
fi
# Every tag search this machine has gives the same bytes; a name it lacks is a usage error.
forms=0
for form in plain sse2 avx2 avx512; do
  used=$(WAYPLAN_TAG_SEARCH=$form "$scan" --tag-search 2>/dev/null) || continue
  [ "$used" = "$form" ] || fail "tag search $form" "the scan says it uses $used"
  WAYPLAN_TAG_SEARCH=$form "$scan" --csv "${files[@]}" >form.csv 2>stderr
  cmp -s expected.csv form.csv || fail "rows with $form" "$(diff expected.csv form.csv | head -5)"
  forms=$((forms + 1))
done
[ "$forms" -ge 1 ] || fail "tag searches" "not even the plain one ran"
WAYPLAN_TAG_SEARCH=avx3 "$scan" --csv coast.scn >/dev/null 2>stderr
[ $? = 2 ] || fail "unknown tag search" "did not give exit code 2"
grep -q "WAYPLAN_TAG_SEARCH=avx3" stderr || fail "unknown tag search message" "$(cat stderr)"

rowCount=$(wc -l <expected.csv)
[ "$rowCount" -gt 300 ] || fail "inputs" "only $rowCount rows: the inputs hold too few records"

# A missing file: named on stderr, the others still listed, exit code 1; the header always.
"$scan" --csv absent.scn coast.scn >missing.csv 2>stderr
code=$?
[ "$code" = 1 ] || fail "missing exit code" "$code"
grep -q "absent.scn" stderr || fail "missing message" "$(cat stderr)"
[ "$(wc -l <stderr)" = 1 ] || fail "missing message lines" "$(cat stderr)"
python3 model.py rows coast.scn >coast.csv
cmp -s coast.csv missing.csv || fail "missing keeps the others" "$(diff coast.csv missing.csv | head -3)"
"$scan" --csv absent.scn >none.csv 2>/dev/null
[ "$(cat none.csv)" = "$(head -1 expected.csv)" ] || fail "header alone" "$(cat none.csv)"

# A directory cannot be opened either.
mkdir folder.scn
"$scan" --csv folder.scn >/dev/null 2>stderr
[ $? = 1 ] || fail "directory exit code" "not 1"

# The table: a header and one line per record, columns aligned.
"$scan" coast.scn east.scn >table.txt 2>stderr || fail "table exit code" "$(cat stderr)"
expectedLines=$(($(python3 model.py rows coast.scn east.scn | wc -l)))
[ "$(wc -l <table.txt)" = "$expectedLines" ] || fail "table lines" "$(wc -l <table.txt)"
head -1 table.txt | grep -q "^kind  *file  *offset" || fail "table header" "$(head -1 table.txt)"
widths=$(awk 'NR > 1 && $1 == "navaid" { print index($0, $4) }' table.txt | sort -u | wc -l)
[ "$widths" = 1 ] || fail "table alignment" "ident column starts at $widths places"

# No file at all is a usage error.
"$scan" >/dev/null 2>&1
[ $? = 2 ] || fail "usage" "no files did not give exit code 2"

echo "$((failures == 0 ? 1 : 0)) passed, $failures failed"
[ "$failures" = 0 ]
