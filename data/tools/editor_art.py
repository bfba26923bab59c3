#!/usr/bin/env python3
"""Draws the graphic editor's menu and context-menu icons.

    editor_art.py draw <data folder>
        (re)draws the 16 x 16 icons of the editor's Edit and Element menus,
        its tool bar and its context menu into skins/graphics/ (clipboard,
        background, quarter turns, flips, play and stop, acquire), the
        download's 24 x 24 folder and the recent pictures' 128 x 96
        thumbnail frame; the results are committed.

One style with the tool bar icons of skins.py: flat, light, with alpha.
Standard library only.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pictures import Canvas  # noqa: E402
from skins import (BLUE, BLUE_DARK, BLUE_LIGHT, DARK, GREEN, GREY, GREY_LIGHT,  # noqa: E402
                   PAPER, RED, YELLOW, ring, save, scaled)


def sheet(c, x0, y0, x1, y1, colour=PAPER):
    c.rect(x0, y0, x1, y1, scaled(GREY, 1.1))
    c.rect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, colour)


def picture(c, x0, y0, x1, y1):
    """A small landscape: sky, sun and a hill."""
    c.rect(x0, y0, x1, y1, scaled(BLUE_DARK, 0.9))
    c.rect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, BLUE_LIGHT)
    c.circle(x1 - 4, y0 + 4, 1.6, YELLOW)
    c.polygon([(x0 + 1, y1 - 1), (x0 + 5, y1 - 6), (x1 - 1, y1 - 1)], GREEN)


def cross(c, cx, cy, r, colour):
    c.line(cx - r, cy - r, cx + r, cy + r, 2.0, colour)
    c.line(cx - r, cy + r, cx + r, cy - r, 2.0, colour)


def edit():
    c = Canvas(16, 16)
    sheet(c, 1, 1, 12, 15)
    for y in (4, 7, 10):
        c.rect(3, y, 10, y + 1, GREY_LIGHT)
    c.line(6, 13, 14, 5, 2.6, scaled(YELLOW, 0.85))
    c.polygon([(4.5, 14.5), (5, 12), (7, 14)], DARK)
    return c


def clear_content():
    c = Canvas(16, 16)
    sheet(c, 1, 1, 13, 15)
    cross(c, 11, 11, 3, RED)
    return c


def background():
    c = Canvas(16, 16)
    picture(c, 0, 2, 16, 14)
    return c


def clear_background():
    c = background()
    cross(c, 11.5, 11.5, 3, RED)
    return c


def cut():
    c = Canvas(16, 16)
    c.line(5, 1, 10, 10, 1.6, GREY)
    c.line(11, 1, 6, 10, 1.6, GREY)
    ring(c, 4.5, 12, 1.3, 2.6, DARK)
    ring(c, 11.5, 12, 1.3, 2.6, DARK)
    return c


def copy():
    c = Canvas(16, 16)
    sheet(c, 1, 1, 10, 11)
    sheet(c, 6, 5, 15, 15, BLUE_LIGHT)
    return c


def paste():
    c = Canvas(16, 16)
    c.rect(2, 2, 13, 15, scaled(YELLOW, 0.6))
    c.rect(3, 3, 12, 14, scaled(YELLOW, 0.85))
    c.rect(5, 1, 10, 4, GREY)
    sheet(c, 7, 6, 15, 15)
    return c


def duplicate():
    c = Canvas(16, 16)
    sheet(c, 1, 1, 10, 10, BLUE_LIGHT)
    sheet(c, 6, 6, 15, 15, BLUE_LIGHT)
    c.rect(9, 10, 12, 11, BLUE_DARK)
    c.rect(10, 9, 11, 12, BLUE_DARK)
    return c


def rotate(left):
    c = Canvas(16, 16)
    sheet(c, 4, 5, 12, 15, BLUE_LIGHT)
    if left:
        ring(c, 9, 7, 3.2, 4.8, BLUE, math.pi, 1.1 * math.pi)
        c.polygon([(1.5, 5), (7, 5), (4.2, 9)], BLUE_DARK)
    else:
        ring(c, 7, 7, 3.2, 4.8, BLUE, 1.9 * math.pi, 1.1 * math.pi)
        c.polygon([(9, 5), (14.5, 5), (11.8, 9)], BLUE_DARK)
    return c


def mirror(axis_x):
    """Flip vertical mirrors across a horizontal line, flip horizontal
    across a vertical one."""
    c = Canvas(16, 16)
    if axis_x:
        c.polygon([(3, 6), (13, 6), (8, 1)], BLUE)
        c.polygon([(3, 10), (13, 10), (8, 15)], BLUE_LIGHT)
        c.rect(1, 7, 15, 9, DARK)
    else:
        c.polygon([(6, 3), (6, 13), (1, 8)], BLUE)
        c.polygon([(10, 3), (10, 13), (15, 8)], BLUE_LIGHT)
        c.rect(7, 1, 9, 15, DARK)
    return c


def play():
    c = Canvas(16, 16)
    c.circle(8, 8, 7.5, scaled(GREEN, 0.8))
    c.polygon([(6, 4), (6, 12), (12.5, 8)], PAPER)
    return c


def stop():
    c = Canvas(16, 16)
    c.circle(8, 8, 7.5, scaled(RED, 0.9))
    c.rect(5, 5, 11, 11, PAPER)
    return c


def acquire():
    """A picture coming in: a frame with an arrow into it."""
    c = Canvas(16, 16)
    picture(c, 0, 5, 12, 15)
    c.line(15, 1, 9.5, 6.5, 2.0, BLUE_DARK)
    c.polygon([(7.5, 8.5), (8, 4), (12, 8)], BLUE_DARK)
    return c


def open_folder():
    """The download's status picture: an open folder with an arrow into it."""
    c = Canvas(24, 24)
    c.rect(1, 6, 10, 9, scaled(YELLOW, 0.8))
    c.rect(1, 8, 21, 22, scaled(YELLOW, 0.85))
    c.polygon([(4, 12), (23, 12), (20, 22), (1, 22)], YELLOW)
    c.line(18, 1, 13, 6, 2.0, BLUE_DARK)
    c.polygon([(10.5, 9), (11, 3.5), (16, 8)], BLUE_DARK)
    return c


