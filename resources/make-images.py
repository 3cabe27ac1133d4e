#!/usr/bin/env python3
"""Draws the run button's padlock pictures and the program icon.

  SHUT.bmp  a closed yellow padlock (encrypt tab)
  OPEN.bmp  an open padlock with a red flash (decrypt tab)
  SHUT32.bmp, SHUT40.bmp, SHUT48.bmp, SHUT64.bmp, OPEN32.bmp, ...  the same
            at the sizes of 96, 120, 144 and 192 dpi: 32-bit with
            premultiplied alpha, the larger ones' edges smoothed as the icon's
  KagiRoku.ico  the closed padlock as the application icon: 32 x 32 in 16
                colours, and 16, 20, 24, 32, 40, 48 and 64 pixels square in
                true colour with smoothed, partly transparent edges (the
                small and large icon at 96, 120, 144 and 192 dpi)

The lower-left pixel is the background colour, which the button draws
transparent. Run from anywhere: python3 resources/make-images.py
With --check, the files are drawn anew and compared with the ones in the
folder (exit status 1 when they differ), and the icon's entries are checked.
"""
import math
import os
import struct
import sys
import tempfile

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


def and_mask(alpha_rows, size):
    """1 where the background shows through; rows of whole 32-bit words."""
    mask = b""
    for row in reversed(alpha_rows):
        bits = 0
        for x, a in enumerate(row):
            if a == 0:
                bits |= 1 << (31 - x % 32) << (32 * ((size - 1 - x) // 32))
        mask += bits.to_bytes((size + 31) // 32 * 4, "big")
    return mask


def palette_entry(img):
    shown = [[BLACK if c == BACKGROUND else c for c in row] for row in img]
    alpha = [[0 if c == BACKGROUND else 255 for c in row] for row in img]
    return SIZE, 4, info_header(SIZE * 2) + palette_bytes() + rows_4bpp(shown) + and_mask(alpha, SIZE)


def rgba(img, scale):
    """The picture as premultiplied RGBA at `scale` times its size (nearest)."""
    out = []
    for y in range(SIZE * scale):
        row = []
        for x in range(SIZE * scale):
            c = img[y // scale][x // scale]
            row.append((0, 0, 0, 0) if c == BACKGROUND else PALETTE[c] + (255,))
        out.append(row)
    return out


def shrink(pixels, factor):
    """Averages factor x factor squares: smooth edges, partly transparent."""
    size = len(pixels) // factor
    out = []
    for y in range(size):
        row = []
        for x in range(size):
            square = [pixels[y * factor + j][x * factor + i] for j in range(factor) for i in range(factor)]
            a = sum(p[3] for p in square)
            if a == 0:
                row.append((0, 0, 0, 0))
                continue
            # Colours weighted by their cover, so that the background adds no dark fringe.
            r, g, b = (round(sum(p[k] * p[3] for p in square) / a) for k in range(3))
            row.append((r, g, b, round(a / len(square))))
        out.append(row)
    return out


def true_colour_entry(pixels):
    size = len(pixels)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    data = b"".join(bytes((b, g, r, a)) for row in reversed(pixels) for r, g, b, a in row)
    alpha = [[p[3] for p in row] for row in pixels]
    return size, 32, header + data + and_mask(alpha, size)


# The larger pictures: (size, upscale, shrink) as the icon's entries are made.
GLYPH_SIZES = [(32, 1, 1), (40, 5, 4), (48, 3, 2), (64, 2, 1)]


def write_bmp32(path, pixels):
    """A bottom-up 32-bit BMP with premultiplied alpha, as AlphaBlend takes it."""
    size = len(pixels)
    data = b"".join(bytes((b * a // 255, g * a // 255, r * a // 255, a)) for row in reversed(pixels)
                    for r, g, b, a in row)
    header = struct.pack("<IiiHHIIiiII", 40, size, size, 1, 32, 0, len(data), 0, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", 14 + len(header) + len(data), 0, 0, 14 + len(header)) + header + data)


def glyph(img, scale, factor):
    pixels = rgba(img, scale)
    return shrink(pixels, factor) if factor > 1 else pixels


def write_ico(path, img):
    entries = [palette_entry(img),
               true_colour_entry(shrink(rgba(img, 1), 2)),   # 16 x 16
               true_colour_entry(shrink(rgba(img, 5), 8)),   # 20 x 20
               true_colour_entry(shrink(rgba(img, 3), 4)),   # 24 x 24
               true_colour_entry(rgba(img, 1)),              # 32 x 32
               true_colour_entry(shrink(rgba(img, 5), 4)),   # 40 x 40
               true_colour_entry(shrink(rgba(img, 3), 2)),   # 48 x 48
               true_colour_entry(rgba(img, 2))]              # 64 x 64
    offset = 6 + 16 * len(entries)
    directory, images = b"", b""
    for size, bits, image in entries:
        colours = 16 if bits == 4 else 0
        directory += struct.pack("<BBBBHHII", size, size, colours, 0, 1, bits, len(image), offset + len(images))
        images += image
    with open(path, "wb") as f:
        f.write(struct.pack("<HHH", 0, 1, len(entries)) + directory + images)


def icon_entries(path):
    """(width, height, bits per pixel) of each image in an icon file."""
    data = open(path, "rb").read()
    _, kind, count = struct.unpack_from("<HHH", data)
    assert kind == 1, "not an icon"
    entries = []
    for i in range(count):
        w, h, _, _, _, _, size, at = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        _, dw, dh, _, bits = struct.unpack_from("<IiiHH", data, at)
        assert dw == (w or 256) and dh == 2 * dw and at + size <= len(data), "entry %d is malformed" % i
        entries.append((dw, dh // 2, bits))
    return entries


def glyph_names():
    return ["%s%d.bmp" % (name, size) for name in ("SHUT", "OPEN") for size, _, _ in GLYPH_SIZES]


def draw(folder):
    write_bmp(os.path.join(folder, "SHUT.bmp"), closed_padlock())
    write_bmp(os.path.join(folder, "OPEN.bmp"), open_padlock())
    for name, img in (("SHUT", closed_padlock()), ("OPEN", open_padlock())):
        for size, scale, factor in GLYPH_SIZES:
            write_bmp32(os.path.join(folder, "%s%d.bmp" % (name, size)), glyph(img, scale, factor))
    write_ico(os.path.join(folder, "KagiRoku.ico"), closed_padlock())


def check(here):
    with tempfile.TemporaryDirectory() as fresh:
        draw(fresh)
        for name in ["SHUT.bmp", "OPEN.bmp", "KagiRoku.ico"] + glyph_names():
            if open(os.path.join(fresh, name), "rb").read() != open(os.path.join(here, name), "rb").read():
                print("make-images: %s differs from what this script draws; run it and commit" % name)
                return 1
    entries = icon_entries(os.path.join(here, "KagiRoku.ico"))
    wanted = [(32, 32, 4)] + [(size, size, 32) for size in (16, 20, 24, 32, 40, 48, 64)]
    if entries != wanted:
        print("make-images: the icon holds %s, not %s" % (entries, wanted))
        return 1
    print("make-images: pictures as drawn; icon %s" % entries)
    return 0


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    if sys.argv[1:] == ["--check"]:
        sys.exit(check(here))
    draw(here)


if __name__ == "__main__":
    main()
