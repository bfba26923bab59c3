#!/usr/bin/env python3
"""Draws the skin folder's bitmaps, icon and frame animations.

    skins.py draw <data folder>
        (re)draws skins/default/ (the dialogs' icons and buttons, the format
        icons of profile/mediaformats.xml, monitor.png, ostrevan.ico and the
        ".anm" frame animations, the transition dialog's two sample
        pictures as JPEG through the FFmpeg tool) and the graphics library's
        art pictures in
        skins/graphics/ (handle arrows, type icons, the editor's tool bar
        icons, the text editor's icons, click pictures, the animation handle's play and stop
        pictures); the results are committed.

Flat, light pictures that sit on the default GTK theme. Standard library
only; the drawing primitives are those of pictures.py. The output is the same
on every run (fixed zip dates), so redrawing changes only what was changed
here.
"""

import io
import math
import os
import struct
import subprocess
import sys
import zipfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pictures import FONT, Canvas, text_width, write_png  # noqa: E402

# A palette close to the default GTK theme's.
BLUE = (53, 132, 228)
BLUE_DARK = (26, 95, 180)
BLUE_LIGHT = (153, 193, 241)
GREEN = (46, 194, 126)
RED = (224, 27, 36)
ORANGE = (255, 120, 0)
YELLOW = (246, 211, 45)
GREY = (119, 118, 123)
GREY_LIGHT = (222, 221, 218)
PAPER = (250, 250, 250)
DARK = (61, 56, 70)
SCREEN = (36, 31, 49)

FONT.setdefault("M", [0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11])
FONT.setdefault("H", [0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11])
FONT.setdefault("D", [0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E])


def png_bytes(c):
    """The canvas as PNG file bytes."""
    rows = bytearray()
    stride = c.width * 4
    px = c.bytes()
    for y in range(c.height):
        rows.append(0)
        rows += px[y * stride:(y + 1) * stride]

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", c.width, c.height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(rows), 9)) +
            chunk(b"IEND", b""))


def scaled(colour, factor):
    return tuple(max(0, min(255, round(v * factor))) for v in colour[:3])


def ring(c, cx, cy, r0, r1, colour, start=0.0, sweep=2 * math.pi):
    """A ring between radii r0 and r1, over the angle range from start."""
    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        if not (r0 <= d <= r1):
            return False
        if sweep >= 2 * math.pi:
            return True
        a = (math.atan2(y - cy, x - cx) - start) % (2 * math.pi)
        return a <= sweep
    c.shape(inside, colour, (cx - r1 - 1, cy - r1 - 1, cx + r1 + 1, cy + r1 + 1))


def disc(c, cx, cy, r, tint=(200, 204, 212)):
    """An optical disc: silver face, a darker rim, a light ring, the hole."""
    c.circle(cx, cy, r, scaled(tint, 0.8))
    c.circle(cx, cy, r - 1.5, tint)
    ring(c, cx, cy, r * 0.55, r * 0.75, scaled(tint, 1.12))
    c.circle(cx, cy, r * 0.28, scaled(tint, 0.85))
    c.circle(cx, cy, r * 0.12, (0, 0, 0, 0))
    hole = Canvas(c.width, c.height)
    hole.circle(cx, cy, r * 0.12, (255, 255, 255))
    for i in range(c.width * c.height):
        if hole.px[i * 4 + 3]:
            c.px[i * 4 + 3] = c.px[i * 4 + 3] * (255 - hole.px[i * 4 + 3]) // 255


def check_mark(c, points, width, colour):
    for (ax, ay), (bx, by) in zip(points, points[1:]):
        c.line(ax, ay, bx, by, width, colour)


# --- The wizard's 32 x 32 icons --------------------------------------------


def film(c, x0, y0, x1, y1, body, holes):
    c.rounded_rect(x0, y0, x1, y1, 2.5, body)
    step = (x1 - x0) / 5
    for i in range(5):
        hx = x0 + step * i + step * 0.3
        c.rect(round(hx), round(y0 + 1.5), round(hx + step * 0.4), round(y0 + 3.5), holes)
        c.rect(round(hx), round(y1 - 3.5), round(hx + step * 0.4), round(y1 - 1.5), holes)


def icon_select_target_format():
    c = Canvas(32, 32)
    film(c, 2, 6, 29.99, 25.99, DARK, PAPER)
    c.rect(4, 10, 28, 22, BLUE_LIGHT)
    c.polygon([(13, 12), (13, 20), (20, 16)], BLUE_DARK)
    return c


def icon_select_filesize():
    c = Canvas(32, 32)
    # Three stacked blocks and a gauge needle: how big the file gets.
    for i, colour in enumerate((BLUE_DARK, BLUE, BLUE_LIGHT)):
        y = 24 - i * 7
        c.rounded_rect(3, y, 18.99, y + 5.99, 1.5, colour)
    ring(c, 23, 19, 5, 7.5, GREY_LIGHT, math.pi, math.pi)
    ring(c, 23, 19, 5, 7.5, GREEN, math.pi, math.pi * 0.55)
    c.line(23, 19, 27, 14, 1.6, DARK)
    c.circle(23, 19, 1.6, DARK)
    return c


