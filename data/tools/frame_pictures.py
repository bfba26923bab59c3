#!/usr/bin/env python3
"""Draws the main window's pictures: the header strip and logo, the menu
icons, the on-screen rotate controls, the track list buttons and the File
menu's art pictures, and the hicolor program icons of the desktop entry.

    frame_pictures.py <data folder>
        (re)draws skins/default/title_fixed.png, title.png, the 16 x 16 menu
        and button icons (16x16_edit_graphical_element.png and 16x16_dropdown.png among
        them), rotate_left.png and rotate_right.png,
        skins/graphics/16x16_New.png, 16x16_Open.png, 16x16_Save.png,
        "16x16_Save As.png" and desktop/icons/velmora-<n>.png; the results
        are committed.

Standard library only; the canvas and palette of pictures.py and skins.py.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pictures import FONT, Canvas, text_width, write_png  # noqa: E402
from skins import (BLUE, BLUE_DARK, BLUE_LIGHT, DARK, GREEN, GREY, GREY_LIGHT, ORANGE, PAPER, RED,  # noqa: E402
                   YELLOW, scaled)

FONT.update({
    "C": [0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E],
    "L": [0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F],
    "M": [0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11],
    "O": [0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E],
    "N": [0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11],
    "T": [0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04],
})


# --- Header ------------------------------------------------------------------

def title_fixed():
    """The header's background: a dark vertical gradient, tiled sideways."""
    c = Canvas(8, 56)
    c.vgradient((58, 64, 78), (28, 31, 40))
    c.rect(0, 55, 8, 56, BLUE)
    return c


def title():
    """The logo: a film frame and the product name."""
    width = 12 + 40 + 10 + text_width("CORVANTA VELMORA", 2) + 12
    c = Canvas(width, 56)
    c.rounded_rect(12, 12, 51.99, 43.99, 4, BLUE)
    for i in range(4):
        x = 16 + i * 9
        c.rect(x, 15, x + 5, 19, PAPER)
        c.rect(x, 37, x + 5, 41, PAPER)
    c.polygon([(27, 22), (27, 34), (38, 28)], PAPER)
    c.text(62, 21, "CORVANTA VELMORA", 2, PAPER)
    return c


# --- 16 x 16 icons -------------------------------------------------------------

def page(c, colour=PAPER):
    c.polygon([(3, 1), (10, 1), (13, 4), (13, 15), (3, 15)], scaled(GREY, 0.9))
    c.polygon([(4, 2), (9.5, 2), (12, 4.5), (12, 14), (4, 14)], colour)


def icon_new():
    c = Canvas(16, 16)
    page(c)
    c.circle(12, 4, 3.2, YELLOW)
    return c


def icon_open():
    c = Canvas(16, 16)
    c.polygon([(1, 3), (6, 3), (7, 5), (14, 5), (14, 14), (1, 14)], scaled(YELLOW, 0.8))
    c.polygon([(3, 7), (15.5, 7), (13.5, 14), (1, 14)], YELLOW)
    return c


def disk(c):
    c.rounded_rect(1, 1, 14.99, 14.99, 1.5, BLUE_DARK)
    c.rect(4, 2, 12, 7, PAPER)
    c.rect(5, 10, 11, 15, GREY_LIGHT)
    c.rect(9, 11, 10, 14, DARK)


def icon_save():
    c = Canvas(16, 16)
    disk(c)
    return c


def icon_save_as():
    c = Canvas(16, 16)
    disk(c)
    c.line(8, 14, 15, 7, 2.4, ORANGE)
    c.polygon([(6.5, 15.5), (7.5, 12.5), (9.5, 14.5)], DARK)
    return c


def icon_close():
    c = Canvas(16, 16)
    c.circle(8, 8, 7, RED)
    c.line(5, 5, 11, 11, 2, PAPER)
    c.line(11, 5, 5, 11, 2, PAPER)
    return c


def icon_settings():
    c = Canvas(16, 16)

    def gear(x, y):
        d = math.hypot(x - 8, y - 8)
        a = math.atan2(y - 8, x - 8)
        return 2.5 <= d <= (7.5 if math.cos(a * 8) > 0.2 else 5.8)
    c.shape(gear, GREY)
    return c


