#!/usr/bin/env python3
"""Draws the track list's skin bitmaps into skins/default/.

    tracklist_skin.py draw <data folder>
        (re)draws the film-strip edges, drop markers and scroll arrows of the
        strip, the zoom buttons, the position markers and the time bubble,
        the ruler's background, the grey subtitle mask, the missing-picture
        sign and the context menu's
        icons (the delete icon into skins/graphics); the results are
        committed.

Standard library only; the drawing primitives are those of pictures.py.
"""

import os
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pictures import Canvas, write_png  # noqa: E402

FILM = (46, 46, 50)
HOLE = (214, 214, 210)
RED = (224, 27, 36)
RED_DARK = (165, 29, 45)
GREEN = (38, 162, 105)
GREEN_DARK = (26, 112, 72)
WHITE = (255, 255, 255)
ORANGE = (255, 120, 0)
GLASS = (153, 193, 241)
RIM = (61, 56, 70)
HOVER_RIM = (26, 95, 180)


def film_edge(bottom):
    """A 32 x 12 tile of film edge with two sprocket holes."""
    c = Canvas(32, 12)
    c.rect(0, 0, 32, 12, FILM)
    y0 = 4 if not bottom else 3
    for x in (4, 20):
        c.rounded_rect(x, y0, x + 8, y0 + 5, 1.5, HOLE)
    edge = 11 if not bottom else 0
    c.rect(0, edge, 32, edge + 1, (20, 20, 22))
    return c


def drop_marker(pointing_down):
    """A 15 x 12 orange triangle that points at the drop place."""
    c = Canvas(15, 12)
    if pointing_down:
        c.polygon([(0.5, 0.5), (14.5, 0.5), (7.5, 11.5)], RED_DARK)
        c.polygon([(2.5, 1.5), (12.5, 1.5), (7.5, 9.5)], ORANGE)
    else:
        c.polygon([(0.5, 11.5), (14.5, 11.5), (7.5, 0.5)], RED_DARK)
        c.polygon([(2.5, 10.5), (12.5, 10.5), (7.5, 2.5)], ORANGE)
    return c


def scroll_arrow(direction):
    """A translucent dark plate with a white arrow: 16 x 32 or 32 x 16."""
    wide = direction in ("top", "bottom")
    w, h = (32, 16) if wide else (16, 32)
    c = Canvas(w, h)
    c.rounded_rect(0, 0, w - 1, h - 1, 4, (30, 30, 34, 170))
    shapes = {
        "left": [(3, 16), (12, 7), (12, 25)],
        "right": [(13, 16), (4, 7), (4, 25)],
        "top": [(16, 3), (7, 12), (25, 12)],
        "bottom": [(16, 13), (7, 4), (25, 4)],
    }
    c.polygon(shapes[direction], WHITE)
    return c


def zoom_button(plus, hover):
    """A 24 x 24 magnifier with a plus or a minus in its glass."""
    c = Canvas(24, 24)
    c.rounded_rect(0, 0, 23, 23, 4, (250, 250, 250, 235) if hover else (230, 230, 230, 200))
    rim = HOVER_RIM if hover else RIM
    c.line(14.5, 14.5, 20.5, 20.5, 3.2, rim)
    c.circle(10, 10, 7.5, rim)
    c.circle(10, 10, 5.8, GLASS if not hover else (200, 225, 255))
    c.rect(6, 9, 15, 11, rim)
    if plus:
        c.rect(9, 6, 11, 15, rim)
    return c


def marker_flag(colour, dark):
    """A 12 x 14 flag on the marker's line: pennant right of the pole."""
    c = Canvas(12, 14)
    c.polygon([(0, 0.5), (11.5, 4.5), (0, 8.5)], dark)
    c.polygon([(0, 2), (9, 4.5), (0, 7)], colour)
    return c


def time_bubble():
    """The 44 x 22 bubble behind the pointer's time read-out."""
    c = Canvas(44, 22)
    c.rounded_rect(0, 0, 43, 21, 5, (90, 20, 24, 230))
    c.rounded_rect(1, 1, 42, 20, 4, (200, 30, 40, 230))
    return c


def ruler_background():
    """16 x 24: a dark vertical gradient under the light ticks; stretched
    to the ruler."""
    c = Canvas(16, 24)
    c.vgradient((78, 78, 84, 255), (42, 42, 46, 255))
    return c


def subtitle_mask():
    """24 x 16 grey mask, tinted by the skin; a nine-patch with 8-pixel
    margins: a light body inside a darker rim, rounded corners."""
    c = Canvas(24, 16)
    c.rounded_rect(0, 0, 23, 15, 4, (150, 150, 150))
    c.rounded_rect(1, 1, 22, 14, 3, (235, 235, 235))
    c.rect(3, 2, 21, 4, (255, 255, 255))
    return c


