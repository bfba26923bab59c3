#!/usr/bin/env python3
"""Draws the icons of the project dialogs: the program settings, the file
order dialog and the two pages of the new-project wizard.

    project_pictures.py <data folder>
        (re)draws skins/default/32x32_halvern_settings.png,
        32x32_selectfileorder.png, 32x32_create_new_project.png,
        32x32_select_aspect_ratio.png, 16_9_icon.png and 4_3_icon.png; the
        results are committed.

Uses the canvas and palette of pictures.py and skins.py (standard library
only).
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pictures import FONT, Canvas, text_width, write_png  # noqa: E402
from skins import BLUE, BLUE_LIGHT, DARK, GREEN, GREY, GREY_LIGHT, PAPER, YELLOW, scaled  # noqa: E402

# Digits and the colon for the aspect labels (5 x 7 dots).
FONT.update({
    "1": [0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E],
    "3": [0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E],
    "4": [0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02],
    "6": [0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E],
    "9": [0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C],
    ":": [0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00],
})


def icon_settings():
    """A gear."""
    c = Canvas(32, 32)
    cx, cy = 16, 16
    teeth = 8

    def gear(x, y):
        d = math.hypot(x - cx, y - cy)
        a = math.atan2(y - cy, x - cx)
        tooth = math.cos(a * teeth) > 0.2
        return 5.5 <= d <= (14.5 if tooth else 11.5)
    c.shape(gear, GREY, (cx - 16, cy - 16, cx + 16, cy + 16))
    c.shape(lambda x, y: 6.5 <= math.hypot(x - cx, y - cy) <= 9.5, scaled(GREY, 1.4),
            (cx - 10, cy - 10, cx + 10, cy + 10))
    return c


def icon_file_order():
    """Three list rows with a sort arrow."""
    c = Canvas(32, 32)
    for i, width in enumerate((12, 17, 22)):
        y = 6 + i * 8
        c.rounded_rect(3, y, 6.99, y + 4.99, 1, BLUE)
        c.rounded_rect(9, y + 1, 9 + width - 0.01, y + 3.99, 1, GREY)
    c.line(27, 5, 27, 23, 2.6, GREEN)
    c.polygon([(22, 21), (32, 21), (27, 28)], GREEN)
    return c


def icon_new_project():
    """A sheet with a green plus."""
    c = Canvas(32, 32)
    c.polygon([(6, 2), (19, 2), (25, 8), (25, 29), (6, 29)], GREY)
    c.polygon([(7, 3), (18.5, 3), (24, 8.5), (24, 28), (7, 28)], PAPER)
    c.polygon([(18.5, 3), (18.5, 8.5), (24, 8.5)], GREY_LIGHT)
    for y in (12, 16):
        c.rect(10, y, 20, y + 1, GREY_LIGHT)
    c.circle(23, 23, 7.5, GREEN)
    c.rect(22, 18, 24, 28, PAPER)
    c.rect(18, 22, 28, 24, PAPER)
    return c


def icon_aspect():
    """A wide and a narrow screen overlapping."""
    c = Canvas(32, 32)
    c.rounded_rect(1, 5, 22.99, 17.99, 1.5, DARK)
    c.rect(2, 6, 22, 17, BLUE_LIGHT)
    c.rounded_rect(12, 13, 30.99, 27.99, 1.5, DARK)
    c.rect(13, 14, 30, 27, BLUE)
    c.polygon([(19, 17), (19, 24), (25, 20.5)], PAPER)
    return c


def screen(width, height, label):
    """A screen of the given picture size with its ratio written on it, on a
    stand; the canvas is a little larger than the picture."""
    margin = 6
    c = Canvas(width + 2 * margin, height + 2 * margin + 14)
    x0, y0 = margin, margin
    c.rounded_rect(x0 - 4, y0 - 4, x0 + width + 3.99, y0 + height + 3.99, 4, DARK)
    for y in range(height):
        t = y / max(1, height - 1)
        colour = tuple(round(a + (b - a) * t) for a, b in zip(BLUE_LIGHT, BLUE))
        c.rect(x0, y0 + y, x0 + width, y0 + y + 1, colour)
    # Hills and a sun: a picture in the frame.
    c.circle(x0 + width * 0.78, y0 + height * 0.28, height * 0.12, YELLOW)
    c.polygon([(x0, y0 + height), (x0, y0 + height * 0.7), (x0 + width * 0.35, y0 + height * 0.45),
               (x0 + width * 0.7, y0 + height * 0.75), (x0 + width, y0 + height * 0.6),
               (x0 + width, y0 + height)], scaled(GREEN, 0.8))
    scale = 3
    tw = text_width(label, scale)
    tx = x0 + (width - tw) // 2
    ty = y0 + (height - 7 * scale) // 2
    c.rounded_rect(tx - 5, ty - 4, tx + tw + 4.99, ty + 7 * scale + 3.99, 3, (0, 0, 0, 110))
    c.text(tx, ty, label, scale, PAPER)
    bottom = y0 + height + 4
    cx = x0 + width // 2
    c.rect(cx - 5, bottom, cx + 5, bottom + 7, scaled(GREY, 1.2))
    c.rounded_rect(cx - 18, bottom + 6, cx + 17.99, bottom + 9.99, 2, GREY)
    return c


PICTURES = {
    "32x32_halvern_settings.png": icon_settings,
    "32x32_selectfileorder.png": icon_file_order,
    "32x32_create_new_project.png": icon_new_project,
    "32x32_select_aspect_ratio.png": icon_aspect,
    "16_9_icon.png": lambda: screen(128, 72, "16:9"),
    "4_3_icon.png": lambda: screen(96, 72, "4:3"),
}


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    skin = os.path.join(argv[1], "skins", "default")
    try:
        os.makedirs(skin, exist_ok=True)
        for name, fn in PICTURES.items():
            c = fn()
            write_png(os.path.join(skin, name), c.width, c.height, c.bytes())
    except OSError as e:
        sys.stderr.write(f"project_pictures.py: {e}\n")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
