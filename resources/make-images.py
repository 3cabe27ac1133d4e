#!/usr/bin/env python3
"""Draws the run button's padlock pictures and the program icon (32 x 32, 16 colours).

  SHUT.bmp  a closed yellow padlock (encrypt tab)
  OPEN.bmp  an open padlock with a red flash (decrypt tab)
  KagiRoku.ico  the closed padlock as the application icon

The lower-left pixel is the background colour, which the button draws
transparent. Run from anywhere: python3 resources/make-images.py
"""
import math
import os
import struct

SIZE = 32
# The standard 16-colour palette, as (r, g, b).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
    (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
    (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, MAROON, OLIVE, SILVER, GRAY, RED, YELLOW, FUCHSIA, WHITE = 0, 1, 3, 7, 8, 9, 11, 13, 15
BACKGROUND = FUCHSIA


def blank():
    return [[BACKGROUND] * SIZE for _ in range(SIZE)]


def shackle(img, cx, cy, left_leg_end, right_leg_end):
    """A U-shaped bar upside down: a half ring around (cx, cy) and two legs."""
    outer, inner = 7.5, 4.0
    for y in range(SIZE):
        for x in range(SIZE):
            px, py = x + 0.5, y + 0.5
            d = math.hypot(px - cx, py - cy)
            ring = py <= cy and inner <= d <= outer
            left = cx - outer <= px <= cx - inner and cy < py <= left_leg_end
            right = cx + inner <= px <= cx + outer and cy < py <= right_leg_end
            if ring or left or right:
                # Lit from the upper left: the outer edge dark, the middle light.
                edge = d > outer - 1.0 if ring else (px < cx - outer + 1 or px > cx + outer - 1)
                img[y][x] = GRAY if edge else SILVER


def body(img, top):
    x0, x1, y0, y1 = 5, 26, top, 29
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            if x in (x0, x1) or y in (y0, y1):
                img[y][x] = BLACK
            elif x == x0 + 1 or y == y0 + 1:
                img[y][x] = WHITE
            elif x >= x1 - 2 or y >= y1 - 2:
                img[y][x] = OLIVE
            else:
                img[y][x] = YELLOW
    # The keyhole: a round head and a slot.
    cx, cy = 15.5, top + 6.5
    for y in range(SIZE):
        for x in range(SIZE):
            if math.hypot(x + 0.5 - cx, y + 0.5 - cy) <= 2.7 or (15 <= x <= 16 and cy <= y <= cy + 6):
                img[y][x] = BLACK


def inside(poly, px, py):
    hit = False
    for (ax, ay), (bx, by) in zip(poly, poly[1:] + poly[:1]):
        if (ay > py) != (by > py) and px < ax + (py - ay) * (bx - ax) / (by - ay):
            hit = not hit
    return hit


def flash(img):
    """A red lightning flash beside the opened shackle, outlined in maroon."""
    bolt = [(8.0, 0.0), (1.0, 9.0), (5.0, 9.0), (0.0, 18.0), (11.5, 6.5), (7.5, 6.5), (12.0, 0.0)]
    fill = [[inside(bolt, x + 0.5, y + 0.5) for x in range(SIZE)] for y in range(SIZE)]
    for y in range(SIZE):
        for x in range(SIZE):
            if not fill[y][x]:
                continue
            border = any(not (0 <= x + dx < SIZE and 0 <= y + dy < SIZE and fill[y + dy][x + dx])
                         for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
            img[y][x] = MAROON if border else RED


def closed_padlock():
    img = blank()
    shackle(img, 15.5, 11.0, 16, 16)
    body(img, 14)
    return img


def open_padlock():
    img = blank()
    shackle(img, 17.5, 6.0, 9, 16)
    body(img, 14)
    flash(img)
    return img


def rows_4bpp(img):
    """Bottom-up rows, two pixels a byte, each row padded to 4 bytes."""
    data = b""
    for row in reversed(img):
        packed = bytes((row[i] << 4) | row[i + 1] for i in range(0, SIZE, 2))
        data += packed + b"\0" * ((4 - len(packed) % 4) % 4)
    return data


def palette_bytes():
    return b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE)


def info_header(height):
    return struct.pack("<IiiHHIIiiII", 40, SIZE, height, 1, 4, 0, 0, 0, 0, 16, 0)


def write_bmp(path, img):
    pixels = rows_4bpp(img)
    offset = 14 + 40 + 64
    with open(path, "wb") as f:
        f.write(struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset))
        f.write(info_header(SIZE) + palette_bytes() + pixels)


def write_ico(path, img):
    # The AND mask: 1 where the background shows through, rows of 32 bits.
    mask = b""
    for row in reversed(img):
        bits = 0
        for x, c in enumerate(row):
            if c == BACKGROUND:
                bits |= 1 << (31 - x)
        mask += struct.pack(">I", bits)
    shown = [[BLACK if c == BACKGROUND else c for c in row] for row in img]
    image = info_header(SIZE * 2) + palette_bytes() + rows_4bpp(shown) + mask
    with open(path, "wb") as f:
        f.write(struct.pack("<HHH", 0, 1, 1))
        f.write(struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(image), 6 + 16))
        f.write(image)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    write_bmp(os.path.join(here, "SHUT.bmp"), closed_padlock())
    write_bmp(os.path.join(here, "OPEN.bmp"), open_padlock())
    write_ico(os.path.join(here, "KagiRoku.ico"), closed_padlock())


if __name__ == "__main__":
    main()