def film_frame(c):
    """A small film frame in the 16 x 16 menu icons' lower left."""
    c.rounded_rect(1, 4, 11, 14, 1.5, FILM)
    c.rect(3, 6, 9, 12, GLASS)


def menu_add():
    """A film frame with a green plus."""
    c = Canvas(16, 16)
    film_frame(c)
    c.rect(11, 1, 13, 9, GREEN_DARK)
    c.rect(8, 4, 16, 6, GREEN_DARK)
    return c


def menu_begin_end():
    """A film frame between two red brackets: edit the span."""
    c = Canvas(16, 16)
    film_frame(c)
    for x in (0, 14):
        c.rect(x, 2, x + 2, 16, RED)
    return c


def menu_transition_settings():
    """Two overlapping frames, the front one half faded."""
    c = Canvas(16, 16)
    c.rounded_rect(5, 1, 15, 11, 1.5, RIM)
    c.rect(7, 3, 13, 9, (246, 211, 45))
    c.rounded_rect(1, 5, 11, 15, 1.5, (46, 46, 50, 200))
    c.rect(3, 7, 9, 13, (153, 193, 241, 200))
    return c


def missing_picture():
    """48 x 40: a picture frame with its landscape, and a question mark over
    it, for a picture of the project that cannot be read."""
    c = Canvas(48, 40)
    c.rounded_rect(2, 2, 45.99, 37.99, 3, (196, 196, 192))
    c.rect(5, 5, 43, 35, (120, 120, 124))
    c.polygon([(5, 35), (17, 18), (25, 28), (31, 22), (43, 35)], (150, 150, 154))
    c.circle(35, 12, 3.5, (170, 170, 166))
    c.circle(24, 20, 11, ORANGE)
    c.text(19, 13, "?", 2, WHITE)
    return c


def menu_remove():
    """A red cross."""
    c = Canvas(16, 16)
    c.line(3, 3, 13, 13, 2.5, RED)
    c.line(13, 3, 3, 13, 2.5, RED)
    return c


MENU_ICONS = {
    "16x16_video_add.png": menu_add,
    "16x16_video_beginend.png": menu_begin_end,
    "16x16_transition_settings.png": menu_transition_settings,
}
ART_ICONS = {
    "16x16_Remove (Delete).png": menu_remove,
}

BITMAPS = {
    "strip_movie_top.png": lambda: film_edge(False),
    "strip_movie_bottom.png": lambda: film_edge(True),
    "strip_movie_marking_top.png": lambda: drop_marker(True),
    "strip_movie_marking_bottom.png": lambda: drop_marker(False),
    "strip_arrows_left.png": lambda: scroll_arrow("left"),
    "strip_arrows_right.png": lambda: scroll_arrow("right"),
    "strip_arrows_top.png": lambda: scroll_arrow("top"),
    "strip_arrows_bottom.png": lambda: scroll_arrow("bottom"),
    "Zoom_in_normal.png": lambda: zoom_button(True, False),
    "Zoom_in_hover.png": lambda: zoom_button(True, True),
    "Zoom_out_normal.png": lambda: zoom_button(False, False),
    "Zoom_out_hover.png": lambda: zoom_button(False, True),
    "timeline_marking_play.png": lambda: marker_flag(RED, RED_DARK),
    "timeline_marking_edit.png": lambda: marker_flag(GREEN, GREEN_DARK),
    "timeline_marking_select.png": time_bubble,
    "timelinerow_background.png": ruler_background,
    "subtitle.png": subtitle_mask,
    "missing_picture.png": missing_picture,
}


def draw(data):
    skin = os.path.join(data, "skins", "default")
    os.makedirs(skin, exist_ok=True)
    for name, fn in list(BITMAPS.items()) + list(MENU_ICONS.items()):
        c = fn()
        write_png(os.path.join(skin, name), c.width, c.height, c.bytes())
    art = os.path.join(data, "skins", "graphics")
    os.makedirs(art, exist_ok=True)
    for name, fn in ART_ICONS.items():
        c = fn()
        write_png(os.path.join(art, name), c.width, c.height, c.bytes())


def main(argv):
    try:
        if len(argv) == 3 and argv[1] == "draw":
            draw(argv[2])
        else:
            sys.stderr.write(__doc__)
            return 2
    except (OSError, ValueError, zlib.error) as e:
        sys.stderr.write(f"tracklist_skin.py: {e}\n")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