def icon_choose_output_filename():
    c = Canvas(32, 32)
    c.polygon([(6, 3), (19, 3), (25, 9), (25, 29), (6, 29)], GREY)
    c.polygon([(7, 4), (18.5, 4), (24, 9.5), (24, 28), (7, 28)], PAPER)
    c.polygon([(18.5, 4), (18.5, 9.5), (24, 9.5)], GREY_LIGHT)
    for y in (13, 17, 21):
        c.rect(10, y, 21, y + 1, GREY_LIGHT)
    # A pencil across the corner.
    c.line(14, 27, 28, 13, 3.4, ORANGE)
    c.line(26.5, 14.5, 28.5, 12.5, 3.4, (240, 160, 170))
    c.polygon([(12.2, 28.8), (13.2, 25.2), (15.8, 27.8)], DARK)
    return c


def icon_slideshow_settings():
    c = Canvas(32, 32)
    # Three sliders with knobs.
    for i, knob in enumerate((20, 9, 15)):
        y = 8 + i * 8
        c.rounded_rect(4, y - 1, 27.99, y + 0.99, 1, GREY_LIGHT)
        c.rounded_rect(4, y - 1, knob, y + 0.99, 1, BLUE)
        c.circle(knob, y, 3.4, BLUE_DARK)
        c.circle(knob, y, 1.8, PAPER)
    return c


def icon_transition_settings():
    """Two overlapping pictures, the front one half faded, and an arrow
    from the one to the other."""
    c = Canvas(32, 32)
    c.rounded_rect(11, 3, 29.99, 19.99, 2, GREY)
    c.rect(13, 5, 28, 18, YELLOW)
    c.circle(24, 9, 2, ORANGE)
    c.rounded_rect(2, 12, 20.99, 28.99, 2, (46, 46, 50, 210))
    c.rect(4, 14, 19, 27, (153, 193, 241, 210))
    c.polygon([(4, 27), (10, 19), (14, 24), (19, 27)], (26, 95, 180, 210))
    c.line(22, 25, 27, 25, 1.6, BLUE_DARK)
    c.polygon([(26, 21.5), (30.5, 25), (26, 28.5)], BLUE_DARK)
    return c


def preview_first_image():
    """800 x 450: a warm day landscape, sun on the left, hills low."""
    c = Canvas(800, 450)
    c.vgradient((255, 196, 120), (255, 236, 200))
    c.circle(190, 140, 70, (255, 240, 140))
    c.shape(lambda x, y: y >= 330 - 60 * math.sin(x / 130.0), (110, 160, 60),
            (0, 240, 800, 450), samples=2)
    c.shape(lambda x, y: y >= 390 - 30 * math.sin(x / 70.0 + 1), (70, 120, 40),
            (0, 330, 800, 450), samples=2)
    return c


def preview_second_image():
    """800 x 450: a cool night scene, moon on the right, a dark city, so that
    every transition between the two is plain to see."""
    c = Canvas(800, 450)
    c.vgradient((14, 24, 64), (60, 80, 150))
    c.circle(610, 120, 60, (235, 235, 245))
    c.circle(640, 105, 52, (24, 36, 84))
    x = 0
    for w, h in ((70, 170), (50, 240), (90, 130), (60, 210), (80, 160),
                 (55, 260), (95, 120), (65, 190), (75, 150), (60, 220)):
        c.rect(x, 450 - h, x + w, 450, (20, 20, 34))
        for wy in range(450 - h + 14, 440, 26):
            for wx in range(x + 10, x + w - 12, 20):
                if (wx * 7 + wy * 3) % 5 < 2:
                    c.rect(wx, wy, wx + 8, wy + 10, (250, 214, 90))
        x += w + 12
    return c


def save_jpeg(path, c):
    """Through a temporary PNG and the FFmpeg tool, bit-exact."""
    png = path + ".tmp.png"
    save(png, c)
    try:
        subprocess.run(["ffmpeg", "-v", "error", "-y", "-i", png, "-fflags", "+bitexact", "-flags",
                        "+bitexact", "-q:v", "3", "-pix_fmt", "yuvj420p", path], check=True)
    finally:
        os.remove(png)


def icon_format_wmv(size):
    """The high-definition format: a film frame marked "HD"."""
    c = Canvas(size, size)
    s = size / 32
    film(c, 2 * s, 5 * s, 30 * s - 0.01, 27 * s - 0.01, DARK, PAPER)
    c.rect(round(4 * s), round(9 * s), round(28 * s), round(23 * s), BLUE)
    scale = 2
    label = "HD"
    x = (size - text_width(label, scale)) // 2
    y = round(16 * s - 3.5 * scale)
    c.text(x, y, label, scale, PAPER)
    return c


