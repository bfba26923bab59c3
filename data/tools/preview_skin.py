#!/usr/bin/env python3
"""Draws the preview player's skin into skins/wxpreview/.

    preview_skin.py [draw] <data folder>
        (re)draws the 26 bitmaps of the preview: the picture and border
        backgrounds, the bottom strip and the panel behind the small buttons,
        the big and the small play, pause and stop buttons with their hover
        looks, and the pieces of the timeline and the volume slider; the
        results are committed. Every picture has an alpha channel.

Standard library only; the drawing primitives are those of pictures.py.
"""

import math
import os
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pictures import Canvas, write_png  # noqa: E402

ACCENT = (26, 182, 255)
ACCENT_DARK = (0, 51, 179)
WHITE = (255, 255, 255)
PANEL = (18, 20, 26)

# Sizes the player's layout depends on.
STRIP_HEIGHT = 36
SMALL_BUTTON = 24
BAR_HEIGHT = 10
CAP_WIDTH = 5
THUMB = 10


def background():
    """480 x 270: a deep blue ground with a soft light in the upper middle;
    scaled to cover the picture area and the spectrum display."""
    w, h = 480, 270
    c = Canvas(w, h)
    for y in range(h):
        for x in range(w):
            t = y / (h - 1)
            dx = (x - w * 0.5) / (w * 0.6)
            dy = (y - h * 0.35) / (h * 0.7)
            glow = max(0.0, 1.0 - math.sqrt(dx * dx + dy * dy)) ** 2
            r = 8 + 10 * t + 30 * glow
            g = 12 + 14 * t + 52 * glow
            b = 28 + 30 * t + 86 * glow
            i = (y * w + x) * 4
            c.px[i:i + 4] = bytes((round(r), round(g), round(b), 255))
    return c


def border_background():
    """64 x 64 dark grey, lighter at the top; only the border strips show."""
    c = Canvas(64, 64)
    c.vgradient((58, 60, 66, 255), (30, 31, 35, 255))
    return c


def bottom_strip():
    """16 x 36: a translucent dark band under the controls with a light
    edge on top; stretched to the width of the picture."""
    c = Canvas(16, STRIP_HEIGHT)
    c.vgradient((24, 26, 32, 170), (6, 7, 10, 235))
    c.rect(0, 0, 16, 1, (255, 255, 255, 60))
    return c


def player_panel():
    """280 x 24: the rounded plate behind the time, the small buttons and
    the volume slider, centred in the strip. As high as the small buttons,
    which the player puts at its top."""
    c = Canvas(280, SMALL_BUTTON)
    c.rounded_rect(0, 0, 279.99, SMALL_BUTTON - 0.01, 8, (0, 0, 0, 110))
    c.rounded_rect(1, 1, 278.99, SMALL_BUTTON - 1.01, 7, PANEL + (200,))
    c.rect(8, 1, 272, 2, (255, 255, 255, 40))
    return c


def round_button(size, hover):
    """A round plate with a light rim; lighter and with an accent glow when
    hovered."""
    c = Canvas(size, size)
    m = size / 2 - 0.5
    r = size / 2 - 0.5
    if hover:
        c.circle(m, m, r, ACCENT + (120,))
        c.circle(m, m, r - size / 16, (40, 44, 54, 235))
    else:
        c.circle(m, m, r, (255, 255, 255, 90))
        c.circle(m, m, r - size / 16, (22, 24, 30, 215))
    return c


def play_symbol(c, hover):
    s = c.width
    m = s / 2
    colour = WHITE if hover else (230, 232, 238)
    c.polygon([(m - s * 0.15, m - s * 0.24), (m - s * 0.15, m + s * 0.24),
               (m + s * 0.25, m)], colour)


def pause_symbol(c, hover):
    s = c.width
    m = s / 2
    colour = WHITE if hover else (230, 232, 238)
    bar = s * 0.12
    for x0 in (m - s * 0.19, m + s * 0.07):
        c.shape(lambda x, y, x0=x0: x0 <= x <= x0 + bar and
                m - s * 0.22 <= y <= m + s * 0.22, colour)


def stop_symbol(c, hover):
    s = c.width
    m = s / 2
    colour = WHITE if hover else (230, 232, 238)
    c.rounded_rect(m - s * 0.19, m - s * 0.19, m + s * 0.19, m + s * 0.19,
                   s * 0.04, colour)


def button(size, symbol, hover):
    c = round_button(size, hover)
    symbol(c, hover)
    return c


