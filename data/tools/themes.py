#!/usr/bin/env python3
"""Draws the sample theme packages and the theme list's background bitmap.

    themes.py draw <data folder>
        (re)writes themes/*.halvtheme and skins/default/
        theme_thumb_background.png; the results are committed.

A package is a zip archive: "theme.xml" (settings, the thumbnail's entry
name and one graphic document for 4:3 and one for 16:9), the pictures the
documents name and the rich texts of their text elements. Elements carry
the category tags "halv.CThemeCategory.logo" (logos) and
"halv.CThemeCategory.tc_subtitle" (subtitle decorations). Archive entries
get a fixed date so that drawing again gives the same bytes.

Standard library only; the drawing primitives are those of pictures.py.
"""

import math
import os
import sys
import tempfile
import zipfile
import zlib
from xml.sax.saxutils import escape, quoteattr

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pictures import Canvas, write_png  # noqa: E402

LOGO_TAG = "halv.CThemeCategory.logo"
SUBTITLE_TAG = "halv.CThemeCategory.tc_subtitle"
FIXED_DATE = (2026, 1, 1, 0, 0, 0)

# Page sizes of the two formats in document units.
PAGES = {"format_43": (160, 120), "format_169": (160, 90)}


# --- Pictures ----------------------------------------------------------------


def png_bytes(c):
    """The canvas as PNG file bytes (written through pictures.write_png)."""
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "picture.png")
        write_png(path, c.width, c.height, c.bytes())
        with open(path, "rb") as f:
            return f.read()


def star(c, cx, cy, r_out, r_in, colour, points=5):
    pts = []
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        a = -math.pi / 2 + i * math.pi / points
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    c.polygon(pts, colour)


def gold_seal():
    """A round gold seal with a white star: the classic theme's logo."""
    c = Canvas(96, 96)
    c.circle(48, 48, 46, (120, 84, 20, 255))
    c.circle(48, 48, 42, (222, 178, 72, 255))
    c.circle(48, 48, 34, (246, 214, 120, 255))
    star(c, 48, 50, 26, 11, (255, 255, 255, 255))
    return c


def frame_bar(width, height):
    """A dark translucent band with two gold rules: the title's backdrop."""
    c = Canvas(width, height)
    for y in range(height):
        t = y / max(1, height - 1)
        alpha = round(150 + 60 * math.sin(t * math.pi))
        c.rect(0, y, width, y + 1, (20, 18, 30, alpha))
    c.rect(0, 3, width, 5, (222, 178, 72, 255))
    c.rect(0, height - 5, width, height - 3, (222, 178, 72, 255))
    return c


def corner_logo():
    """A rounded blue tile with a white camera lens: the logos theme."""
    c = Canvas(96, 96)
    c.rounded_rect(2, 2, 94, 94, 18, (26, 95, 180, 235))
    c.rounded_rect(8, 8, 88, 88, 14, (53, 132, 228, 235))
    c.circle(48, 50, 26, (255, 255, 255, 255))
    c.circle(48, 50, 18, (26, 95, 180, 255))
    c.circle(48, 50, 9, (153, 193, 241, 255))
    c.rounded_rect(62, 16, 80, 26, 3, (255, 255, 255, 255))
    return c


def ribbon(width, height):
    """A red ribbon with folded ends: the subtitle decoration theme."""
    c = Canvas(width, height)
    fold = height * 0.45
    c.polygon([(0, height * 0.2), (fold * 2, height * 0.2), (fold * 2, height * 0.95),
               (0, height * 0.95), (fold, height * 0.575)], (140, 20, 32, 255))
    c.polygon([(width, height * 0.2), (width - fold * 2, height * 0.2),
               (width - fold * 2, height * 0.95), (width, height * 0.95),
               (width - fold, height * 0.575)], (140, 20, 32, 255))
    c.rect(int(fold * 1.2), 0, int(width - fold * 1.2), int(height * 0.78),
           (224, 27, 36, 255))
    c.rect(int(fold * 1.2), 4, int(width - fold * 1.2), 6, (255, 190, 190, 255))
    return c


def thumbnail(draw):
    c = Canvas(128, 72, (0, 0, 0, 255))
    c.vgradient((90, 110, 140), (30, 40, 60))
    draw(c)
    return c


def thumb_background():
    """The theme list's frame: 150 x 86, the picture area at (10, 10), 130 x 66."""
    c = Canvas(150, 86)
    c.rounded_rect(1, 1, 149, 85, 8, (60, 60, 66, 255))
    c.rounded_rect(3, 3, 147, 83, 6, (96, 96, 104, 255))
    c.rect(9, 9, 141, 77, (30, 30, 34, 255))
    c.rect(10, 10, 140, 76, (0, 0, 0, 255))
    return c


# --- theme.xml ---------------------------------------------------------------


def element(kind, name, center, size, tags, attachment):
    tag_nodes = "".join(f"<{t}/>" for t in tags)
    child = {"image": "attachment-bitmap", "text": "attachment-richtextbuffer"}[kind]
    return (f'      <{kind} name={quoteattr(name)} coloured="true" rotation="0" visible="true">\n'
            f'        <center x="{center[0]:g}" y="{center[1]:g}"/>\n'
            f'        <size width="{size[0]:g}" height="{size[1]:g}"/>\n'
            f'        <tags>{tag_nodes}</tags>\n'
            f'        <{child} name={quoteattr(attachment)}/>\n'
            f'      </{kind}>\n')