def icon_format_wmv_computer(size):
    """The format for computers and tablets: a laptop with a tablet before
    it, both showing a film."""
    c = Canvas(size, size)
    s = size / 32
    # The laptop: screen and base.
    c.rounded_rect(3 * s, 5 * s, 25 * s, 20 * s, 1.5 * s, DARK)
    c.rect(round(5 * s), round(7 * s), round(23 * s), round(18 * s), BLUE)
    c.polygon([(1 * s, 21 * s), (27 * s, 21 * s), (25 * s, 24 * s), (3 * s, 24 * s)], GREY)
    c.polygon([(12 * s, 10 * s), (17 * s, 12.5 * s), (12 * s, 15 * s)], PAPER)
    # The tablet in front, on the right.
    c.rounded_rect(19 * s, 12 * s, 30 * s - 0.01, 29 * s - 0.01, 1.5 * s, DARK)
    c.rect(round(20.5 * s), round(14 * s), round(28.5 * s), round(26 * s), BLUE_LIGHT)
    c.polygon([(23 * s, 17.5 * s), (27 * s, 20 * s), (23 * s, 22.5 * s)], BLUE_DARK)
    return c


# --- The 72 x 72 buttons ----------------------------------------------------


def button_base(state):
    """The round button face for "", "_hover" or "_pressed"."""
    c = Canvas(72, 72)
    offset = 1 if state == "_pressed" else 0
    face = {"": (246, 245, 244), "_hover": (232, 241, 252), "_pressed": (214, 228, 247)}[state]
    rim = {"": (205, 203, 200), "_hover": BLUE_LIGHT, "_pressed": BLUE}[state]
    if state != "_pressed":
        c.circle(36, 37.5, 33, (0, 0, 0, 40))
    c.circle(36 + offset, 36 + offset, 33, rim)
    c.circle(36 + offset, 36 + offset, 31, face)
    return c, offset


def glyph_play(c, o):
    c.polygon([(28 + o, 22 + o), (28 + o, 50 + o), (52 + o, 36 + o)], GREEN)


def glyph_folder(c, o, arrow=False):
    c.rounded_rect(17 + o, 22 + o, 34 + o, 30 + o, 2.5, scaled(YELLOW, 0.85))
    c.rounded_rect(17 + o, 26 + o, 54.99 + o, 50.99 + o, 3, YELLOW)
    if arrow:
        c.line(36 + o, 46 + o, 36 + o, 33 + o, 3.2, BLUE_DARK)
        c.polygon([(29 + o, 36 + o), (43 + o, 36 + o), (36 + o, 28 + o)], BLUE_DARK)


def glyph_web(c, o):
    cx, cy = 36 + o, 36 + o
    c.circle(cx, cy, 18, BLUE)
    for r0 in (0.0,):
        ring(c, cx, cy, 17, 18.5, BLUE_DARK)
    # Meridians and parallels in white.
    for k in (-1, 1):
        c.shape(lambda x, y, k=k: abs(((x - cx - k * 0.0) / 9.0) ** 2 + ((y - cy) / 18.0) ** 2 - 1) < 0.12,
                PAPER, (cx - 19, cy - 19, cx + 19, cy + 19))
    c.rect(cx - 17, cy - 1, cx + 18, cy + 1, PAPER)
    c.rect(cx - 14, cy - 9, cx + 15, cy - 8, PAPER)
    c.rect(cx - 14, cy + 8, cx + 15, cy + 9, PAPER)
    c.rect(cx - 1, cy - 17, cx + 1, cy + 18, PAPER)


def glyph_new_project(c, o):
    c.polygon([(22 + o, 16 + o), (41 + o, 16 + o), (50 + o, 25 + o), (50 + o, 56 + o), (22 + o, 56 + o)], GREY)
    c.polygon([(23 + o, 17 + o), (40.5 + o, 17 + o), (49 + o, 25.5 + o), (49 + o, 55 + o), (23 + o, 55 + o)],
              PAPER)
    c.polygon([(40.5 + o, 17 + o), (40.5 + o, 25.5 + o), (49 + o, 25.5 + o)], GREY_LIGHT)
    c.circle(46 + o, 48 + o, 10, GREEN)
    c.rect(45 + o, 42 + o, 48 + o, 55 + o, PAPER)
    c.rect(40 + o, 47 + o, 53 + o, 50 + o, PAPER)


BUTTONS = {
    "72x72_finishedEncoding_play": glyph_play,
    "72x72_openfolder": glyph_folder,
    "72x72_openweb": glyph_web,
    "72x72_newProject": glyph_new_project,
    "72x72_openProject": lambda c, o: glyph_folder(c, o, arrow=True),
}


# --- The monitor and the icon ----------------------------------------------


def monitor():
    """A monitor whose screen is x 30, y 13, 62 x 76 (the encode dialog
    puts the preview picture there)."""
    c = Canvas(120, 120)
    c.rect(54, 92, 67, 104, scaled(GREY_LIGHT, 0.85))
    c.rounded_rect(38, 103, 82.99, 109.99, 3, scaled(GREY_LIGHT, 0.8))
    c.rounded_rect(23, 6, 98.99, 95.99, 5, scaled(GREY_LIGHT, 0.82))
    c.rounded_rect(24, 7, 97.99, 94.99, 4.5, GREY_LIGHT)
    c.rect(30, 13, 92, 89, SCREEN)
    c.circle(61, 92, 1.2, GREEN)
    return c


def app_icon(size):
    c = Canvas(size, size)
    s = size / 16
    c.rounded_rect(0.5 * s, 2 * s, 15.5 * s - 0.01, 14 * s - 0.01, 2.5 * s, BLUE)
    c.polygon([(6 * s, 5 * s), (6 * s, 11 * s), (11.5 * s, 8 * s)], PAPER)
    return c


