#!/usr/bin/env python3
"""Writes frame.grskn, the disc element tests' skin package: the button skin
"test.frame" whose "normal" state is a grey frame with a custom layer inset
by 10 % on each side, and whose "hover" state is a yellow bar along the top."""
import struct
import zipfile
import zlib


def png(width, height, pixel):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


MARGINS = ('<content-margins left="0" top="0" right="0" bottom="0" '
           'left-factor="{0}" top-factor="{0}" right-factor="{0}" bottom-factor="{0}"/>')
PICTURE = ('<animation horzalign="0" vertalign="0" scaling-enabled="true" scaling-proportional="false" uriprop="">'
           + MARGINS.format(0) + '<attachment-bitmap name="{name}"/></animation>')
PACKAGE = ('<?xml version="1.0" encoding="UTF-8"?>\n<project version="1"><buttonskin id="test.frame" unique="70070">'
           '<states><normal name="normal"><layers>' + PICTURE.format(name="image0.png")
           + '<custom id="picture">' + MARGINS.format(0.1) + '</custom></layers></normal>'
           '<hover name="hover"><layers>' + PICTURE.format(name="image1.png") + '</layers></hover>'
           '</states></buttonskin></project>\n')

frame = png(40, 40, lambda x, y: (128, 128, 128, 255))
bar = png(40, 40, lambda x, y: (255, 220, 0, 255) if y < 4 else (0, 0, 0, 0))
with zipfile.ZipFile("frame.grskn", "w", zipfile.ZIP_DEFLATED) as archive:
    archive.writestr("package.xml", PACKAGE)
    archive.writestr("image0.png", frame)
    archive.writestr("image1.png", bar)
