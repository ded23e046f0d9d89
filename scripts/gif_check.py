#!/usr/bin/env python3
"""Checks that a file is a whole animated GIF, with nothing but the standard
library: every block in its place, every frame's LZW code decoded to exactly
its rectangle's pixels, the trailer last.

    gif_check.py CLIP.gif

Prints "frames COUNT size WIDTHxHEIGHT"; status 1, with what is wrong, when
the file is not a whole GIF (cut short, a frame incomplete, bytes after the
trailer).
"""

import sys


class Broken(Exception):
    pass


def lzw_pixels(data, min_size):
    """The number of pixels the LZW code stands for."""
    clear, end = 1 << min_size, (1 << min_size) + 1
    size, next_code, prev = min_size + 1, end + 1, None
    lengths = {i: 1 for i in range(clear)}
    bits = count = 0
    total = 0
    for byte in data:
        bits |= byte << count
        count += 8
        while count >= size:
            code, bits, count = bits & ((1 << size) - 1), bits >> size, count - size
            if code == clear:
                size, next_code, prev = min_size + 1, end + 1, None
                lengths = {i: 1 for i in range(clear)}
                continue
            if code == end:
                return total
            if code in lengths:
                length = lengths[code]
            elif code == next_code and prev is not None:
                length = lengths[prev] + 1
            else:
                raise Broken(f"bad LZW code {code}")
            if prev is not None and next_code < 4096:
                lengths[next_code] = lengths[prev] + 1
                next_code += 1
                if next_code == 1 << size and size < 12:
                    size += 1
            total += length
            prev = code
    raise Broken("LZW code without its end")


def check(blob):
    at = 0

    def take(n):
        nonlocal at
        if at + n > len(blob):
            raise Broken(f"cut short at byte {at} of {len(blob)}")
        piece = blob[at:at + n]
        at += n
        return piece

    def sub_blocks():
        out = bytearray()
        while True:
            n = take(1)[0]
            if n == 0:
                return bytes(out)
            out += take(n)

    if take(6) not in (b"GIF87a", b"GIF89a"):
        raise Broken("not a GIF")
    screen = take(7)
    width, height = screen[0] | screen[1] << 8, screen[2] | screen[3] << 8
    if screen[4] & 0x80:
        take(3 << ((screen[4] & 7) + 1))
    frames = 0
    while True:
        kind = take(1)[0]
        if kind == 0x3B:
            if at != len(blob):
                raise Broken(f"{len(blob) - at} bytes after the trailer")
            return frames, width, height
        if kind == 0x21:
            take(1)
            sub_blocks()
        elif kind == 0x2C:
            d = take(9)
            w, h = d[4] | d[5] << 8, d[6] | d[7] << 8
            if d[8] & 0x80:
                take(3 << ((d[8] & 7) + 1))
            min_size = take(1)[0]
            pixels = lzw_pixels(sub_blocks(), min_size)
            if pixels != w * h:
                raise Broken(f"frame {frames}: {pixels} pixels of {w * h}")
            frames += 1
        else:
            raise Broken(f"unknown block {kind:#x} at byte {at - 1}")


def main():
    path = sys.argv[1]
    try:
        with open(path, "rb") as f:
            frames, width, height = check(f.read())
    except (OSError, Broken) as e:
        print(f"{path}: {e}", file=sys.stderr)
        return 1
    if frames == 0:
        print(f"{path}: no frames", file=sys.stderr)
        return 1
    print(f"frames {frames} size {width}x{height}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