def bar_piece(width, kind, colours):
    """A piece of a slider bar of BAR_HEIGHT rows: its visible band fills
    rows 2..7; kind "left" and "right" round off the band's ends."""
    top, bottom = colours
    c = Canvas(width, BAR_HEIGHT)
    y0, y1 = 2, 8
    if kind == "middle":
        for y in range(y0, y1):
            t = (y - y0) / (y1 - y0 - 1)
            col = tuple(round(a + (b - a) * t) for a, b in zip(top, bottom))
            c.rect(0, y, width, y + 1, col)
        return c
    # A band with a rounded end: draw a rounded rectangle longer than the
    # piece and keep the part inside it.
    band = Canvas(width * 2 + 6, BAR_HEIGHT)
    band.rounded_rect(0, y0, band.width - 0.01, y1 - 0.01, 3, (255, 255, 255))
    ox = 0 if kind == "left" else band.width - width
    for y in range(BAR_HEIGHT):
        t = min(1.0, max(0.0, (y - y0) / (y1 - y0 - 1)))
        col = tuple(round(a + (b - a) * t) for a, b in zip(top, bottom))
        for x in range(width):
            cover = band.get(x + ox, y)[3] / 255.0
            if cover > 0:
                c.blend(x, y, col, cover)
    return c


def thumb(ring, hover):
    c = Canvas(THUMB, THUMB)
    m = THUMB / 2 - 0.5
    if hover:
        c.circle(m, m, THUMB / 2 - 0.2, ring + (255,))
        c.circle(m, m, THUMB / 2 - 2.2, WHITE)
    else:
        c.circle(m, m, THUMB / 2 - 0.2, (0, 0, 0, 140))
        c.circle(m, m, THUMB / 2 - 1.2, (236, 238, 242))
    return c


TRACK = ((70, 74, 84, 220), (44, 47, 55, 220))
TIMELINE_FILL = (ACCENT + (255,), ACCENT_DARK + (255,))
VOLUME_FILL = ((235, 238, 245, 255), (160, 166, 180, 255))


def slider(prefix, fill, thumb_hover_name):
    return {
        prefix + "_middle.png": lambda: bar_piece(4, "middle", TRACK),
        prefix + "_left.png": lambda: bar_piece(CAP_WIDTH, "left", TRACK),
        prefix + "_right.png": lambda: bar_piece(CAP_WIDTH, "right", TRACK),
        # As wide as the thumb, so that the filled part ends at its edge.
        prefix + "_fill_left.png": lambda: bar_piece(THUMB, "left", fill),
        prefix + "_fill_middle.png": lambda: bar_piece(4, "middle", fill),
        prefix + "_thumb.png": lambda: thumb(fill[0][:3], False),
        prefix + "_" + thumb_hover_name + ".png":
            lambda: thumb(fill[0][:3], True),
    }


BITMAPS = {
    "background.png": background,
    "borderbackground.png": border_background,
    "bottom_strip.png": bottom_strip,
    "bg_playerpanel.png": player_panel,
    "big_play_button.png": lambda: button(64, play_symbol, False),
    "big_play_button_hover.png": lambda: button(64, play_symbol, True),
    "small_play_button.png": lambda: button(SMALL_BUTTON, play_symbol, False),
    "small_play_button_hover.png": lambda: button(SMALL_BUTTON, play_symbol, True),
    "small_pause_button.png": lambda: button(SMALL_BUTTON, pause_symbol, False),
    "small_pause_button_hover.png": lambda: button(SMALL_BUTTON, pause_symbol, True),
    "small_stop_button.png": lambda: button(SMALL_BUTTON, stop_symbol, False),
    "small_stop_button_hover.png": lambda: button(SMALL_BUTTON, stop_symbol, True),
}
BITMAPS.update(slider("slider", TIMELINE_FILL, "thumb_highlight"))
BITMAPS.update(slider("volume", VOLUME_FILL, "thumb_hover"))


def draw(data):
    skin = os.path.join(data, "skins", "wxpreview")
    os.makedirs(skin, exist_ok=True)
    for name, fn in BITMAPS.items():
        c = fn()
        write_png(os.path.join(skin, name), c.width, c.height, c.bytes())


def main(argv):
    args = argv[1:]
    if args and args[0] == "draw":
        args = args[1:]
    try:
        if len(args) == 1:
            draw(args[0])
        else:
            sys.stderr.write(__doc__)
            return 2
    except (OSError, ValueError, zlib.error) as e:
        sys.stderr.write(f"preview_skin.py: {e}\n")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
