#!/usr/bin/env python3
"""Writes Diamond.tif, the 7x7 marker of the countdown bar: an uncompressed
RGBA TIFF (unassociated alpha) so that Qt's TIFF plugin reads it as it is.
Run it again only to change the picture: python3 make_diamond.py Diamond.tif"""
import struct
import sys

SIZE = 7
CENTRE = SIZE // 2
COLOUR = (0xE0, 0x40, 0x10)  # a warm orange-red, visible on light and dark pages


def pixel(x, y):
    # Distance in the diamond's own metric; edge pixels are half transparent
    # so the small shape does not look jagged.
    d = abs(x - CENTRE) + abs(y - CENTRE)
    if d < CENTRE:
        alpha = 255
    elif d == CENTRE:
        alpha = 128
    else:
        alpha = 0
    return bytes(COLOUR + (alpha,)) if alpha else bytes(4)


def tiff():
    data = b"".join(pixel(x, y) for y in range(SIZE) for x in range(SIZE))
    data_offset = 8
    bits_offset = data_offset + len(data)
    ifd_offset = bits_offset + 8
    entries = [
        (256, 3, 1, SIZE),             # ImageWidth
        (257, 3, 1, SIZE),             # ImageLength
        (258, 3, 4, bits_offset),      # BitsPerSample 8,8,8,8
        (259, 3, 1, 1),                # no compression
        (262, 3, 1, 2),                # RGB
        (273, 4, 1, data_offset),      # StripOffsets
        (277, 3, 1, 4),                # SamplesPerPixel
        (278, 3, 1, SIZE),             # RowsPerStrip
        (279, 4, 1, len(data)),        # StripByteCounts
        (284, 3, 1, 1),                # chunky planes
        (338, 3, 1, 2),                # ExtraSamples: unassociated alpha
    ]
    out = b"II*\0" + struct.pack("<I", ifd_offset) + data + struct.pack("<4H", 8, 8, 8, 8)
    out += struct.pack("<H", len(entries))
    for tag, kind, count, value in entries:
        packed = struct.pack("<H", value) + b"\0\0" if kind == 3 and count == 1 else struct.pack("<I", value)
        out += struct.pack("<HHI", tag, kind, count) + packed
    return out + struct.pack("<I", 0)


if __name__ == "__main__":
    with open(sys.argv[1] if len(sys.argv) > 1 else "Diamond.tif", "wb") as f:
        f.write(tiff())
