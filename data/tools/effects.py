#!/usr/bin/env python3
"""Writes the effect descriptions, their rendering files and their icons.

    effects.py <data folder>
        (re)writes data/animations/<effect>/ and data/filter/<effect>/: one
        description ("transition_*.xml" or "filter_*.xml"), the rendering
        file it names and, for transitions, an icon (64 x 48) and a menu icon
        (24 x 24) drawn from the effect itself; for the transitions of filter
        libraries, whose descriptions are written by hand, only the icons;
        the results are committed.

Standard library only; the PNG writer is pictures.py's.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pictures import write_png  # noqa: E402

HEADER = '<?xml version="1.0" encoding="UTF-8"?>\n'

# name, text, effect id, parameter kind, range, default, default duration
TRANSITIONS = [
    ("crossfade", "Crossfade", "crossfade", None, None, None, 1.5),
    ("fadeblack", "Fade through black", "fadeblack", None, None, None, 2),
    ("wipe_left", "Wipe left", "wipe", "move", "1,8", 4, 1.5),
    ("wipe_right", "Wipe right", "wipe", "move", "1,8", 3, 1.5),
    ("wipe_up", "Wipe up", "wipe", "move", "1,8", 1, 1.5),
    ("wipe_down", "Wipe down", "wipe", "move", "1,8", 6, 1.5),
    ("slide_left", "Slide in from the right", "slide", "move", "1,8", 4, 1.5),
    ("slide_right", "Slide in from the left", "slide", "move", "1,8", 3, 1.5),
    ("slide_up", "Slide in from below", "slide", "move", "1,8", 1, 1.5),
    ("slide_down", "Slide in from above", "slide", "move", "1,8", 6, 1.5),
    ("push_left", "Push left", "push", "move", "1,8", 4, 1.5),
    ("push_right", "Push right", "push", "move", "1,8", 3, 1.5),
    ("push_up", "Push up", "push", "move", "1,8", 1, 1.5),
    ("push_down", "Push down", "push", "move", "1,8", 6, 1.5),
    ("zoom_in", "Zoom in", "zoom", "forward", "0,1", 1, 1.5),
    ("zoom_out", "Zoom out", "zoom", "forward", "0,1", 0, 1.5),
    ("iris", "Iris", "iris", "fivepoints", "1,7", 5, 1.5),
    ("clock", "Clock", "clock", "clock", "1,2", 2, 2),
    ("blinds", "Blinds", "blinds", "count", "2,32", 8, 1.5),
    ("checkerboard", "Checkerboard", "checker", "size", "16,128", 64, 2),
    ("barndoor", "Barn door", "barn", "turn", "1,4", 1, 1.5),
    ("dissolve", "Dissolve", "dissolve", None, None, None, 1.5),
]

# folder, description name, special use, text, rendering file, effect id
SPECIAL_ANIMATIONS = [
    ("random", "random", 1, "Random transition", "random.render", "random"),
    ("picture", "picture", 2, "Picture", "picture.render", "picture"),
    ("kenburns", "kenburns", 3, "Moving picture", "kenburns.render", "picture"),
]
SPECIAL_FILTERS = [
    ("fade", "fade", 100, "Fade", "fade.render", "fade"),
    ("subtitlefilter", "subtitle", 101, "Title", "filter_subtitle.filter", "title"),
    ("titleoverlay", "titleoverlay", 102, "Title overlay", "overlay.render", "overlay"),
    ("reserved", "reserved", 103, "Reserved", "none.render", "none"),
]
# Transitions whose description is written by hand (their sequence is a
# filter library): only their icons are drawn here. folder, effect id.
LIBRARY_TRANSITIONS = [
    ("quillet", "rowwipe"),
]

# Rendering files the disc side names directly, without a description.
DISC_FILTERS = [
    ("authoringfilter", "filter_authoring.filter", "title"),
    ("blackframefilter", "filter_blackframe.filter", "black"),
    ("mergefilter", "filter_merge.filter", "none"),
]

# What the parameter kinds make of a value (the catalogue's table).
MOVE = {1: (0, -1), 2: (-1, -1), 3: (1, 0), 4: (-1, 0), 5: (1, 1), 6: (0, 1), 7: (-1, 1)}


def rendering(effect_id):
    return (HEADER + '<!-- A built-in effect of the show renderer. -->\n'
            '<rendering version="1">\n  <effect id="%s"/>\n</rendering>\n' % effect_id)


def mask(effect_id, kind, value, x, y, p):
    """How much of the incoming picture shows at (x, y) in [0, 1]^2."""
    fx, fy = MOVE.get(value, (1, -1)) if kind == "move" else (1, 0)
    if effect_id in ("wipe", "slide", "push"):
        ux = x if fx > 0 else 1 - x if fx < 0 else 0
        uy = y if fy > 0 else 1 - y if fy < 0 else 0
        return 1.0 if (abs(fx) * ux + abs(fy) * uy) / (abs(fx) + abs(fy)) < p else 0.0
    if effect_id == "zoom":
        s = p if value else 1 - p
        inside = abs(x - 0.5) < s / 2 and abs(y - 0.5) < s / 2
        return (1.0 if inside else 0.0) if value else (0.0 if inside else 1.0)
    if effect_id == "iris":
        return 1.0 if math.hypot(x - 0.5, (y - 0.5) * 0.75) < p * 0.62 else 0.0
    if effect_id == "clock":
        a = math.atan2(x - 0.5, -(y - 0.5)) % (2 * math.pi)
        return 1.0 if a < p * 2 * math.pi else 0.0
    if effect_id == "blinds":
        return 1.0 if (y * 6) % 1 < p else 0.0
    if effect_id == "checker":
        cx, cy = int(x * 6), int(y * 4.5)
        local = min(1, max(0, 2 * p - 1 if (cx + cy) % 2 else 2 * p))
        return 1.0 if (x * 6) % 1 < local else 0.0
    if effect_id == "rowwipe":
        # The incoming picture covers the outgoing one row by row, top down.
        return 1.0 if y < p else 0.0
    if effect_id == "barn":
        return 1.0 if abs(x - 0.5) * 2 < p else 0.0
    if effect_id == "dissolve":
        return 1.0 if ((int(x * 97) * 7919 + int(y * 89) * 104729) % 100) / 100 < p else 0.0
    if effect_id == "fadeblack":
        return -1.0
    return p


def icon(effect_id, kind, value, width, height):
    pixels = bytearray()
    for j in range(height):
        for i in range(width):
            x, y = (i + 0.5) / width, (j + 0.5) / height
            a = (40, 90 + int(100 * y), 200)  # outgoing: blue
            b = (230, 150 + int(60 * x), 40)  # incoming: orange
            m = mask(effect_id, kind, value, x, y, 0.5)
            if m < 0:
                colour = tuple(int(c * 0.25) for c in a)
            else:
                colour = tuple(int(a[k] + (b[k] - a[k]) * m) for k in range(3))
            border = i == 0 or j == 0 or i == width - 1 or j == height - 1
            pixels += bytes((60, 60, 60, 255) if border else colour + (255,))
    return bytes(pixels)


def write(path, text):
    with open(path, "w", encoding="utf-8", newline="\n") as out:
        out.write(text)


def description(root, sequence_element, special, text, textid, src, duration, params, icons):
    body = HEADER + "<%s>\n" % root
    body += ('  <name specialuse="%d" useonly="0" textid="%s" defaultduration="%g" text="%s"/>\n' %
             (special, textid, duration, text))
    body += '  <%s src="%s"/>\n' % (sequence_element, src)
    if icons:
        body += '  <icon src="%s"/>\n  <icon-menu src="%s"/>\n' % icons
    if params:
        body += '  <params hide="false">\n    %s\n  </params>\n' % params
    else:
        body += '  <params hide="false"/>\n'
    return body + "</%s>\n" % root


def main(data):
    for name, text, effect_id, kind, value_range, default, duration in TRANSITIONS:
        folder = os.path.join(data, "animations", name)
        os.makedirs(folder, exist_ok=True)
        write(os.path.join(folder, name + ".render"), rendering(effect_id))
        write_png(os.path.join(folder, name + ".png"), 64, 48, icon(effect_id, kind, default, 64, 48))
        write_png(os.path.join(folder, name + "_menu.png"), 24, 24, icon(effect_id, kind, default, 24, 24))
        params = None
        if kind:
            params = '<param range="%s" default="%d">%s</param>' % (value_range, default, kind)
        write(os.path.join(folder, "transition_%s.xml" % name),
              description("transitionfile", "sequence", 0, text, "gandrik.transition." + name,
                          name + ".render", duration, params, (name + ".png", name + "_menu.png")))
    for folder_name, effect_id in LIBRARY_TRANSITIONS:
        folder = os.path.join(data, "animations", folder_name)
        os.makedirs(folder, exist_ok=True)
        write_png(os.path.join(folder, folder_name + ".png"), 64, 48, icon(effect_id, None, 0, 64, 48))
        write_png(os.path.join(folder, folder_name + "_menu.png"), 24, 24, icon(effect_id, None, 0, 24, 24))
    for folder_name, name, special, text, src, effect_id in SPECIAL_ANIMATIONS:
        folder = os.path.join(data, "animations", folder_name)
        os.makedirs(folder, exist_ok=True)
        write(os.path.join(folder, src), rendering(effect_id))
        icons = None
        if special == 1:
            write_png(os.path.join(folder, "random.png"), 64, 48, icon("dissolve", None, 0, 64, 48))
            write_png(os.path.join(folder, "random_menu.png"), 24, 24, icon("dissolve", None, 0, 24, 24))
            icons = ("random.png", "random_menu.png")
        write(os.path.join(folder, "transition_%s.xml" % name),
              description("transitionfile", "sequence", special, text, "gandrik.transition." + name, src, 4,
                          None, icons))
    for folder_name, name, special, text, src, effect_id in SPECIAL_FILTERS:
        folder = os.path.join(data, "filter", folder_name)
        os.makedirs(folder, exist_ok=True)
        write(os.path.join(folder, src), rendering(effect_id))
        params = '<param values="0,1" default="1">fadein</param>' if special == 100 else None
        write(os.path.join(folder, "filter_%s.xml" % name),
              description("filterfile", "filter", special, text, "sarnic.filter." + name, src, 1, params, None))
    for folder_name, src, effect_id in DISC_FILTERS:
        folder = os.path.join(data, "filter", folder_name)
        os.makedirs(folder, exist_ok=True)
        write(os.path.join(folder, src), rendering(effect_id))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
