#!/usr/bin/env python3
"""Draws icon 128, the application icon, as 16-colour PNG files.

A sheet of listed files with a green tick for English, the same sheet with a red seal
holding a white tick for Japanese. The palette is the classic 16-colour one; magenta is
the transparent colour. Two sets are written under the root (default: the source tree):

  src/resources/icons/icon128_<en|ja>_<32|16>.png   the dialogs' icons, built into talven
  src/resources/icons/icon128_<en|ja>.ico           the same two sizes as one Windows icon,
                                                    icon 128 of talven.exe's resources
  data/icons/hicolor/<N>x<N>/apps/talven.png        the desktop icon (English), N = 16, 32,
                                                    48, 256, installed in the hicolor theme

Usage: scripts/gen-icons.py [root]
"""
import math
import os
import struct
import sys
import zlib

PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, MAROON, GREEN, NAVY, SILVER, GRAY, RED, LIME, BLUE, CLEAR, WHITE = 0, 1, 2, 4, 7, 8, 9, 10, 12, 13, 15


class Canvas:
    def __init__(self, size):
        self.size = size
        self.px = [[CLEAR] * size for _ in range(size)]

    def set(self, x, y, colour):
        if 0 <= x < self.size and 0 <= y < self.size:
            self.px[y][x] = colour

    def dot(self, x, y, t, colour):
        """A t x t square centred on (x, y); one pixel where t is 1."""
        self.rect(x - t // 2, y - t // 2, x - t // 2 + t - 1, y - t // 2 + t - 1, colour)

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, colour)

    def line(self, points, width, colour):
        """A thick polyline: every pixel whose centre lies within width/2 of a segment."""
        r = width / 2.0
        for y in range(self.size):
            for x in range(self.size):
                cx, cy = x + 0.5, y + 0.5
                for (ax, ay), (bx, by) in zip(points, points[1:]):
                    dx, dy = bx - ax, by - ay
                    t = max(0.0, min(1.0, ((cx - ax) * dx + (cy - ay) * dy) / (dx * dx + dy * dy)))
                    if math.hypot(cx - (ax + t * dx), cy - (ay + t * dy)) <= r:
                        self.set(x, y, colour)
                        break

    def disc(self, mx, my, radius, colour):
        for y in range(self.size):
            for x in range(self.size):
                if math.hypot(x + 0.5 - mx, y + 0.5 - my) <= radius:
                    self.set(x, y, colour)


def sheet(c, s):
    """A white sheet with a folded corner and lines of text, scaled to s (1 = 32 px)."""
    left, top, right, bottom = round(5 * s), round(2 * s), round(22 * s), round(28 * s)
    fold = max(2, round(5 * s))
    # Strokes are one pixel up to 48 px and grow with larger sizes.
    t = max(1, round(s / 2))
    c.rect(left, top, right, bottom, WHITE)
    for x in range(left, right + 1):
        c.dot(x, top, t, BLACK)
        c.dot(x, bottom, t, BLACK)
    for y in range(top, bottom + 1):
        c.dot(left, y, t, BLACK)
        c.dot(right, y, t, BLACK)
    # The folded corner: cut away, then the fold in silver with a gray edge.
    for i in range(fold + t // 2 + 1):
        for j in range(fold - i + t // 2 + 1 if t > 1 else fold - i):
            c.set(right + t // 2 - j, top - t // 2 + i, CLEAR)
    for i in range(fold + 1):
        c.dot(right - fold + i, top + i, t, BLACK)
    for i in range(1, fold):
        for j in range(i - t // 2 - (1 if t > 1 else 0)):
            c.set(right - fold + 1 + j, top + i, SILVER)
    c.dot(right - fold, top, t, BLACK)
    for y in range(top, top + fold + 1):
        c.dot(right - fold, y, t, BLACK)
    for x in range(right - fold, right + 1):
        c.dot(x, top + fold, t, BLACK)
    # Lines of listed files.
    step = max(2, round(4 * s))
    y = top + fold + step - 1
    while y < bottom - step:
        c.rect(left + max(2, round(3 * s)), y, right - max(2, round(4 * s)), y + t - 1, NAVY)
        y += step


def draw(size, language):
    c = Canvas(size)
    s = size / 32.0
    sheet(c, s)
    tick = [(15 * s, 21 * s), (19.5 * s, 26 * s), (29.5 * s, 13 * s)]
    if language == "en":
        c.line(tick, 4.2 * s + 0.6, BLACK)
        c.line(tick, 3.0 * s, GREEN if size < 32 else LIME)
    else:
        mx, my, radius = 23.5 * s, 22.5 * s, 8.5 * s
        c.disc(mx, my, radius + 0.8, MAROON)
        c.disc(mx, my, radius, RED)
        small = [(18.5 * s, 22.5 * s), (22 * s, 26 * s), (28 * s, 18.5 * s)]
        c.line(small, max(1.2, 2.4 * s), WHITE)
    return c


def png(canvas):
    """A 4-bit indexed PNG with the 16-colour palette; magenta is transparent."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    n = canvas.size
    raw = bytearray()
    for row in canvas.px:
        raw.append(0)  # no filter
        for x in range(0, n, 2):
            raw.append((row[x] << 4) | row[x + 1])
    alpha = bytes(0 if i == CLEAR else 255 for i in range(16))
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", n, n, 4, 3, 0, 0, 0))
            + chunk(b"PLTE", b"".join(bytes(rgb) for rgb in PALETTE))
            + chunk(b"tRNS", alpha)
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
            + chunk(b"IEND", b""))


def bmp_image(canvas):
    """One image of an .ico: a 4-bit bitmap with the 16-colour palette, then the AND mask
    (1 where the pixel is transparent); rows bottom-up, each padded to 4 bytes."""
    n = canvas.size
    header = struct.pack("<IiiHHIIiiII", 40, n, 2 * n, 1, 4, 0, 0, 0, 0, 16, 0)
    palette = b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
    xor_row = (n * 4 + 31) // 32 * 4
    and_row = (n + 31) // 32 * 4
    xor, mask = bytearray(), bytearray()
    for row in reversed(canvas.px):
        line = bytearray(xor_row)
        bits = bytearray(and_row)
        for x, colour in enumerate(row):
            index = BLACK if colour == CLEAR else colour
            line[x // 2] |= index << (4 if x % 2 == 0 else 0)
            if colour == CLEAR:
                bits[x // 8] |= 0x80 >> (x % 8)
        xor += line
        mask += bits
    return header + palette + bytes(xor) + bytes(mask)


def ico(canvases):
    """A Windows icon file holding the canvases, 16 colours each."""
    images = [bmp_image(c) for c in canvases]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for c, image in zip(canvases, images):
        out += struct.pack("<BBBBHHII", c.size % 256, c.size % 256, 16, 0, 1, 4, len(image), offset)
        offset += len(image)
    return out + b"".join(images)


def write_bytes(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    print(path)


def write(path, canvas):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png(canvas))
    print(path)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..")
    for language in ("en", "ja"):
        for size in (32, 16):
            write(os.path.join(root, "src", "resources", "icons",
                               "icon128_%s_%d.png" % (language, size)), draw(size, language))
        write_bytes(os.path.join(root, "src", "resources", "icons", "icon128_%s.ico" % language),
                    ico([draw(32, language), draw(16, language)]))
    for size in (16, 32, 48, 256):
        write(os.path.join(root, "data", "icons", "hicolor", "%dx%d" % (size, size), "apps",
                           "talven.png"), draw(size, "en"))


if __name__ == "__main__":
    main()
