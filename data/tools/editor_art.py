#!/usr/bin/env python3
"""Draws the graphic editor's art: the document view's zoom icons.

    editor_art.py <data folder>
        (re)draws skins/graphics/16x16_Zoom_All.png, 16x16_Zoom_Plus.png and
        16x16_Zoom_Minus.png; the results are committed.

Standard library only; the canvas and palette of pictures.py and skins.py.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pictures import Canvas, write_png  # noqa: E402
from skins import BLUE_DARK, BLUE_LIGHT, DARK, GREEN, PAPER  # noqa: E402


def magnifier():
    """A lens at the top-left with its handle towards the bottom-right."""
    c = Canvas(16, 16)
    c.line(10, 10, 14.5, 14.5, 2.8, DARK)
    c.circle(6.5, 6.5, 5.5, BLUE_DARK)
    c.circle(6.5, 6.5, 4.2, PAPER)
    c.circle(6.5, 6.5, 3.6, BLUE_LIGHT + (170,))
    return c


def zoom_all():
    """The lens over a frame: the whole document."""
    c = magnifier()
    c.rect(4, 4, 9, 5, DARK)
    c.rect(4, 8, 9, 9, DARK)
    c.rect(4, 4, 5, 9, DARK)
    c.rect(8, 4, 9, 9, DARK)
    return c


def zoom_plus():
    c = magnifier()
    c.line(4, 6.5, 9, 6.5, 1.6, GREEN)
    c.line(6.5, 4, 6.5, 9, 1.6, GREEN)
    return c


def zoom_minus():
    c = magnifier()
    c.line(4, 6.5, 9, 6.5, 1.6, DARK)
    return c


ART = {
    "16x16_Zoom_All.png": zoom_all,
    "16x16_Zoom_Plus.png": zoom_plus,
    "16x16_Zoom_Minus.png": zoom_minus,
}


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    folder = os.path.join(argv[1], "skins", "graphics")
    try:
        os.makedirs(folder, exist_ok=True)
        for name, draw in ART.items():
            c = draw()
            write_png(os.path.join(folder, name), c.width, c.height, c.bytes())
    except OSError as e:
        sys.stderr.write(f"editor_art.py: {e}\n")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