def template_background():
    """The recent pictures' thumbnail frame: a light card with a soft
    shadow, transparent around it."""
    c = Canvas(128, 96)
    c.rounded_rect(1, 2, 128, 96, 5, (0, 0, 0, 60))
    c.rounded_rect(0, 0, 127, 94, 5, scaled(GREY, 1.2))
    c.rounded_rect(1, 1, 126, 93, 4, PAPER)
    return c


ART = {
    "16x16_edit.png": edit,
    "16x16_clear_content.png": clear_content,
    "16x16_background.png": background,
    "16x16_clear_background.png": clear_background,
    "16x16_Cut.png": cut,
    "16x16_Copy.png": copy,
    "16x16_Paste from Clipboard.png": paste,
    "16x16_duplicate.png": duplicate,
    "16x16_RotateLeft.png": lambda: rotate(True),
    "16x16_RotateRight.png": lambda: rotate(False),
    "16x16_mirror_x.png": lambda: mirror(True),
    "16x16_mirror_y.png": lambda: mirror(False),
    "16x16_play_normal.png": play,
    "16x16_stop_normal.png": stop,
    "16x16_acquire.png": acquire,
    "24x24_Open.png": open_folder,
    "template_background.png": template_background,
}


def draw(data):
    art = os.path.join(data, "skins", "graphics")
    os.makedirs(art, exist_ok=True)
    for name, fn in ART.items():
        save(os.path.join(art, name), fn())


def main(argv):
    if len(argv) == 3 and argv[1] == "draw":
        draw(argv[2])
        return 0
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
