#!/usr/bin/env python3
"""Writes CheckMark.png and CheckMark@2x.png, the tick of the settings page's
check box: white on transparent, smoothed by sampling each pixel 8 x 8 times,
12 units square (24 pixels for a screen at 200 %). Run it again only to change
the picture: python3 make_check_mark.py"""
import math
import struct
import sys
import zlib

UNITS = 12
SAMPLES = 8
# The tick's two strokes in a unit square, and their width.
POINTS = [(0.18, 0.52), (0.42, 0.76), (0.84, 0.26)]
WIDTH = 0.16


def distance_to_segment(px, py, a, b):
    (ax, ay), (bx, by) = a, b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def coverage(x, y, size):
    inside = 0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            px = (x + (sx + 0.5) / SAMPLES) / size
            py = (y + (sy + 0.5) / SAMPLES) / size
            d = min(distance_to_segment(px, py, POINTS[i], POINTS[i + 1]) for i in range(2))
            inside += d <= WIDTH / 2
    return inside / (SAMPLES * SAMPLES)


def png(size):
    rows = b""
    for y in range(size):
        rows += b"\x00" + b"".join(
            bytes((255, 255, 255, round(255 * coverage(x, y, size)))) for x in range(size))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(
            ">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9))
            + chunk(b"IEND", b""))


if __name__ == "__main__":
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    for name, scale in (("CheckMark.png", 1), ("CheckMark@2x.png", 2)):
        with open(f"{folder}/{name}", "wb") as out:
            out.write(png(UNITS * scale))
