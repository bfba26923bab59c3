#!/usr/bin/env python3
"""Draws the program's small pictures and turns PNGs into RGBA arrays.

    pictures.py draw <data folder>
        (re)draws the language flags (skins/common/flags) and the built-in
        pictures (builtin/) as PNG files; the results are committed.
    pictures.py inc <output.inc> <name>=<file.png>:<width>x<height> ...
        decodes each PNG and writes a C++ include file with its pixels as
        row-major RGBA bytes; a wrong size or an unreadable file fails.

Standard library only (zlib and struct write and read the PNG files).
"""

import math
import os
import struct
import sys
import zlib

# --- PNG files -------------------------------------------------------------


def write_png(path, width, height, pixels):
    """Writes 8-bit RGBA pixels (bytes of width * height * 4) as a PNG."""
    assert len(pixels) == width * height * 4
    rows = bytearray()
    stride = width * 4
    for y in range(height):
        rows.append(0)
        rows += pixels[y * stride:(y + 1) * stride]

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(rows), 9)) +
            chunk(b"IEND", b""))
    with open(path, "wb") as out:
        out.write(data)


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read_png(path):
    """Reads a non-interlaced 8-bit RGB or RGBA PNG: (width, height, RGBA)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG file")
    pos = 8
    header = None
    idat = bytearray()
    while pos + 8 <= len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        if len(body) != length:
            raise ValueError(f"{path}: truncated chunk")
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
        pos += 12 + length
    if header is None:
        raise ValueError(f"{path}: no header")
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        raise ValueError(f"{path}: only 8-bit RGB/RGBA, non-interlaced")
    channels = 4 if colour == 6 else 3
    raw = zlib.decompress(bytes(idat))
    stride = width * channels
    if len(raw) != height * (stride + 1):
        raise ValueError(f"{path}: pixel data of the wrong size")
    out = bytearray()
    previous = bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            upleft = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                line[i] = (line[i] + _paeth(left, up, upleft)) & 0xFF
            elif kind != 0:
                raise ValueError(f"{path}: bad row filter {kind}")
        previous = line
        if channels == 4:
            out += line
        else:
            for x in range(width):
                out += line[x * 3:x * 3 + 3] + b"\xff"
    return width, height, bytes(out)


# --- Drawing ---------------------------------------------------------------


class Canvas:
    def __init__(self, width, height, colour=(0, 0, 0, 0)):
        self.width = width
        self.height = height
        self.px = bytearray(bytes(colour) * (width * height))

    def get(self, x, y):
        i = (y * self.width + x) * 4
        return tuple(self.px[i:i + 4])

    def blend(self, x, y, colour, cover=1.0):
        """Paints colour (r, g, b[, a]) over the pixel with coverage cover."""
        if not (0 <= x < self.width and 0 <= y < self.height) or cover <= 0:
            return
        r, g, b = colour[:3]
        a = (colour[3] if len(colour) > 3 else 255) / 255.0 * min(cover, 1.0)
        i = (y * self.width + x) * 4
        dr, dg, db, da = self.px[i:i + 4]
        da /= 255.0
        oa = a + da * (1 - a)
        if oa <= 0:
            return

        def mix(s, d):
            return round((s * a + d * da * (1 - a)) / oa)

        self.px[i:i + 4] = bytes(
            (mix(r, dr), mix(g, dg), mix(b, db), round(oa * 255)))

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(max(0, y0), min(self.height, y1)):
            for x in range(max(0, x0), min(self.width, x1)):
                self.blend(x, y, colour)

    def vgradient(self, top, bottom):
        for y in range(self.height):
            t = y / max(1, self.height - 1)
            c = tuple(round(a + (b - a) * t) for a, b in zip(top, bottom))
            for x in range(self.width):
                self.blend(x, y, c)

    def shape(self, inside, colour, box=None, samples=4):
        """Fills the points where inside(x, y) holds, antialiased."""
        x0, y0, x1, y1 = box or (0, 0, self.width, self.height)
        step = 1.0 / samples
        for y in range(max(0, int(y0)), min(self.height, int(y1) + 1)):
            for x in range(max(0, int(x0)), min(self.width, int(x1) + 1)):
                hits = 0
                for sy in range(samples):
                    for sx in range(samples):
                        if inside(x + (sx + 0.5) * step, y + (sy + 0.5) * step):
                            hits += 1
                if hits:
                    self.blend(x, y, colour, hits / (samples * samples))

    def circle(self, cx, cy, r, colour):
        self.shape(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r,
                   colour, (cx - r - 1, cy - r - 1, cx + r + 1, cy + r + 1))

    def rounded_rect(self, x0, y0, x1, y1, r, colour):
        def inside(x, y):
            if not (x0 <= x <= x1 and y0 <= y <= y1):
                return False
            cx = min(max(x, x0 + r), x1 - r)
            cy = min(max(y, y0 + r), y1 - r)
            return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
        self.shape(inside, colour, (x0 - 1, y0 - 1, x1 + 1, y1 + 1))

    def polygon(self, points, colour):
        def inside(x, y):
            hit = False
            n = len(points)
            for i in range(n):
                ax, ay = points[i]
                bx, by = points[(i + 1) % n]
                if (ay > y) != (by > y):
                    if x < ax + (y - ay) * (bx - ax) / (by - ay):
                        hit = not hit
            return hit
        xs = [p[0] for p in points]
        ys = [p[1] for p in points]
        self.shape(inside, colour, (min(xs) - 1, min(ys) - 1,
                                    max(xs) + 1, max(ys) + 1))

    def line(self, ax, ay, bx, by, width, colour):
        def inside(x, y):
            dx, dy = bx - ax, by - ay
            t = ((x - ax) * dx + (y - ay) * dy) / max(1e-9, dx * dx + dy * dy)
            t = min(1.0, max(0.0, t))
            return (x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2 <= (width / 2) ** 2
        self.shape(inside, colour, (min(ax, bx) - width, min(ay, by) - width,
                                    max(ax, bx) + width, max(ay, by) + width))

    def text(self, x, y, text, scale, colour):
        """Draws text in the 5 x 7 pixel font at scale pixels per dot."""
        for ch in text:
            rows = FONT.get(ch, FONT[" "])
            for ry, bits in enumerate(rows):
                for rx in range(5):
                    if bits & (0x10 >> rx):
                        self.rect(x + rx * scale, y + ry * scale,
                                  x + (rx + 1) * scale, y + (ry + 1) * scale,
                                  colour)
            x += 6 * scale

    def bytes(self):
        return bytes(self.px)


def text_width(text, scale):
    return (6 * len(text) - 1) * scale


FONT = {
    " ": [0, 0, 0, 0, 0, 0, 0],
    "?": [0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04],
    "A": [0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11],
    "E": [0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F],
    "I": [0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E],
    "P": [0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10],
    "R": [0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11],
    "V": [0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04],
    "W": [0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A],
}


# --- The flags (16 x 16) ---------------------------------------------------


def flag_en_us():
    c = Canvas(16, 16)
    red, white, blue = (178, 34, 52), (255, 255, 255), (60, 59, 110)
    # Stripes on rows 2..13; one pixel of transparency above and below.
    for i, y in enumerate(range(2, 14)):
        c.rect(0, y, 16, y + 1, red if i % 2 == 0 else white)
    c.rect(0, 2, 7, 9, blue)
    for y in (3, 5, 7):
        for x in (1, 3, 5):
            c.blend(x, y, white)
    return c


def flag_de_de():
    c = Canvas(16, 16)
    c.rect(0, 2, 16, 6, (0, 0, 0))
    c.rect(0, 6, 16, 10, (221, 0, 0))
    c.rect(0, 10, 16, 14, (255, 206, 0))
    return c


def flag_unknown():
    c = Canvas(16, 16)
    c.rect(0, 2, 16, 14, (150, 150, 150))
    c.rect(1, 3, 15, 13, (200, 200, 200))
    c.text(6, 4, "?", 1, (70, 70, 70))
    return c


# --- The built-in pictures -------------------------------------------------


def star(c, cx, cy, r, colour):
    points = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        rr = r if i % 2 == 0 else r * 0.42
        points.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    c.polygon(points, colour)


def greeting_0102():
    """A winter night sky with bursts of light."""
    c = Canvas(150, 73)
    c.rounded_rect(0, 0, 149.99, 72.99, 8, (255, 255, 255))
    c.vgradient((14, 22, 58), (52, 70, 130))
    mask = Canvas(150, 73)
    mask.rounded_rect(0, 0, 149.99, 72.99, 8, (255, 255, 255))
    for (cx, cy, r, col) in ((40, 28, 18, (255, 200, 80)),
                             (100, 22, 14, (140, 220, 255)),
                             (122, 46, 10, (255, 140, 170))):
        for k in range(12):
            a = k * math.pi / 6
            c.line(cx + r * 0.3 * math.cos(a), cy + r * 0.3 * math.sin(a),
                   cx + r * math.cos(a), cy + r * math.sin(a), 1.6, col)
            c.circle(cx + r * 1.12 * math.cos(a), cy + r * 1.12 * math.sin(a),
                     1.3, col)
    for (x, y) in ((12, 10), (70, 8), (138, 12), (20, 52), (76, 44), (140, 64)):
        c.circle(x, y, 0.8, (255, 255, 230))
    c.rect(0, 64, 150, 73, (20, 28, 60))
    return apply_mask(c, mask)


def greeting_0216():
    """Hearts on a soft rose ground."""
    c = Canvas(150, 73)
    c.vgradient((255, 228, 236), (248, 176, 198))
    mask = Canvas(150, 73)
    mask.rounded_rect(0, 0, 149.99, 72.99, 8, (255, 255, 255))

    def heart(cx, cy, s, col):
        def inside(x, y):
            u = (x - cx) / s
            v = -(y - cy) / s
            return (u * u + v * v - 1) ** 3 - u * u * v ** 3 <= 0
        c.shape(inside, col, (cx - 1.3 * s, cy - 1.3 * s,
                              cx + 1.3 * s, cy + 1.3 * s))
    heart(75, 38, 22, (214, 40, 80))
    heart(32, 28, 11, (236, 96, 130))
    heart(120, 46, 13, (236, 96, 130))
    heart(20, 58, 6, (255, 255, 255, 200))
    heart(128, 16, 6, (255, 255, 255, 200))
    return apply_mask(c, mask)


def greeting_0309():
    """Spring flowers on a meadow."""
    c = Canvas(150, 73)
    c.vgradient((190, 226, 255), (232, 246, 255))
    mask = Canvas(150, 73)
    mask.rounded_rect(0, 0, 149.99, 72.99, 8, (255, 255, 255))
    c.shape(lambda x, y: y > 56 + 4 * math.sin(x / 14), (96, 170, 70))
    for (x, top, col) in ((28, 30, (255, 210, 60)), (62, 22, (240, 110, 150)),
                          (96, 34, (170, 120, 230)), (126, 26, (255, 150, 60))):
        c.line(x, top, x + 2, 64, 2.0, (70, 140, 50))
        c.polygon([(x + 1, 52), (x + 10, 44), (x + 2, 56)], (90, 160, 60))
        for k in range(6):
            a = k * math.pi / 3
            c.circle(x + 6 * math.cos(a), top + 6 * math.sin(a), 4.2, col)
        c.circle(x, top, 3.2, (255, 240, 180))
    return apply_mask(c, mask)


def greeting_0828():
    """A summer sun over the sea."""
    c = Canvas(150, 73)
    c.vgradient((255, 196, 110), (255, 236, 190))
    mask = Canvas(150, 73)
    mask.rounded_rect(0, 0, 149.99, 72.99, 8, (255, 255, 255))
    for k in range(16):
        a = k * math.pi / 8
        c.line(75 + 24 * math.cos(a), 40 + 24 * math.sin(a),
               75 + 34 * math.cos(a), 40 + 34 * math.sin(a), 2.0,
               (255, 160, 40, 200))
    c.circle(75, 40, 19, (255, 130, 30))
    c.shape(lambda x, y: y > 50 + 2.2 * math.sin(x / 7), (40, 120, 180))
    c.shape(lambda x, y: y > 60 + 2 * math.sin(x / 5 + 1), (30, 96, 160))
    return apply_mask(c, mask)


def badge_prerelease():
    """The pre-release badge: a ribbon with "PREVIEW"."""
    c = Canvas(194, 60)
    c.rounded_rect(3, 5, 190.99, 56.99, 12, (0, 0, 0, 90))  # shadow
    c.rounded_rect(1, 2, 188.99, 53.99, 12, (255, 255, 255))
    body = Canvas(194, 60)
    body.vgradient((236, 76, 46), (178, 32, 30))
    inner = Canvas(194, 60)
    inner.rounded_rect(4, 5, 185.99, 50.99, 9, (255, 255, 255))
    body = apply_mask(body, inner)
    for i in range(len(c.px) // 4):
        x, y = i % 194, i // 194
        p = body.get(x, y)
        if p[3]:
            c.blend(x, y, p)
    label = "PREVIEW"
    scale = 4
    x = (190 - text_width(label, scale)) // 2
    c.text(x + 2, 15, label, scale, (110, 16, 12, 160))
    c.text(x, 13, label, scale, (255, 255, 255))
    return c


def apply_mask(c, mask):
    for i in range(c.width * c.height):
        a = c.px[i * 4 + 3] * mask.px[i * 4 + 3] // 255
        c.px[i * 4 + 3] = a
    return c


FLAGS = {"en-us": flag_en_us, "de-de": flag_de_de, "unknown": flag_unknown}
BUILTIN = {
    "greeting-0102": greeting_0102,
    "greeting-0216": greeting_0216,
    "greeting-0309": greeting_0309,
    "greeting-0828": greeting_0828,
    "prerelease-badge": badge_prerelease,
}


def draw(data):
    flags = os.path.join(data, "skins", "common", "flags")
    builtin = os.path.join(data, "builtin")
    os.makedirs(flags, exist_ok=True)
    os.makedirs(builtin, exist_ok=True)
    for name, fn in FLAGS.items():
        c = fn()
        write_png(os.path.join(flags, name + ".png"), c.width, c.height,
                  c.bytes())
    for name, fn in BUILTIN.items():
        c = fn()
        write_png(os.path.join(builtin, name + ".png"), c.width, c.height,
                  c.bytes())


def write_inc(output, specs):
    lines = ["// Generated from the PNG files of data/builtin; do not edit.",
             "// Each picture: row-major RGBA bytes, top row first.", ""]
    for spec in specs:
        name, rest = spec.split("=", 1)
        path, size = rest.rsplit(":", 1)
        want_w, want_h = (int(v) for v in size.split("x"))
        width, height, px = read_png(path)
        if (width, height) != (want_w, want_h):
            raise ValueError(f"{path}: {width} x {height}, "
                             f"expected {want_w} x {want_h}")
        lines.append(f"inline constexpr int {name}Width = {width};")
        lines.append(f"inline constexpr int {name}Height = {height};")
        lines.append(f"inline constexpr unsigned char {name}[{len(px)}] = {{")
        for i in range(0, len(px), 24):
            lines.append("  " + ",".join(str(b) for b in px[i:i + 24]) + ",")
        lines.append("};")
        lines.append("")
    text = "\n".join(lines)
    tmp = output + ".tmp"
    with open(tmp, "w") as out:
        out.write(text)
    os.replace(tmp, output)


def main(argv):
    try:
        if len(argv) == 3 and argv[1] == "draw":
            draw(argv[2])
        elif len(argv) >= 4 and argv[1] == "inc":
            write_inc(argv[2], argv[3:])
        else:
            sys.stderr.write(__doc__)
            return 2
    except (OSError, ValueError, zlib.error) as e:
        sys.stderr.write(f"pictures.py: {e}\n")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
