#!/usr/bin/env python3
"""Draws menu.bmp, logo.bmp and vorpex.ico beside this file: a white padlock on a blue tile.

The images are committed, so this only needs running after a change to the drawing.
"""

import math
import struct
import zlib
from pathlib import Path

BLUE = (0x1F, 0x6F, 0xE0)
WHITE = (0xFF, 0xFF, 0xFF)
SAMPLES = 4  # per pixel and axis


def in_box(x, y, left, top, right, bottom, radius=0.0):
    nearest_x = min(max(x, left + radius), right - radius)
    nearest_y = min(max(y, top + radius), bottom - radius)
    return math.hypot(x - nearest_x, y - nearest_y) <= radius


def colour_at(x, y, rounded):
    """The mark on a 16 by 16 grid. Straight edges lie on grid lines, to stay crisp in a menu."""
    if rounded and not in_box(x, y, 0, 0, 16, 16, 3):
        return None
    shackle = y < 8 and 2 <= math.hypot(x - 8, min(y - 6, 0)) <= 4
    body = in_box(x, y, 3, 7, 13, 14, 1)
    keyhole = in_box(x, y, 7, 9, 9, 12, 0.5)
    return WHITE if (shackle or body) and not keyhole else BLUE


def draw(width, height, rounded):
    """Rows of (red, green, blue, alpha), top row first."""
    scale = 16 / width
    steps = [(i + 0.5) / SAMPLES for i in range(SAMPLES)]

    def pixel(x, y):
        samples = [colour_at((x + i) * scale, (y + j) * scale, rounded) for i in steps for j in steps]
        hits = [sample for sample in samples if sample]
        if not hits:
            return (0, 0, 0, 0)
        colour = [round(sum(channel) / len(hits)) for channel in zip(*hits)]
        return (*colour, round(255 * len(hits) / len(samples)))

    return [[pixel(x, y) for x in range(width)] for y in range(height)]


def dib(rows, stated_height):
    bits = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for r, g, b, a in row)
    header = struct.pack("<IiiHHIIiiII", 40, len(rows[0]), stated_height, 1, 32, 0, len(bits), 0, 0, 0, 0)
    return header + bits


def bmp(width, height):
    # Square and opaque: LoadImageW does not dependably keep a bitmap's alpha.
    image = dib(draw(width, height, rounded=False), height)
    return struct.pack("<2sIHHI", b"BM", 14 + len(image), 0, 0, 54) + image


def png(rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", len(rows[0]), len(rows), 8, 6, 0, 0, 0)
    lines = b"".join(b"\0" + b"".join(map(bytes, row)) for row in rows)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(lines, 9)) + chunk(b"IEND", b"")


def icon_image(size):
    rows = draw(size, size, rounded=True)
    if size == 256:
        return png(rows)  # uncompressed, it would add a quarter of a megabyte to the library
    mask = bytes((size + 31) // 32 * 4 * size)
    return dib(rows, 2 * size) + mask


def ico(sizes):
    directory = struct.pack("<HHH", 0, 1, len(sizes))
    images = b""
    for size in sizes:
        image = icon_image(size)
        offset = 6 + 16 * len(sizes) + len(images)
        directory += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
        images += image
    return directory + images


folder = Path(__file__).parent
(folder / "menu.bmp").write_bytes(bmp(16, 16))
(folder / "logo.bmp").write_bytes(bmp(32, 33))
(folder / "vorpex.ico").write_bytes(ico([256, 64, 48, 32, 24, 16]))