def icon_language():
    c = Canvas(16, 16)
    c.rounded_rect(0, 1, 10.99, 9.99, 2, BLUE)
    c.polygon([(3, 9), (6, 9), (2, 13)], BLUE)
    c.rounded_rect(5, 6, 15.99, 13.99, 2, GREEN)
    c.polygon([(13, 13), (10, 13), (14, 16)], GREEN)
    return c


def icon_about():
    c = Canvas(16, 16)
    c.circle(8, 8, 7, BLUE)
    c.rect(7, 7, 9, 12, PAPER)
    c.circle(8, 4.5, 1.2, PAPER)
    return c


def icon_add():
    c = Canvas(16, 16)
    c.rounded_rect(1, 3, 14.99, 12.99, 1.5, BLUE_LIGHT)
    c.line(8, 4, 8, 12, 2.4, GREEN)
    c.line(4, 8, 12, 8, 2.4, GREEN)
    return c


def icon_delete():
    c = Canvas(16, 16)
    c.rect(3, 3, 13, 5, GREY)
    c.rect(6, 1, 10, 3, GREY)
    c.polygon([(4, 5), (12, 5), (11, 15), (5, 15)], scaled(GREY, 1.5))
    for x in (6.5, 8, 9.5):
        c.line(x, 7, x, 13, 0.9, GREY)
    return c


def icon_edit():
    c = Canvas(16, 16)
    c.line(3, 13, 12, 4, 3, ORANGE)
    c.line(11, 3, 13, 5, 3, RED)
    c.polygon([(1.5, 14.5), (2.5, 11), (5, 13.5)], DARK)
    return c


def icon_edit_element():
    c = Canvas(16, 16)
    c.rect(1, 3, 11, 12, BLUE_LIGHT)
    for y in (5, 8):
        c.rect(3, y, 9, y + 1, DARK)
    c.line(7, 14, 14, 7, 2.6, ORANGE)
    c.line(13, 6, 14.5, 7.5, 2.6, RED)
    c.polygon([(5.5, 15.5), (6.3, 12.6), (8.4, 14.7)], DARK)
    return c


def icon_music():
    c = Canvas(16, 16)
    c.line(6, 3, 6, 12, 1.4, DARK)
    c.line(13, 1.5, 13, 10.5, 1.4, DARK)
    c.polygon([(5.3, 2.5), (13.7, 1), (13.7, 4), (5.3, 5.5)], DARK)
    c.circle(4.2, 12.3, 2.3, BLUE)
    c.circle(11.2, 10.8, 2.3, BLUE)
    return c


def icon_duration():
    c = Canvas(16, 16)
    c.circle(8, 8, 7, DARK)
    c.circle(8, 8, 5.8, PAPER)
    c.line(8, 8, 8, 4, 1.4, DARK)
    c.line(8, 8, 11, 9.5, 1.4, BLUE)
    return c


def icon_properties():
    c = Canvas(16, 16)
    for i, y in enumerate((3, 8, 13)):
        c.line(2, y, 14, y, 1.4, GREY)
        x = (5, 11, 7)[i]
        c.circle(x, y, 2.2, BLUE)
    return c


def icon_credits():
    c = Canvas(16, 16)
    c.rounded_rect(1, 1, 14.99, 14.99, 1.5, DARK)
    for y in (4, 7, 10):
        c.rect(4, y, 12, y + 1, PAPER)
    return c


def icon_kenburns():
    c = Canvas(16, 16)
    c.rect(1, 3, 15, 13, scaled(BLUE_LIGHT, 0.9))
    c.rect(3, 5, 13, 11, BLUE)
    c.rect(5, 6, 11, 10, PAPER)
    c.line(2, 14.5, 14, 14.5, 1, DARK)
    c.polygon([(12, 13), (15, 14.5), (12, 16)], DARK)
    return c


def icon_step(direction, fast):
    """A play triangle pointing left (-1) or right (+1); fast: two of them."""
    def draw():
        c = Canvas(16, 16)
        offsets = (3, 9) if fast else (6,)
        for o in offsets:
            if direction > 0:
                pts = [(o - 2, 3), (o - 2, 13), (o + 5, 8)]
            else:
                pts = [(o + 5, 3), (o + 5, 13), (o - 2, 8)]
            c.polygon(pts, DARK)
        return c
    return draw


