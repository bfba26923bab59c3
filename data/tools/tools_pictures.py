#!/usr/bin/env python3
"""Draws the editing tools' skin pictures.

    tools_pictures.py draw <data folder>
        (re)draws in skins/default/ the 32 x 32 icons of the subtitle
        element, title and Ken Burns dialogs and the 48 x 48 icons of the
        built-in Ken Burns templates with the user template's icon; the
        results are committed.

Standard library only; the drawing primitives are those of pictures.py.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pictures import Canvas, write_png  # noqa: E402
from skins import (  # noqa: E402
    BLUE_DARK, BLUE_LIGHT, DARK, GREEN, GREY, GREY_LIGHT, ORANGE, PAPER, RED, YELLOW)


def picture(c, x0, y0, x1, y1):
    """A small landscape photo: sky, sun and a hill."""
    c.rounded_rect(x0, y0, x1, y1, 2, GREY)
    c.rect(int(x0) + 2, int(y0) + 2, int(x1) - 1, int(y1) - 1, BLUE_LIGHT)
    w = x1 - x0
    h = y1 - y0
    c.circle(x0 + w * 0.72, y0 + h * 0.3, h * 0.12, YELLOW)
    c.polygon([(x0 + 2, y1 - 2), (x0 + w * 0.35, y0 + h * 0.5),
               (x0 + w * 0.6, y0 + h * 0.75), (x1 - 2, y1 - 2)], GREEN)


def frame(c, x0, y0, x1, y1, colour, width=1.6):
    c.line(x0, y0, x1, y0, width, colour)
    c.line(x1, y0, x1, y1, width, colour)
    c.line(x1, y1, x0, y1, width, colour)
    c.line(x0, y1, x0, y0, width, colour)


def arrow(c, ax, ay, bx, by, colour):
    c.line(ax, ay, bx, by, 2.2, colour)
    dx, dy = bx - ax, by - ay
    length = max((dx * dx + dy * dy) ** 0.5, 1e-6)
    ux, uy = dx / length, dy / length
    px, py = -uy, ux
    c.polygon([(bx + ux * 3, by + uy * 3), (bx - ux * 3 + px * 4, by - uy * 3 + py * 4),
               (bx - ux * 3 - px * 4, by - uy * 3 - py * 4)], colour)


def icon_edit_graphical_element():
    """A text line on a picture with a clock beside it."""
    c = Canvas(32, 32)
    picture(c, 1, 4, 25, 22)
    c.rect(4, 17, 22, 20, DARK)
    c.circle(23, 23, 8, BLUE_DARK)
    c.circle(23, 23, 6.4, PAPER)
    c.line(23, 23, 23, 18.5, 1.4, DARK)
    c.line(23, 23, 26.5, 24.5, 1.4, DARK)
    return c


def icon_edit_title():
    """A large T on a page."""
    c = Canvas(32, 32)
    c.rounded_rect(4, 2, 27.99, 29.99, 2, GREY)
    c.rect(6, 4, 26, 28, PAPER)
    c.rect(9, 8, 23, 11, BLUE_DARK)
    c.rect(14, 11, 18, 23, BLUE_DARK)
    c.rect(9, 25, 23, 26, GREY_LIGHT)
    return c


def icon_kenburns_settings():
    """A picture with a start and an end frame joined by an arrow."""
    c = Canvas(32, 32)
    picture(c, 1, 5, 30.99, 26.99)
    frame(c, 4, 8, 15, 16, ORANGE)
    frame(c, 12, 12, 27, 23, RED)
    arrow(c, 9.5, 12, 17, 16, DARK)
    return c


def template(start, end):
    """A 48 x 48 template icon: the picture, the start frame in orange, the
    end frame in red and the arrow between their centres. Frames are
    (x0, y0, x1, y1) in the picture's 40 x 28 area."""
    c = Canvas(48, 48)
    ox, oy = 4, 10
    picture(c, ox, oy, ox + 39.99, oy + 27.99)
    (a0, b0, a1, b1), (e0, f0, e1, f1) = start, end
    frame(c, ox + a0, oy + b0, ox + a1, oy + b1, ORANGE)
    frame(c, ox + e0, oy + f0, ox + e1, oy + f1, RED)
    arrow(c, ox + (a0 + a1) / 2, oy + (b0 + b1) / 2, ox + (e0 + e1) / 2, oy + (f0 + f1) / 2, DARK)
    return c


def icon_user_template():
    """A picture with two frames and a small person: the user's own."""
    c = template((3, 3, 21, 16), (16, 10, 37, 25))
    c.circle(40, 8, 3.5, BLUE_DARK)
    c.rounded_rect(34, 12, 45.99, 18, 3, BLUE_DARK)
    return c


ICONS = {
    "32x32_edit_graphical_element.png": icon_edit_graphical_element,
    "32x32_edit_title.png": icon_edit_title,
    "32x32_kenburns_settings.png": icon_kenburns_settings,
    "48x48_kenburns_zoomin.png": lambda: template((2, 2, 38, 26), (11, 7, 29, 20)),
    "48x48_kenburns_zoomout.png": lambda: template((11, 7, 29, 20), (2, 2, 38, 26)),
    "48x48_kenburns_panleft.png": lambda: template((14, 4, 38, 24), (2, 4, 26, 24)),
    "48x48_kenburns_panright.png": lambda: template((2, 4, 26, 24), (14, 4, 38, 24)),
    "48x48_kenburns_panup.png": lambda: template((6, 9, 34, 26), (6, 2, 34, 19)),
    "48x48_kenburns_pandown.png": lambda: template((6, 2, 34, 19), (6, 9, 34, 26)),
    "48x48_kenburns_usertemplate.png": icon_user_template,
}


def draw(data):
    skin = os.path.join(data, "skins", "default")
    os.makedirs(skin, exist_ok=True)
    for name, fn in ICONS.items():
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
        sys.stderr.write(f"tools_pictures.py: {e}\n")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
