#!/usr/bin/env python3
"""skin_bitmaps: every picture that the program asks for by name is installed.

Usage: SkinBitmapCheck.py <source root> <built data tree>

Collects the names that the sources (string literals ending in a picture or
animation extension, outside tests and tools), the XRC files (<bitmap>), the
output catalogue (the formats' "icon" and "toprighticon") and the effect
descriptions (<icon> and <icon-menu> "src") hand to the skin managers and
loaders, and fails, listing them, when one is not in the built data tree:

- a name passed straight to a call whose name speaks of art (getArtBitmap,
  artBitmap) must be in skins/graphics, one passed to another getter
  (getBitmap, skinBitmap, getAnimation) in skins/default or skins/common;
  a name elsewhere (in a table) goes by the file: a file that asks only the
  art provider, skins/graphics; only the other managers, skins/default or
  skins/common; both, any of the three;
- XRC bitmaps lie beside their XRC file; catalogue icons in skins/default;
  effect icons beside their description (every transition that the user can
  choose has both); the language dialog's flag of every shipped language in
  skins/common/flags.
"""

import os
import re
import sys
import xml.etree.ElementTree as ET

PICTURE = re.compile(r'"((?:[^"\\\n]|\\.)+?\.(?:png|bmp|gif|ico|anm|jpg|jpeg))"', re.IGNORECASE)
SOURCE_FOLDERS = ("app", "graphics", "media", "framework", "disc")
SKIPPED_FOLDERS = {"tests", "tools", "testsupport"}

# Names in the sources that are not asked of a skin manager: files inside
# packages and user folders, and extensions in filter lists.
NOT_SKIN_NAMES = {
    "thumbnail.png",  # the thumbnail entry inside a theme package
    "corvantaLogo.png",  # the problem report's logo, in misc/
    "tmp.png",  # the suffix of the disc job's unique button pictures
}


def source_files(root):
    for top in SOURCE_FOLDERS:
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs[:] = sorted(d for d in dirs if d not in SKIPPED_FOLDERS)
            for name in sorted(files):
                if name.endswith((".cpp", ".h")):
                    yield os.path.join(folder, name)


COMMENT = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:[^"\\\n]|\\.)*"', re.DOTALL)
CALLER = re.compile(r'\b(\w+)\s*\(\s*$')
ART = ["skins/graphics"]
SKIN = ["skins/default", "skins/common"]
PREVIEW_SKIN = ["skins/wxpreview"]
PREVIEW_SOURCES = "app/preview/"


def without_comments(text):
    return COMMENT.sub(lambda m: m.group(0) if m.group(0).startswith('"') else " ", text)


def installed(data, folder, name):
    return os.path.isfile(os.path.join(data, folder, name))


def check_sources(root, data, missing):
    count = 0
    for path in source_files(root):
        with open(path, encoding="utf-8", errors="replace") as f:
            text = without_comments(f.read())
        art = re.search(r"\b(getArtBitmap|artBitmap)\s*\(", text) is not None
        skin = re.search(r"\b(getBitmap|skinBitmap|getAnimation|getFlagBitmap)\s*\(", text) is not None
        if art and not skin:
            by_file = ART
        elif skin and not art:
            by_file = SKIN
        else:
            by_file = SKIN + ART
        relative = os.path.relpath(path, root)
        skin_folders = PREVIEW_SKIN if relative.startswith(PREVIEW_SOURCES) else SKIN
        if by_file is SKIN:
            by_file = skin_folders
        elif by_file != ART:
            by_file = skin_folders + ART
        for match in PICTURE.finditer(text):
            name = match.group(1)
            if name.startswith(("*", ".")) or name in NOT_SKIN_NAMES:
                continue
            caller = CALLER.search(text, max(0, match.start() - 80), match.start())
            if caller and "art" in caller.group(1).lower():
                folders = ART
            elif caller and caller.group(1).startswith(("get", "skin")):
                folders = skin_folders
            else:
                folders = by_file
            count += 1
            if not any(installed(data, folder, name) for folder in folders):
                missing.append(f"{relative}: \"{name}\" in none of {', '.join(folders)}")
    return count


def check_xrc(data, missing):
    count = 0
    skins = os.path.join(data, "skins")
    for folder, _, files in os.walk(skins):
        for name in sorted(files):
            if not name.endswith(".xrc"):
                continue
            path = os.path.join(folder, name)
            for element in ET.parse(path).getroot().iter():
                tag = element.tag.split("}")[-1]
                if tag == "bitmap" and element.text and element.text.strip():
                    count += 1
                    picture = element.text.strip()
                    if not os.path.isfile(os.path.join(folder, picture)):
                        missing.append(f"{os.path.relpath(path, data)}: <bitmap> \"{picture}\"")
    return count


def check_catalogue(data, missing):
    count = 0
    path = os.path.join(data, "profile", "mediaformats.xml")
    for element in ET.parse(path).getroot().iter("format"):
        for attribute in ("icon", "toprighticon"):
            picture = element.get(attribute)
            if picture:
                count += 1
                if not installed(data, "skins/default", picture):
                    missing.append(f"profile/mediaformats.xml: {attribute} \"{picture}\" of "
                                   f"\"{element.get('textid')}\"")
    return count


def check_effects(data, missing):
    count = 0
    for top in ("animations", "filter"):
        for folder, _, files in os.walk(os.path.join(data, top)):
            for name in sorted(files):
                if not name.endswith(".xml"):
                    continue
                path = os.path.join(folder, name)
                root = ET.parse(path).getroot()
                for element in list(root.iter("icon")) + list(root.iter("icon-menu")):
                    picture = element.get("src")
                    if picture:
                        count += 1
                        if not os.path.isfile(os.path.join(folder, picture)):
                            missing.append(f"{os.path.relpath(path, data)}: <{element.tag}> \"{picture}\"")
                # The still and moving picture (special uses 2 and 3) are no choice of the user's.
                described = root.find("name")
                special = described.get("specialuse", "0") if described is not None else "0"
                if top == "animations" and root.tag == "transitionfile" and special == "0":
                    for tag in ("icon", "icon-menu"):
                        if root.find(tag) is None:
                            missing.append(f"{os.path.relpath(path, data)}: no <{tag}>")
    return count


def check_flags(data, missing):
    codes = set()
    for name in os.listdir(os.path.join(data, "lang")):
        match = re.fullmatch(r"[^-]+-([a-z]{2}-[a-z]{2})\.kvoLang", name)
        if match:
            codes.add(match.group(1))
    for code in sorted(codes):
        if not installed(data, "skins/common", f"flags/{code}.png"):
            missing.append(f"lang: the flag \"flags/{code}.png\" of the language {code}")
    return len(codes)


def main(argv):
    if len(argv) != 3:
        print(__doc__)
        return 2
    root, data = argv[1], argv[2]
    missing = []
    counts = {
        "sources": check_sources(root, data, missing),
        "XRC": check_xrc(data, missing),
        "catalogue": check_catalogue(data, missing),
        "effects": check_effects(data, missing),
        "language packs": check_flags(data, missing),
    }
    missing = list(dict.fromkeys(missing))
    print("names checked: " + ", ".join(f"{count} from the {what}" for what, count in counts.items()))
    if missing:
        print(f"{len(missing)} not installed:")
        for line in missing:
            print("  " + line)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