def icon_cut(direction):
    def draw():
        c = Canvas(16, 16)
        bar = 2 if direction < 0 else 13
        c.rect(bar, 2, bar + 2, 14, RED)
        if direction < 0:
            c.polygon([(13, 3), (13, 13), (5, 8)], DARK)
        else:
            c.polygon([(3, 3), (3, 13), (11, 8)], DARK)
        return c
    return draw


def icon_dropdown():
    """The drop-down mark after a button's text: a small light triangle."""
    c = Canvas(16, 16)
    c.polygon([(3.5, 6), (12.5, 6), (8, 11)], PAPER)
    return c


def rotate(direction):
    """A 24 x 24 round arrow on a dark disc, turning left (+1) or right (-1)."""
    def draw():
        c = Canvas(24, 24)
        c.circle(12, 12, 11.5, (0, 0, 0, 140))
        cx, cy, r = 12, 12, 6.5

        def arc(x, y):
            d = math.hypot(x - cx, y - cy)
            a = math.degrees(math.atan2(y - cy, x - cx)) * direction
            return 5.2 <= d <= 7.8 and not (-120 < a < -40)
        c.shape(arc, PAPER)
        tip = math.radians(-40 if direction > 0 else -140)
        tx, ty = cx + r * math.cos(tip), cy + r * math.sin(tip)
        c.polygon([(tx - 3.5 * direction, ty - 2.5), (tx + 3.5 * direction, ty - 3.5),
                   (tx + 0.5 * direction, ty + 3)], PAPER)
        return c
    return draw


def program_icon(size):
    def draw():
        c = Canvas(size, size)
        s = size / 48
        c.rounded_rect(2 * s, 6 * s, 46 * s - 0.01, 42 * s - 0.01, 5 * s, BLUE)
        for i in range(5):
            x = (6 + i * 8) * s
            c.rect(int(x), int(9 * s), int(x + 5 * s), int(13 * s), PAPER)
            c.rect(int(x), int(35 * s), int(x + 5 * s), int(39 * s), PAPER)
        c.polygon([(19 * s, 17 * s), (19 * s, 31 * s), (31 * s, 24 * s)], PAPER)
        return c
    return draw


SKIN = {
    "title_fixed.png": title_fixed,
    "title.png": title,
    "16x16_close.png": icon_close,
    "16x16_halvern_settings.png": icon_settings,
    "16x16_language_id_tool.png": icon_language,
    "16x16_about.png": icon_about,
    "16x16_frame_add.png": icon_add,
    "16x16_frame_delete.png": icon_delete,
    "16x16_frame_edit.png": icon_edit,
    "16x16_edit_graphical_element.png": icon_edit_element,
    "16x16_frame_music.png": icon_music,
    "16x16_frame_duration.png": icon_duration,
    "16x16_frame_properties.png": icon_properties,
    "16x16_frame_credits.png": icon_credits,
    "16x16_frame_kenburns.png": icon_kenburns,
    "16x16_frame_step_back.png": icon_step(-1, False),
    "16x16_frame_step_forward.png": icon_step(1, False),
    "16x16_frame_step_back_fast.png": icon_step(-1, True),
    "16x16_frame_step_forward_fast.png": icon_step(1, True),
    "16x16_frame_previous_cut.png": icon_cut(-1),
    "16x16_frame_next_cut.png": icon_cut(1),
    "16x16_dropdown.png": icon_dropdown,
    "rotate_left.png": rotate(1),
    "rotate_right.png": rotate(-1),
}

ART = {
    "16x16_New.png": icon_new,
    "16x16_Open.png": icon_open,
    "16x16_Save.png": icon_save,
    "16x16_Save As.png": icon_save_as,
}

ICON_SIZES = (16, 32, 48, 128)


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    data = argv[1]
    targets = [(os.path.join(data, "skins", "default"), SKIN), (os.path.join(data, "skins", "graphics"), ART),
               (os.path.join(data, "desktop", "icons"),
                {f"velmora-{n}.png": program_icon(n) for n in ICON_SIZES})]
    try:
        for folder, pictures in targets:
            os.makedirs(folder, exist_ok=True)
            for name, fn in pictures.items():
                c = fn()
                write_png(os.path.join(folder, name), c.width, c.height, c.bytes())
    except OSError as e:
        sys.stderr.write(f"frame_pictures.py: {e}\n")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
