#!/usr/bin/env python3
"""Draws the shell's pictures: the start-up splash, the language dialog's
header, the about box's logo and the problem report's logo.

    shell_pictures.py <data folder>
        (re)draws skins/default/splash.png, skins/default/SelectLanguageTitle.png,
        skins/default/aboutdialog.png and misc/corvantaLogo.png; the results
        are committed.

Uses the canvas and PNG writer of pictures.py (standard library only).
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pictures  # noqa: E402

# Letters the 5 x 7 font of pictures.py lacks.
pictures.FONT.update({
    "C": [0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E],
    "G": [0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F],
    "L": [0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F],
    "M": [0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11],
    "N": [0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11],
    "O": [0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E],
    "S": [0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E],
    "T": [0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04],
    "U": [0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E],
    "D": [0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E],
    "H": [0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11],
    "K": [0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11],
    "W": [0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A],
    ".": [0, 0, 0, 0, 0, 0x0C, 0x0C],
})

Canvas = pictures.Canvas
text_width = pictures.text_width


def film_strip(c, y, height, colour):
    """A band of film with sprocket holes across the whole width."""
    c.rect(0, y, c.width, y + height, colour)
    hole = max(4, height // 5)
    for x in range(6, c.width, hole * 3):
        c.rect(x, y + hole // 2, x + hole * 2, y + hole // 2 + hole, (250, 246, 236))
        c.rect(x, y + height - hole // 2 - hole, x + hole * 2, y + height - hole // 2,
               (250, 246, 236))


def splash():
    """The start-up picture: 520 x 300, opaque."""
    c = Canvas(520, 300, (0, 0, 0, 255))
    c.vgradient((32, 58, 96), (12, 20, 38))
    film_strip(c, 196, 46, (20, 20, 24))
    # Three frames in the strip, each a small landscape.
    for i, sky in enumerate([(120, 170, 220), (236, 160, 92), (150, 120, 200)]):
        x0 = 70 + i * 134
        c.rect(x0, 206, x0 + 112, 232, sky)
        c.rect(x0, 224, x0 + 112, 232, (60, 110, 60))
    label = "VELMORA"
    scale = 8
    x = (c.width - text_width(label, scale)) // 2
    c.text(x + 3, 63, label, scale, (0, 0, 0, 120))
    c.text(x, 60, label, scale, (255, 255, 255))
    maker = "CORVANTA"
    c.text((c.width - text_width(maker, 3)) // 2, 140, maker, 3, (236, 190, 92))
    c.rect(0, 288, c.width, 300, (236, 190, 92))
    return c


def language_title():
    """The language dialog's header: 420 x 60."""
    c = Canvas(420, 60, (0, 0, 0, 255))
    c.vgradient((48, 84, 132), (24, 42, 70))
    label = "SELECT LANGUAGE"
    c.text(20, 20, label, 3, (255, 255, 255))
    for i, colour in enumerate([(0, 0, 0), (221, 0, 0), (255, 206, 0)]):
        c.rect(330 + i * 22, 18, 348 + i * 22, 42, colour)
    return c


def about_logo():
    """The about box's logo: 499 x 110, opaque; the box takes its width."""
    c = Canvas(499, 110, (0, 0, 0, 255))
    c.vgradient((32, 58, 96), (12, 20, 38))
    film_strip(c, 78, 26, (20, 20, 24))
    for i, sky in enumerate([(120, 170, 220), (236, 160, 92), (150, 120, 200), (110, 190, 150)]):
        x0 = 40 + i * 112
        c.rect(x0, 87, x0 + 90, 96, sky)
        c.rect(x0, 93, x0 + 90, 96, (60, 110, 60))
    label = "VELMORA"
    x = (c.width - text_width(label, 6)) // 2
    c.text(x + 2, 18, label, 6, (0, 0, 0, 120))
    c.text(x, 16, label, 6, (255, 255, 255))
    c.rect(0, 106, c.width, 110, (236, 190, 92))
    return c


def logo():
    """The maker's logo on the problem report page: 200 x 48."""
    c = Canvas(200, 48)
    c.rounded_rect(0, 0, 47.99, 47.99, 10, (32, 58, 96))
    c.circle(24, 24, 13, (236, 190, 92))
    c.circle(29, 24, 10, (32, 58, 96))
    c.text(58, 14, "CORVANTA", 3, (32, 58, 96))
    return c


PICTURES = {
    os.path.join("skins", "default", "splash.png"): splash,
    os.path.join("skins", "default", "SelectLanguageTitle.png"): language_title,
    os.path.join("skins", "default", "aboutdialog.png"): about_logo,
    os.path.join("misc", "corvantaLogo.png"): logo,
}


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    for name, fn in PICTURES.items():
        path = os.path.join(argv[1], name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        c = fn()
        pictures.write_png(path, c.width, c.height, c.bytes())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