def rich_text(text, points, colour):
    """A one-paragraph rich text, centred, bold, in the colour given."""
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<richtext version="1.0.0.0" xmlns="http://www.wxwidgets.org">\n'
            f'  <paragraphlayout textcolor="{colour}" fontpointsize="{points}" fontfamily="70" '
            'fontstyle="90" fontweight="700" fontunderlined="0" fontface="DejaVu Sans" '
            'alignment="2" parspacingafter="0" parspacingbefore="0" linespacing="10">\n'
            '    <paragraph alignment="2">\n'
            f'      <text>"{escape(text)}"</text>\n'
            '    </paragraph>\n'
            '  </paragraphlayout>\n'
            '</richtext>\n').encode("utf-8")


def theme_xml(fade, category, formats):
    parts = ['<?xml version="1.0" encoding="UTF-8"?>\n<halvtheme>\n',
             f'  <settings fadeduration="{fade:g}" category="{category}"/>\n',
             '  <attachment-thumbnail name="thumbnail.png"/>\n', '  <formats>\n']
    for name, elements in formats.items():
        w, h = PAGES[name]
        parts.append(f'    <{name}>\n    <graphicdocument version="1">\n'
                     f'      <content-box x="0" y="0" width="{w}" height="{h}"/>\n')
        parts.extend(elements)
        parts.append(f'    </graphicdocument>\n    </{name}>\n')
    parts.append('  </formats>\n</halvtheme>\n')
    return "".join(parts).encode("utf-8")


def write_package(path, files):
    tmp = path + ".tmp"
    with zipfile.ZipFile(tmp, "w", zipfile.ZIP_DEFLATED) as z:
        for name in sorted(files):
            info = zipfile.ZipInfo(name, FIXED_DATE)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            z.writestr(info, files[name])
    os.replace(tmp, path)


def classic():
    """Title on a gold-ruled band, the subtitle decoration, and a seal logo."""
    formats = {}
    for name, (w, h) in PAGES.items():
        band_y = h - 16
        formats[name] = [
            element("image", "Band", (w / 2, band_y), (w, 20), [SUBTITLE_TAG], "band.png"),
            element("text", "Title", (w / 2, band_y), (w - 24, 14), [SUBTITLE_TAG], "title.xml"),
            element("image", "Seal", (w - 16, 16), (20, 20), [LOGO_TAG], "seal.png"),
        ]

    def thumb(c):
        c.rect(0, 52, 128, 66, (20, 18, 30, 200))
        c.rect(0, 53, 128, 54, (222, 178, 72, 255))
        c.rect(0, 64, 128, 65, (222, 178, 72, 255))
        c.circle(112, 14, 9, (222, 178, 72, 255))
    return {
        "theme.xml": theme_xml(1.5, 0, formats),
        "band.png": png_bytes(frame_bar(640, 80)),
        "seal.png": png_bytes(gold_seal()),
        "title.xml": rich_text("$$INSERTTITLE$$", 6, "#FFFFFF"),
        "thumbnail.png": png_bytes(thumbnail(thumb)),
    }


def corner():
    """A logo in the upper left corner, nothing else."""
    formats = {name: [element("image", "Logo", (16, 16), (22, 22), [LOGO_TAG], "logo.png")]
               for name in PAGES}

    def thumb(c):
        c.rounded_rect(6, 6, 26, 26, 4, (53, 132, 228, 255))
    return {
        "theme.xml": theme_xml(1, 1, formats),
        "logo.png": png_bytes(corner_logo()),
        "thumbnail.png": png_bytes(thumbnail(thumb)),
    }


def ribbon_theme():
    """A red ribbon in the lower third with the subtitle on it."""
    formats = {}
    for name, (w, h) in PAGES.items():
        y = h * 0.78
        formats[name] = [
            element("image", "Ribbon", (w / 2, y), (w - 20, 22), [SUBTITLE_TAG], "ribbon.png"),
            element("text", "Subtitle", (w / 2, y - 2), (w - 60, 12), [SUBTITLE_TAG], "subtitle.xml"),
        ]

    def thumb(c):
        c.rect(20, 48, 108, 60, (224, 27, 36, 255))
    return {
        "theme.xml": theme_xml(2, 2, formats),
        "ribbon.png": png_bytes(ribbon(560, 88)),
        "subtitle.xml": rich_text("$$INSERTSUBTITLE$$", 5, "#FFFFFF"),
        "thumbnail.png": png_bytes(thumbnail(thumb)),
    }


PACKAGES = {
    "Classic.halvtheme": classic,
    "Corner Logo.halvtheme": corner,
    "Ribbon.halvtheme": ribbon_theme,
}


def draw(data):
    themes = os.path.join(data, "themes")
    skin = os.path.join(data, "skins", "default")
    os.makedirs(themes, exist_ok=True)
    os.makedirs(skin, exist_ok=True)
    for name, make in PACKAGES.items():
        write_package(os.path.join(themes, name), make())
    c = thumb_background()
    write_png(os.path.join(skin, "theme_thumb_background.png"), c.width, c.height, c.bytes())


def main(argv):
    try:
        if len(argv) == 3 and argv[1] == "draw":
            draw(argv[2])
        else:
            sys.stderr.write(__doc__)
            return 2
    except (OSError, ValueError, zlib.error) as e:
        sys.stderr.write(f"themes.py: {e}\n")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
