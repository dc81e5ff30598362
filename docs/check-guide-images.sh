#!/usr/bin/env bash
# Takes the guide's pictures into a temporary folder and checks that every picture docs/guide.md links to was
# taken and is not blank. Exit 77 (skipped) when Xvfb is missing. Usage: check-guide-images.sh BUILD_DIR
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$1"
if ! command -v xvfb-run >/dev/null; then
    echo "skipped: xvfb-run not found (Debian package xvfb)"
    exit 77
fi
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
"$root/docs/screenshots.sh" "$tmp" "$build" >/dev/null
status=0
linked=$(grep -o 'images/[A-Za-z0-9_-]*\.png' "$root/docs/guide.md" | sort -u)
[ -n "$linked" ] || { echo "docs/guide.md links no picture"; exit 1; }
for rel in $linked; do
    file="$tmp/$(basename "$rel")"
    if [ ! -s "$file" ]; then
        echo "missing: $rel"
        status=1
        continue
    fi
    # A blank picture has one colour; a window shows text, frames and lists in many.
    colours=$(python3 - "$file" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
assert data[:8] == b'\x89PNG\r\n\x1a\n'
pos, idat, width, height, ctype = 8, b'', 0, 0, 0
while pos < len(data):
    length, kind = struct.unpack('>I4s', data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + length]
    if kind == b'IHDR':
        width, height, depth, ctype = struct.unpack('>IIBB', body[:10])
    elif kind == b'IDAT':
        idat += body
    pos += 12 + length
raw = zlib.decompress(idat)
channels = {2: 3, 6: 4, 0: 1, 4: 2}.get(ctype, 3)
stride = width * channels
# Undo the per-row filters, so that the colours counted are the picture's own.
rows, prev, pos = [], bytearray(stride), 0
for y in range(height):
    kind, line = raw[pos], bytearray(raw[pos + 1:pos + 1 + stride])
    pos += 1 + stride
    for i in range(stride):
        a = line[i - channels] if i >= channels else 0
        b = prev[i]
        c = prev[i - channels] if i >= channels else 0
        if kind == 1:
            line[i] = (line[i] + a) & 255
        elif kind == 2:
            line[i] = (line[i] + b) & 255
        elif kind == 3:
            line[i] = (line[i] + (a + b) // 2) & 255
        elif kind == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    rows.append(bytes(line))
    prev = line
seen = set()
for row in rows[::7]:
    for x in range(0, stride, channels * 5):
        seen.add(row[x:x + channels])
print(len(seen))
PY
)
    if [ "$colours" -lt 8 ]; then
        echo "blank: $rel ($colours colours)"
        status=1
    fi
done
exit $status
