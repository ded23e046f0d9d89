#!/usr/bin/env python3
"""Writes the seed corpus of the PCX reader's fuzz target into readpcx/:
small 8-bit pictures, well formed and not (truncated data, no trailer,
empty, reversed and oversized windows, count bytes of 0 and 1)."""
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "readpcx")


def header(xmin, ymin, xmax, ymax):
    h = struct.pack("<BBBBHHHHHH", 10, 5, 1, 8, xmin, ymin, xmax, ymax, 72, 72)
    h += bytes(48) + bytes([0, 1]) + struct.pack("<HH", (xmax - xmin + 1) & 0xFFFF, 1)
    return h + bytes(128 - len(h))


def encode(row):
    out, i = bytearray(), 0
    while i < len(row):
        v, n = row[i], 1
        while i + n < len(row) and row[i + n] == v and n < 63:
            n += 1
        out += bytes([v]) if n == 1 and v < 192 else bytes([192 + n, v])
        i += n
    return bytes(out)


def picture(w, h, pixel):
    data = b"".join(encode([pixel(x, y) for x in range(w)]) for y in range(h))
    trailer = bytes((i * 5 + 3) & 0xFF for i in range(768))
    return header(0, 0, w - 1, h - 1) + data + b"\x0c" + trailer


seeds = {
    "wall-64x64.pcx": picture(64, 64, lambda x, y: (x // 8 + y // 8) * 17 & 0xFF),
    "face-50x45.pcx": picture(50, 45, lambda x, y: 200 if (x - 25) ** 2 + (y - 22) ** 2 < 300 else 3),
    "tiny-4x2.pcx": header(0, 0, 3, 1) + bytes([1, 2, 197, 9, 3]) + b"\x0c" + bytes(range(256)) * 3,
    "counts.pcx": header(0, 0, 4, 0) + bytes([195, 7, 193, 200, 192, 9]),
    "truncated.pcx": picture(64, 64, lambda x, y: x ^ y)[:400],
    "header-only-320x200.pcx": header(0, 0, 319, 199),
    "too-big-320x201.pcx": header(0, 0, 319, 200) + bytes(50),
    "reversed.pcx": header(10, 10, 8, 8) + bytes(20),
    "offset-window.pcx": header(100, 50, 163, 113) + bytes([255, 1]) * 66,
    "short-header.pcx": header(0, 0, 1, 1)[:20],
}

os.makedirs(HERE, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)
