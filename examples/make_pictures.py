#!/usr/bin/env python3
"""Draws the sample book's pictures as PNG files (no libraries beyond zlib)."""
import math
import os
import struct
import zlib

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "book", "pictures")


def write_png(path, width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def mix(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(3))


def cover(x, y):
    # Evening sky over hills, with a moon.
    w, h = 320, 180
    sky = mix((32, 46, 110), (238, 160, 96), y / h)
    if math.hypot(x - 240, y - 50) < 22:
        return (250, 244, 214)
    hill1 = 120 + 18 * math.sin(x / 37.0)
    hill2 = 140 + 12 * math.sin(x / 23.0 + 1.7)
    if y > hill2:
        return mix((40, 90, 50), (20, 50, 30), (y - hill2) / (h - hill2 + 1))
    if y > hill1:
        return (70, 120, 70)
    return sky


def lantern(x, y):
    # Chapter 1: a warm lantern glow.
    d = math.hypot(x - 32, y - 30)
    glow = max(0.0, 1 - d / 30)
    base = mix((30, 24, 40), (255, 200, 90), glow)
    if 26 <= x <= 38 and 20 <= y <= 40:
        return (255, 230, 150)
    if 24 <= x <= 40 and (y == 18 or y == 42):
        return (90, 60, 30)
    return base


def waves(x, y):
    # Chapter 2: the sea.
    t = 0.5 + 0.5 * math.sin(x / 6.0 + y / 3.0)
    if y < 22:
        return mix((150, 200, 240), (200, 230, 250), y / 22)
    return mix((20, 70, 140), (60, 140, 200), t)


def map_picture(x, y):
    # The frame page: a small map with a dotted path.
    paper = (236, 222, 186)
    if (x // 8 + y // 8) % 2 == 0 and abs(y - (40 + 20 * math.sin(x / 15.0))) < 2:
        return (150, 40, 30)
    if math.hypot(x - 100, y - 30) < 6:
        return (40, 120, 60)
    return paper


if __name__ == "__main__":
    os.makedirs(HERE, exist_ok=True)
    write_png(os.path.join(HERE, "cover.png"), 320, 180, cover)
    write_png(os.path.join(HERE, "lantern.png"), 64, 60, lantern)
    write_png(os.path.join(HERE, "waves.png"), 64, 60, waves)
    write_png(os.path.join(HERE, "map.png"), 120, 80, map_picture)
