#!/usr/bin/env python3
"""Draws pelnora's icon -- a window whose maximize arrows point to its
corners -- at every size the shell asks for, and writes pelnora.ico.

    python3 app/res/make_icon.py [out.ico]

Pure Python, so it runs anywhere; each size is drawn from the same shapes
with 4x4 supersampling, so small sizes stay crisp enough to read.
"""
import struct
import sys
from pathlib import Path

SIZES = (16, 20, 24, 32, 48)
SAMPLES = 4

FRAME = (32, 80, 160, 255)       # window border and title bar
BODY = (244, 247, 252, 255)      # client area
ARROW = (230, 120, 20, 255)      # maximize arrows
SHADOW = (0, 0, 0, 70)


def inside_window(x, y):
    return 0.06 <= x <= 0.94 and 0.10 <= y <= 0.90


def in_title(x, y):
    return 0.06 <= x <= 0.94 and 0.10 <= y <= 0.28


def in_body(x, y, border):
    return 0.06 + border <= x <= 0.94 - border and 0.28 <= y <= 0.90 - border


def near_segment(px, py, ax, ay, bx, by, width):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    cx, cy = ax + t * dx, ay + t * dy
    return (px - cx) ** 2 + (py - cy) ** 2 <= width * width


def in_arrow_head(px, py, tipx, tipy, sx, sy, length):
    # A right triangle at a corner: its legs run along the two edges.
    u = (px - tipx) * sx
    v = (py - tipy) * sy
    return u >= 0 and v >= 0 and u + v <= length


def arrows(x, y, width):
    # Two diagonal arrows from the centre of the body to its corners.
    cx, cy = 0.5, 0.59
    heads = ((0.22, 0.38, 1, 1), (0.78, 0.80, -1, -1))
    for tipx, tipy, sx, sy in heads:
        if in_arrow_head(x, y, tipx, tipy, sx, sy, 0.20):
            return True
        if near_segment(x, y, cx, cy, tipx + sx * 0.06, tipy + sy * 0.06, width):
            return True
    return False


def shade(x, y, size):
    border = max(1.0 / size, 0.05)
    arrow_width = max(0.7 / size, 0.045)
    if inside_window(x, y):
        if in_body(x, y, border):
            return ARROW if arrows(x, y, arrow_width) else BODY
        return FRAME
    if inside_window(x - 0.04, y - 0.04):
        return SHADOW
    return (0, 0, 0, 0)


def render(size):
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (px + (sx + 0.5) / SAMPLES) / size
                    y = (py + (sy + 0.5) / SAMPLES) / size
                    r, g, b, a = shade(x, y, size)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            n = SAMPLES * SAMPLES
            alpha = acc[3] / n
            if alpha == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append(tuple(round(c / acc[3]) for c in acc[:3]) + (round(alpha),))
        rows.append(row)
    return rows


def dib(size, pixels):
    """A 32-bit BGRA DIB as ICO entries hold it: bottom-up, AND mask after."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    color = bytearray()
    for row in reversed(pixels):
        for r, g, b, a in row:
            color += bytes((b, g, r, a))
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(pixels):
        bits = bytearray(mask_stride)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + bytes(color) + bytes(mask)


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).with_name("pelnora.ico")
    images = [dib(s, render(s)) for s in SIZES]
    data = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in zip(SIZES, images):
        data += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    for image in images:
        data += image
    out.write_bytes(data)
    print(f"wrote {out} ({len(data)} bytes, sizes {', '.join(map(str, SIZES))})")


if __name__ == "__main__":
    main()
