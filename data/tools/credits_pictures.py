#!/usr/bin/env python3
"""Draws the credits wizard's skin pictures.

    credits_pictures.py draw <data folder>
        (re)draws in skins/default/ the 32 x 32 header icons of the wizard's
        pages, the 120 x 80 pictures of the position and type choices and
        the screen frame of the page editors (a nine-patch with alpha); the
        results are committed.

Standard library only; the drawing primitives are those of pictures.py.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pictures import Canvas, write_png  # noqa: E402
from skins import (  # noqa: E402
    BLUE_DARK, BLUE_LIGHT, DARK, GREEN, GREY, ORANGE, PAPER, SCREEN, YELLOW)

WHITE = (255, 255, 255)


def photo(c, x0, y0, x1, y1):
    """A small landscape picture: sky, sun and a hill."""
    c.rect(x0, y0, x1, y1, BLUE_LIGHT)
    w = x1 - x0
    h = y1 - y0
    c.circle(x0 + w * 0.72, y0 + h * 0.3, h * 0.14, YELLOW)
    c.polygon([(x0, y1), (x0 + w * 0.35, y0 + h * 0.45), (x0 + w * 0.6, y0 + h * 0.7), (x1, y1)], GREEN)


def text_lines(c, x0, y0, x1, y1, rows, colour=WHITE):
    """Centred bars that stand for lines of credits."""
    step = (y1 - y0) / rows
    for i in range(rows):
        width = (x1 - x0) * (0.8 if i % 3 == 0 else 0.55)
        cx = (x0 + x1) / 2
        y = y0 + step * i + step * 0.3
        c.rect(int(cx - width / 2), int(y), int(cx + width / 2), int(y + max(2, step * 0.35)), colour)


def screen(c, x0, y0, x1, y1):
    c.rounded_rect(x0 - 2, y0 - 2, x1 + 2, y1 + 2, 3, DARK)
    c.rect(x0, y0, x1, y1, SCREEN)


def filmstrip(c, x0, y0, x1, y1, count):
    """The show as a row of pictures."""
    w = (x1 - x0) / count
    for i in range(count):
        photo(c, int(x0 + i * w + 2), y0, int(x0 + (i + 1) * w - 2), y1)


def position(end):
    c = Canvas(120, 80)
    credits = (70, 10, 116, 70) if end else (4, 10, 50, 70)
    strip = (4, 26, 66, 54) if end else (54, 26, 116, 54)
    filmstrip(c, *strip, 2)
    screen(c, *credits)
    text_lines(c, credits[0] + 4, credits[1] + 6, credits[2] - 4, credits[3] - 6, 6)
    return c


def kind(fading):
    c = Canvas(120, 80)
    if fading:
        for i, (dx, alpha) in enumerate(((0, 120), (12, 190), (24, 255))):
            x0, y0 = 8 + dx, 8 + dx // 2
            c.rounded_rect(x0, y0, x0 + 76, y0 + 50, 3, DARK[:3] + (alpha,))
            c.rect(x0 + 2, y0 + 2, x0 + 74, y0 + 48, SCREEN[:3] + (alpha,))
            text_lines(c, x0 + 10, y0 + 10, x0 + 66, y0 + 40, 3, WHITE[:3] + (alpha,))
    else:
        screen(c, 20, 6, 100, 74)
        text_lines(c, 26, 10, 94, 70, 9)
        c.polygon([(104, 30), (116, 30), (110, 20)], ORANGE)
        c.rect(108, 30, 112, 56, ORANGE)
    return c


def icon_position():
    c = Canvas(32, 32)
    filmstrip(c, 2, 10, 20, 22, 2)
    screen(c, 21, 6, 30, 26)
    text_lines(c, 22, 8, 29, 24, 4)
    return c


def icon_type():
    c = Canvas(32, 32)
    screen(c, 4, 3, 24, 29)
    text_lines(c, 6, 5, 22, 27, 5)
    c.polygon([(25, 14), (31, 14), (28, 8)], ORANGE)
    c.rect(27, 14, 29, 24, ORANGE)
    return c


def icon_background():
    c = Canvas(32, 32)
    c.rounded_rect(2, 4, 30, 28, 3, GREY)
    c.rect(4, 6, 16, 26, BLUE_DARK)
    photo(c, 16, 6, 28, 26)
    text_lines(c, 6, 10, 26, 22, 3, PAPER)
    return c


def icon_edit():
    c = Canvas(32, 32)
    screen(c, 3, 5, 25, 27)
    text_lines(c, 5, 8, 23, 24, 4)
    c.polygon([(20, 28), (29, 13), (31, 15), (23, 29)], ORANGE)
    c.polygon([(20, 28), (23, 29), (19, 31)], PAPER)
    return c


def overlay():
    """The screen frame around a credits page: a nine-patch whose middle is
    the transparent page window (16, 16, 16 and 62 pixels of frame)."""
    c = Canvas(48, 96)
    c.rounded_rect(0, 0, 48, 96, 8, DARK[:3] + (235,))
    c.rounded_rect(4, 4, 44, 92 - 46, 5, SCREEN[:3] + (235,))
    for y in range(16, 96 - 62):
        for x in range(16, 48 - 16):
            c.px[(y * 48 + x) * 4 + 3] = 0
    c.rect(14, 96 - 40, 34, 96 - 34, GREY[:3] + (235,))
    c.circle(24, 96 - 20, 6, GREY[:3] + (235,))
    return c


PICTURES = {
    "32x32_creditswizard_editscrolling.png": icon_edit,
    "creditsoverlay.png": overlay,
    "32x32_creditswizard_selectposition.png": icon_position,
    "32x32_creditswizard_selecttype.png": icon_type,
    "32x32_creditswizard_selectbackground.png": icon_background,
    "credits_beginning.png": lambda: position(False),
    "credits_ending.png": lambda: position(True),
    "credits_scrolling.png": lambda: kind(False),
    "credits_fading.png": lambda: kind(True),
}


def draw(data):
    skin = os.path.join(data, "skins", "default")
    os.makedirs(skin, exist_ok=True)
    for name, fn in PICTURES.items():
        c = fn()
        write_png(os.path.join(skin, name), c.width, c.height, c.bytes())


def main(argv):
    try:
        if len(argv) == 3 and argv[1] == "draw":
            draw(argv[2])
        else:
            sys.stderr.write(__doc__)
            return 2
    except OSError as e:
        sys.stderr.write(f"credits_pictures.py: {e}\n")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