def ico_bytes(canvases):
    """An .ico file with one 32-bit DIB entry per canvas (with AND mask)."""
    entries = []
    for c in canvases:
        w, h = c.width, c.height
        px = c.bytes()
        xor = bytearray()
        for y in range(h - 1, -1, -1):
            for x in range(w):
                r, g, b, a = px[(y * w + x) * 4:(y * w + x) * 4 + 4]
                xor += bytes((b, g, r, a))
        mask_stride = ((w + 31) // 32) * 4
        mask = bytearray()
        for y in range(h - 1, -1, -1):
            row = bytearray(mask_stride)
            for x in range(w):
                if px[(y * w + x) * 4 + 3] < 128:
                    row[x // 8] |= 0x80 >> (x % 8)
            mask += row
        header = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
        entries.append((w, h, header + bytes(xor) + bytes(mask)))
    out = bytearray(struct.pack("<HHH", 0, 1, len(entries)))
    offset = 6 + 16 * len(entries)
    for w, h, body in entries:
        out += struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 32, len(body), offset)
        offset += len(body)
    for _, _, body in entries:
        out += body
    return bytes(out)


# --- Frame animations -------------------------------------------------------


def anm_bytes(frames):
    """A zip of frame pictures named 1.png, 2.png, ... (fixed dates)."""
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as archive:
        for i, c in enumerate(frames, 1):
            info = zipfile.ZipInfo(f"{i}.png", date_time=(1980, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            archive.writestr(info, png_bytes(c))
    return buffer.getvalue()


def anim_file_open(count=8):
    frames = []
    for k in range(count):
        c = Canvas(64, 64)
        t = k / count
        lift = 14 * math.sin(math.pi * t)
        c.rounded_rect(8, 18, 28, 26, 2, scaled(YELLOW, 0.85))
        c.rounded_rect(8, 22, 55.99, 53.99, 3, scaled(YELLOW, 0.92))
        c.polygon([(20, 12 - lift + 14), (38, 12 - lift + 14), (44, 18 - lift + 14), (44, 44), (20, 44)], GREY)
        c.polygon([(21, 13 - lift + 14), (37.5, 13 - lift + 14), (43, 18.5 - lift + 14), (43, 43), (21, 43)],
                  PAPER)
        c.rounded_rect(8, 30, 55.99, 53.99, 3, YELLOW)
        frames.append(c)
    return frames


def anim_file_upload(count=8):
    frames = []
    for k in range(count):
        c = Canvas(64, 64)
        for (x, y, r) in ((22, 30, 10), (34, 24, 13), (45, 31, 9)):
            c.circle(x, y, r, BLUE_LIGHT)
        c.rounded_rect(12, 28, 53.99, 40.99, 6, BLUE_LIGHT)
        y = 58 - (k / count) * 22
        c.line(32, y + 10, 32, y - 4, 4, BLUE_DARK)
        c.polygon([(24, y), (40, y), (32, y - 9)], BLUE_DARK)
        frames.append(c)
    return frames


def anim_insert_disc(count=8):
    frames = []
    for k in range(count):
        c = Canvas(120, 120)
        c.rounded_rect(14, 78, 105.99, 99.99, 4, GREY_LIGHT)
        c.rect(22, 86, 98, 90, DARK)
        y = 30 + 36 * k / (count - 1)
        disc(c, 60, y, 28)
        # The slot covers the part of the disc that is inside.
        c.rounded_rect(14, 88, 105.99, 99.99, 4, GREY_LIGHT)
        c.rect(22, 86, 98, 88, DARK)
        frames.append(c)
    return frames


def anim_burn(count=8):
    frames = []
    for k in range(count):
        c = Canvas(120, 120)
        disc(c, 60, 60, 46)
        start = 2 * math.pi * k / count - math.pi / 2
        ring(c, 60, 60, 30, 44, ORANGE + (190,), start, math.pi / 3)
        ring(c, 60, 60, 30, 44, YELLOW + (160,), start - math.pi / 6, math.pi / 6)
        frames.append(c)
    return frames


def anim_burn_done(count=6):
    frames = []
    points = [(40, 62), (54, 76), (82, 46)]
    for k in range(count):
        c = Canvas(120, 120)
        disc(c, 60, 60, 46)
        c.circle(60, 60, 26 + 4 * k / (count - 1), GREEN)
        t = (k + 1) / count
        # The check drawn progressively along its two strokes.
        first = min(1.0, t * 2)
        second = max(0.0, t * 2 - 1)
        (ax, ay), (bx, by), (cx, cy) = points
        mid = (ax + (bx - ax) * first, ay + (by - ay) * first)
        check_mark(c, [(ax, ay), mid], 7, PAPER)
        if second > 0:
            check_mark(c, [(bx, by), (bx + (cx - bx) * second, by + (cy - by) * second)], 7, PAPER)
        frames.append(c)
    return frames


def anim_burn_failed(count=6):
    frames = []
    for k in range(count):
        c = Canvas(120, 120)
        disc(c, 60, 60, 46, (214, 210, 210))
        r = 26 + 4 * k / (count - 1)
        c.circle(60, 60, r, RED)
        arm = 11 + 4 * k / (count - 1)
        c.line(60 - arm, 60 - arm, 60 + arm, 60 + arm, 7, PAPER)
        c.line(60 - arm, 60 + arm, 60 + arm, 60 - arm, 7, PAPER)
        frames.append(c)
    return frames


def anim_preparing(count=8):
    frames = []
    for k in range(count):
        c = Canvas(120, 120)
        for i in range(8):
            a = 2 * math.pi * i / 8 - math.pi / 2
            age = (k - i) % 8
            shade = 1.0 - age / 9
            colour = tuple(round(255 - (255 - v) * shade) for v in BLUE)
            c.circle(60 + 34 * math.cos(a), 60 + 34 * math.sin(a), 8 - age * 0.5, colour)
        frames.append(c)
    return frames


def anim_inactive(count=2):
    frames = []
    for k in range(count):
        c = Canvas(120, 120)
        disc(c, 60, 60, 46, (208, 207, 204) if k == 0 else (200, 199, 196))
        frames.append(c)
    return frames


def anim_erase_disc(count=8):
    frames = []
    for k in range(count):
        c = Canvas(120, 120)
        disc(c, 60, 60, 46)
        sweep = 2 * math.pi * (k + 1) / count
        ring(c, 60, 60, 14, 45, (246, 245, 244, 215), -math.pi / 2, sweep)
        a = -math.pi / 2 + sweep
        c.line(60, 60, 60 + 45 * math.cos(a), 60 + 45 * math.sin(a), 3, BLUE)
        frames.append(c)
    return frames


ANIMATIONS = {
    "fileopenanimation.anm": anim_file_open,
    "fileuploadanimation.anm": anim_file_upload,
    "insert_disc.anm": anim_insert_disc,
    "burn.anm": anim_burn,
    "burndone.anm": anim_burn_done,
    "burnfailed.anm": anim_burn_failed,
    "preparing.anm": anim_preparing,
    "inactive.anm": anim_inactive,
    "erase_disc.anm": anim_erase_disc,
}


# --- The graphics library's art ----------------------------------------------


def click_image():
    """The placeholder of an empty picture or animation element."""
    c = Canvas(22, 22)
    c.rounded_rect(1, 3, 20.99, 18.99, 2, GREY)
    c.rounded_rect(2, 4, 19.99, 17.99, 1.5, PAPER)
    c.polygon([(3, 17), (9, 9), (13, 14), (15, 12), (19, 17)], GREEN)
    c.circle(15, 8, 2, YELLOW)
    # The pointer that says "click".
    c.polygon([(12, 11), (12, 21.5), (14.5, 19), (16.5, 22), (18, 21.2), (16, 18.3), (19.5, 18)], DARK)
    c.polygon([(12.8, 12.8), (12.8, 19.6), (14.7, 17.7), (16.8, 20.8), (17, 20.6), (15, 17.6), (17.7, 17.5)],
              PAPER)
    return c


def pointer(c, x, y):
    """The small arrow pointer of the click pictures, its tip at (x, y)."""
    pts = [(0, 0), (0, 10.5), (2.5, 8), (4.5, 11), (6, 10.2), (4, 7.3), (7.5, 7)]
    inner = [(0.8, 1.8), (0.8, 8.6), (2.7, 6.7), (4.8, 9.8), (5, 9.6), (3, 6.6), (5.7, 6.5)]
    c.polygon([(x + a, y + b) for a, b in pts], DARK)
    c.polygon([(x + a, y + b) for a, b in inner], PAPER)


def click_text():
    """The placeholder of an empty text element: lines of text and a pointer."""
    c = Canvas(22, 22)
    c.rounded_rect(1, 3, 20.99, 18.99, 2, GREY)
    c.rounded_rect(2, 4, 19.99, 17.99, 1.5, PAPER)
    for y, w in ((6, 14), (9, 11), (12, 13), (15, 8)):
        c.rect(4, y, 4 + w, y + 1, BLUE_DARK)
    pointer(c, 12, 11)
    return c


def click_table():
    """The placeholder of an empty table: a grid and a pointer."""
    c = Canvas(22, 22)
    c.rect(2, 3, 20, 19, GREY)
    c.rect(3, 4, 19, 18, PAPER)
    c.rect(3, 4, 19, 7, BLUE_LIGHT)
    for x in (8, 13):
        c.rect(x, 4, x + 1, 18, GREY)
    for y in (7, 11, 14):
        c.rect(3, y, 19, y + 1, GREY)
    pointer(c, 12, 11)
    return c


def handle_arrow(direction):
    """A 9 x 9 editor handle: a filled triangle pointing outwards."""
    c = Canvas(9, 9)
    shapes = {
        "left": [(0.5, 4.5), (7.5, 0.5), (7.5, 8.5)],
        "right": [(8.5, 4.5), (1.5, 0.5), (1.5, 8.5)],
        "top": [(4.5, 0.5), (0.5, 7.5), (8.5, 7.5)],
        "bottom": [(4.5, 8.5), (0.5, 1.5), (8.5, 1.5)],
    }
    c.polygon(shapes[direction], BLUE_DARK)
    return c


def type_icon(kind):
    """The 16 x 16 icons of the element types in the editor's lists."""
    c = Canvas(16, 16)
    if kind == "image":
        c.rect(1, 2, 15, 14, GREY)
        c.rect(2, 3, 14, 13, PAPER)
        c.polygon([(2, 13), (6, 7), (9, 11), (11, 9), (14, 13)], GREEN)
        c.circle(11, 5.5, 1.5, YELLOW)
    elif kind == "text":
        c.rect(3, 2, 13, 4, DARK)
        c.rect(7, 2, 9, 14, DARK)
    elif kind == "table":
        c.rect(1, 2, 15, 14, GREY)
        c.rect(2, 3, 14, 13, PAPER)
        c.rect(2, 3, 14, 6, BLUE_LIGHT)
        c.rect(6, 3, 7, 13, GREY)
        c.rect(10, 3, 11, 13, GREY)
        c.rect(2, 9, 14, 10, GREY)
    elif kind == "rectangle":
        c.rect(2, 3, 14, 13, BLUE_DARK)
        c.rect(3, 4, 13, 12, BLUE_LIGHT)
    elif kind == "animation":
        c.rect(1, 3, 15, 13, DARK)
        for x in (2, 6, 10):
            c.rect(x, 5, x + 3, 11, BLUE_LIGHT)
        for x in range(2, 15, 3):
            c.rect(x, 3, x + 1, 4, PAPER)
            c.rect(x, 12, x + 1, 13, PAPER)
    elif kind == "mirror":
        c.polygon([(2, 2), (7, 2), (7, 9), (2, 9)], BLUE)
        c.polygon([(2, 10), (7, 10), (7, 14), (2, 14)], BLUE_LIGHT)
        c.rect(8, 1, 9, 15, GREY)
        c.polygon([(10, 2), (14, 5.5), (10, 9)], ORANGE)
    else:  # fit
        c.rect(1, 1, 15, 15, GREY)
        c.rect(2, 2, 14, 14, PAPER)
        for (ax, ay, bx, by) in ((3, 3, 7, 7), (13, 3, 9, 7), (3, 13, 7, 9), (13, 13, 9, 9)):
            c.line(ax, ay, bx, by, 1.4, BLUE_DARK)
    return c


def curved_arrow(c, clockwise):
    """The undo arrow (over the top, pointing down at the left) or its mirror,
    the redo arrow."""
    if clockwise:
        ring(c, 8, 10, 3.0, 5.2, BLUE, 0.8 * math.pi, 1.2 * math.pi)
        c.polygon([(9.3, 9), (15.7, 9), (12.5, 13.5)], BLUE_DARK)
    else:
        ring(c, 8, 10, 3.0, 5.2, BLUE, math.pi, 1.2 * math.pi)
        c.polygon([(0.3, 9), (6.7, 9), (3.5, 13.5)], BLUE_DARK)


def tool_icon(kind):
    """The 16 x 16 icons of the editor's tool bar and Edit menu."""
    c = Canvas(16, 16)
    if kind in ("undo", "redo"):
        curved_arrow(c, kind == "redo")
    elif kind == "select_all":
        for x in range(1, 15, 3):
            c.rect(x, 1, x + 2, 2, GREY)
            c.rect(x, 14, x + 2, 15, GREY)
        for y in range(1, 15, 3):
            c.rect(1, y, 2, y + 2, GREY)
            c.rect(14, y, 15, y + 2, GREY)
        c.rect(4, 4, 12, 12, BLUE_LIGHT)
        c.rect(4, 4, 12, 5, BLUE)
    elif kind in ("front", "back"):
        # Two sheets; the blue one on top for "to front", below for "to back".
        lower, upper = ((BLUE, GREY_LIGHT) if kind == "back" else (GREY_LIGHT, BLUE))
        sheets = [((1, 1, 10, 10), lower), ((6, 6, 15, 15), upper)]
        if kind == "back":
            sheets.reverse()
        for (x0, y0, x1, y1), colour in sheets:
            c.rect(x0, y0, x1, y1, scaled(colour, 0.75))
            c.rect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, colour)
    else:
        # A magnifier; the lens shows what the zoom does.
        c.line(10, 10, 14.5, 14.5, 2.6, DARK)
        c.circle(6.5, 6.5, 5.5, DARK)
        c.circle(6.5, 6.5, 4.3, PAPER)
        if kind in ("zoom_plus", "zoom_minus"):
            c.rect(4, 6, 9, 7, BLUE_DARK)
            if kind == "zoom_plus":
                c.rect(6, 4, 7, 9, BLUE_DARK)
        elif kind == "zoom_all":
            c.rect(4, 4, 9, 9, BLUE_LIGHT)
            c.rect(4, 4, 9, 5, BLUE)
        else:  # the selection
            for x in (4, 6, 8):
                c.rect(x, 4, x + 1, 5, BLUE_DARK)
                c.rect(x, 8, x + 1, 9, BLUE_DARK)
            c.rect(4, 6, 5, 7, BLUE_DARK)
            c.rect(8, 6, 9, 7, BLUE_DARK)
    return c


def text_tool_icon(kind):
    """The 16 x 16 icons of the text editor's menus and tool bar."""
    c = Canvas(16, 16)
    if kind == "bold":
        c.rect(3, 2, 7, 14, DARK)
        c.rounded_rect(3, 2, 11.5, 8, 3, DARK)
        c.rounded_rect(3, 8, 12.5, 14, 3, DARK)
        c.rect(7, 4, 9, 6, PAPER)
        c.rect(7, 10, 10, 12, PAPER)
    elif kind == "italic":
        c.polygon([(7, 2), (12, 2), (11.5, 3.5), (10, 3.5), (7.5, 12.5), (9, 12.5),
                   (8.5, 14), (3.5, 14), (4, 12.5), (5.5, 12.5), (8, 3.5), (6.5, 3.5)], DARK)
    elif kind == "underline":
        c.rect(3, 2, 6, 10, DARK)
        c.rect(10, 2, 13, 10, DARK)
        c.rect(4, 10, 12, 12, DARK)
        c.rect(2, 14, 14, 15, BLUE_DARK)
    elif kind.startswith("align_"):
        widths = (12, 8, 12, 8, 12)
        for i, w in enumerate(widths):
            x0 = {"align_left": 2, "align_center": 8 - w // 2, "align_right": 14 - w}[kind]
            c.rect(x0, 2 + i * 3, x0 + w, 3 + i * 3, DARK)
    elif kind.startswith("indent_"):
        for i in range(5):
            x0 = 7 if 0 < i < 4 else 2
            c.rect(x0, 2 + i * 3, 14, 3 + i * 3, DARK)
        if kind == "indent_more":
            c.polygon([(1, 5), (5, 8), (1, 11)], BLUE)
        else:
            c.polygon([(5, 5), (1, 8), (5, 11)], BLUE)
    elif kind == "font":
        c.polygon([(7, 1.5), (9, 1.5), (14, 14), (11.7, 14), (8, 4.5), (4.3, 14), (2, 14)], DARK)
        c.rect(5, 9, 11, 11, DARK)
        c.rect(1, 14, 15, 16, RED)
    elif kind == "symbol":
        # An omega.
        ring(c, 8, 7.5, 3.5, 5.5, BLUE_DARK, 0.75 * math.pi, 1.5 * math.pi)
        c.rect(2, 12, 7, 14, BLUE_DARK)
        c.rect(9, 12, 14, 14, BLUE_DARK)
        c.rect(5, 10, 7, 14, BLUE_DARK)
        c.rect(9, 10, 11, 14, BLUE_DARK)
    else:  # url: a globe with a chain link
        c.circle(7, 7, 6, BLUE)
        c.circle(7, 7, 4.8, BLUE_LIGHT)
        c.rect(2, 6, 12, 8, BLUE)
        c.rect(6, 2, 8, 12, BLUE)
        c.rect(6, 13, 15, 15, DARK)
    return c


def table_tool_icon(kind):
    """The 16 x 16 icons of the table editor's Table menu and tool bar: a
    small grid with the changed column or row marked, or an arrow."""
    c = Canvas(16, 16)
    if kind in ("up", "down"):
        if kind == "up":
            c.polygon([(8, 2), (14, 9), (10.5, 9), (10.5, 14), (5.5, 14), (5.5, 9), (2, 9)], BLUE)
        else:
            c.polygon([(8, 14), (14, 7), (10.5, 7), (10.5, 2), (5.5, 2), (5.5, 7), (2, 7)], BLUE)
        return c
    c.rect(1, 2, 15, 14, GREY)
    c.rect(2, 3, 14, 13, PAPER)
    for x in (6, 10):
        c.rect(x, 3, x + 1, 13, GREY_LIGHT)
    for y in (6, 9):
        c.rect(2, y, 14, y + 1, GREY_LIGHT)
    if kind == "insert_col":
        c.rect(6, 3, 10, 13, GREEN)
    elif kind == "delete_col":
        c.rect(6, 3, 10, 13, RED)
    elif kind == "insert_row":
        c.rect(2, 6, 14, 9, GREEN)
    elif kind == "add_row":
        c.rect(2, 10, 14, 13, GREEN)
    else:  # delete_row
        c.rect(2, 6, 14, 9, RED)
    return c


OVERLAY = 48


def overlay_disc(hover):
    """The animation handle's 48 x 48 face, drawn centred in its 60 x 60
    square: a translucent dark disc with a light ring, brighter under the
    pointer."""
    c = Canvas(OVERLAY, OVERLAY)
    mid = OVERLAY / 2
    c.circle(mid, mid, 22, PAPER + ((235 if hover else 190),))
    c.circle(mid, mid, 19.5, (BLUE_DARK if hover else DARK) + ((215 if hover else 170),))
    return c


def play_overlay(hover):
    c = overlay_disc(hover)
    c.polygon([(18.5, 13), (18.5, 35), (36, 24)], PAPER + (255,))
    return c


def stop_overlay(hover):
    c = overlay_disc(hover)
    c.rounded_rect(15.5, 15.5, 32.5, 32.5, 2, PAPER + (255,))
    return c


ART = {
    "arrows_left.png": lambda: handle_arrow("left"),
    "arrows_top.png": lambda: handle_arrow("top"),
    "arrows_right.png": lambda: handle_arrow("right"),
    "arrows_bottom.png": lambda: handle_arrow("bottom"),
    "16x16_imagebutton.png": lambda: type_icon("image"),
    "16x16_TextButton.png": lambda: type_icon("text"),
    "16x16_Table.png": lambda: type_icon("table"),
    "16x16_Rectangle.png": lambda: type_icon("rectangle"),
    "16x16_Animation.png": lambda: type_icon("animation"),
    "16x16_MirrorForSelection.png": lambda: type_icon("mirror"),
    "16x16_Fit.png": lambda: type_icon("fit"),
    "16x16_Undo.png": lambda: tool_icon("undo"),
    "16x16_Redo.png": lambda: tool_icon("redo"),
    "16x16_SelectAll.png": lambda: tool_icon("select_all"),
    "16_16_frontbutton.png": lambda: tool_icon("front"),
    "16x16_backbutton.png": lambda: tool_icon("back"),
    "16x16_Zoom_Plus.png": lambda: tool_icon("zoom_plus"),
    "16x16_Zoom_Minus.png": lambda: tool_icon("zoom_minus"),
    "16x16_Zoom_All.png": lambda: tool_icon("zoom_all"),
    "16x16_Zoom_Selection.png": lambda: tool_icon("zoom_selection"),
    "16x16_bold.png": lambda: text_tool_icon("bold"),
    "16x16_italic.png": lambda: text_tool_icon("italic"),
    "16x16_underline.png": lambda: text_tool_icon("underline"),
    "16x16_align_left.png": lambda: text_tool_icon("align_left"),
    "16x16_align_center.png": lambda: text_tool_icon("align_center"),
    "16x16_align_right.png": lambda: text_tool_icon("align_right"),
    "16x16_indent_more.png": lambda: text_tool_icon("indent_more"),
    "16x16_indent_less.png": lambda: text_tool_icon("indent_less"),
    "16x16_font.png": lambda: text_tool_icon("font"),
    "16x16_Symbol.png": lambda: text_tool_icon("symbol"),
    "16x16_url.png": lambda: text_tool_icon("url"),
    "16x16_insert_col.png": lambda: table_tool_icon("insert_col"),
    "16x16_insert_row.png": lambda: table_tool_icon("insert_row"),
    "16x16_add_row.png": lambda: table_tool_icon("add_row"),
    "16x16_delete_col.png": lambda: table_tool_icon("delete_col"),
    "16x16_delete_row.png": lambda: table_tool_icon("delete_row"),
    "16x16_up.png": lambda: table_tool_icon("up"),
    "16x16_Down.png": lambda: table_tool_icon("down"),
    "22x22_ClickImage.png": click_image,
    "22x22_ClickText.png": click_text,
    "22x22_ClickTable.png": click_table,
    "play_overlay_normal.png": lambda: play_overlay(False),
    "play_overlay_hover.png": lambda: play_overlay(True),
    "stop_overlay_normal.png": lambda: stop_overlay(False),
    "stop_overlay_hover.png": lambda: stop_overlay(True),
}

ICONS = {
    "32x32_select_target_format.png": icon_select_target_format,
    "32x32_select_filesize.png": icon_select_filesize,
    "32x32_choose_output_filename.png": icon_choose_output_filename,
    "32x32_slideshow_settings.png": icon_slideshow_settings,
    "32x32_transition_settings.png": icon_transition_settings,
    "32x32_format_wmv.png": lambda: icon_format_wmv(32),
    "48x48_format_wmv.png": lambda: icon_format_wmv(48),
    "32x32_format_wmv_computer.png": lambda: icon_format_wmv_computer(32),
    "48x48_format_wmv_computer.png": lambda: icon_format_wmv_computer(48),
    "monitor.png": monitor,
}

PREVIEW_PICTURES = {
    "preview_transition_first_image.jpg": preview_first_image,
    "preview_transition_second_image.jpg": preview_second_image,
}


def save(path, c):
    write_png(path, c.width, c.height, c.bytes())


def draw(data):
    skin = os.path.join(data, "skins", "default")
    art = os.path.join(data, "skins", "graphics")
    os.makedirs(skin, exist_ok=True)
    os.makedirs(art, exist_ok=True)
    for name, fn in ICONS.items():
        save(os.path.join(skin, name), fn())
    for name, glyph in BUTTONS.items():
        for state in ("", "_hover", "_pressed"):
            c, offset = button_base(state)
            glyph(c, offset)
            save(os.path.join(skin, name + state + ".png"), c)
    with open(os.path.join(skin, "ostrevan.ico"), "wb") as out:
        out.write(ico_bytes([app_icon(16), app_icon(32)]))
    for name, fn in ANIMATIONS.items():
        with open(os.path.join(skin, name), "wb") as out:
            out.write(anm_bytes(fn()))
    for name, fn in ART.items():
        save(os.path.join(art, name), fn())
    for name, fn in PREVIEW_PICTURES.items():
        save_jpeg(os.path.join(skin, name), fn())


def main(argv):
    try:
        if len(argv) == 3 and argv[1] == "draw":
            draw(argv[2])
        else:
            sys.stderr.write(__doc__)
            return 2
    except (OSError, ValueError, zlib.error, subprocess.CalledProcessError) as e:
        sys.stderr.write(f"skins.py: {e}\n")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
