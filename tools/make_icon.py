#!/usr/bin/env python3
"""Draws the window icon: a lined trapezoidal channel, cut into the ground and
carrying water, on a rounded tile. Flat colours, edges smoothed by 8 x 8
supersampling. Writes a 256 x 256 RGBA PNG with nothing but the standard
library, so the icon can be remade anywhere:

    tools/make_icon.py desktop/assets/icon.png
"""
import struct
import sys
import zlib

SIZE = 256
SUB = 8  # samples per pixel along each axis

TILE = (0x1B, 0x33, 0x47)     # night-blue tile, the sky above the channel
GROUND = (0xC8, 0xA8, 0x72)   # earth on both banks
LINING = (0xE6, 0xE9, 0xEC)   # concrete lining of the channel
WATER = (0x2E, 0x9C, 0xDB)
SURFACE = (0xA8, 0xDD, 0xF7)  # the free surface, a lighter band on the water

TILE_RADIUS = 44.0
GROUND_TOP = 104.0
# The channel: top edge at ground level, bed below it.
TOP_LEFT, TOP_RIGHT = 34.0, 222.0
BED_Y, BED_LEFT, BED_RIGHT = 204.0, 92.0, 164.0
LINING_WIDTH = 9.0
WATER_Y = 140.0
SURFACE_WIDTH = 7.0


def inside_tile(x, y):
    r = TILE_RADIUS
    cx = min(max(x, r), SIZE - r)
    cy = min(max(y, r), SIZE - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def inside_trapezoid(x, y, inset):
    """Inside the channel section shrunk by `inset` along its sides and bed."""
    if y > BED_Y - inset:
        return False
    # Each side wall is a line from the top corner to the bed corner; the inset
    # moves it inwards along its normal.
    for (x0, y0, x1, y1, sign) in ((TOP_LEFT, GROUND_TOP, BED_LEFT, BED_Y, 1.0),
                                   (TOP_RIGHT, GROUND_TOP, BED_RIGHT, BED_Y, -1.0)):
        dx, dy = x1 - x0, y1 - y0
        length = (dx * dx + dy * dy) ** 0.5
        # Signed distance of (x, y) from the wall, positive towards the channel.
        distance = sign * ((x - x0) * dy - (y - y0) * dx) / length
        if distance < inset:
            return False
    return True


def colour_at(x, y):
    if not inside_tile(x, y):
        return None
    if y < GROUND_TOP:
        return TILE
    if not inside_trapezoid(x, y, 0.0):
        return GROUND
    if not inside_trapezoid(x, y, LINING_WIDTH):
        return LINING
    if y < WATER_Y:
        return TILE
    if y < WATER_Y + SURFACE_WIDTH:
        return SURFACE
    return WATER


def render():
    rows = []
    for py in range(SIZE):
        row = bytearray([0])  # PNG filter type: none
        for px in range(SIZE):
            r = g = b = a = 0
            for sy in range(SUB):
                for sx in range(SUB):
                    c = colour_at(px + (sx + 0.5) / SUB, py + (sy + 0.5) / SUB)
                    if c is not None:
                        r += c[0]
                        g += c[1]
                        b += c[2]
                        a += 1
            if a == 0:
                row += bytes(4)
            else:
                # Straight alpha: colour is the mean over covered samples.
                row += bytes((round(r / a), round(g / a), round(b / a),
                              round(255 * a / (SUB * SUB))))
        rows.append(bytes(row))
    return b"".join(rows)


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def png(pixels):
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_icon.py <output.png>")
    with open(sys.argv[1], "wb") as out:
        out.write(png(render()))


if __name__ == "__main__":
    main()
