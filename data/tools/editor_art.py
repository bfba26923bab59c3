#!/usr/bin/env python3
"""Draws the graphic editor's art: the document view's zoom icons and the
play/stop pictures of the animation handle.

    editor_art.py <data folder>
        (re)draws skins/graphics/16x16_Zoom_All.png, 16x16_Zoom_Plus.png,
        16x16_Zoom_Minus.png and play_overlay_normal.png,
        play_overlay_hover.png, stop_overlay_normal.png,
        stop_overlay_hover.png (48 x 48, drawn centred in the handle's
        60 x 60 square); the results are committed.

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


OVERLAY = 48


def overlay_disc(hover):
    """A translucent dark disc with a light ring; brighter under the
    pointer."""
    c = Canvas(OVERLAY, OVERLAY)
    mid = OVERLAY / 2
    c.circle(mid, mid, 22, PAPER + ((235 if hover else 190),))
    c.circle(mid, mid, 19.5, (DARK if not hover else BLUE_DARK) + ((215 if hover else 170),))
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
    "16x16_Zoom_All.png": zoom_all,
    "16x16_Zoom_Plus.png": zoom_plus,
    "16x16_Zoom_Minus.png": zoom_minus,
    "play_overlay_normal.png": lambda: play_overlay(False),
    "play_overlay_hover.png": lambda: play_overlay(True),
    "stop_overlay_normal.png": lambda: stop_overlay(False),
    "stop_overlay_hover.png": lambda: stop_overlay(True),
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
