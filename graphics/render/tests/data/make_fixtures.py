#!/usr/bin/env python3
"""Writes the damaged frame archives of anm/ (the fuzz target's seeds and
the reader tests' fixtures). Standard library only; run from this folder."""

import io
import os
import struct
import sys
import zipfile
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../../data/tools"))
from skins import Canvas, png_bytes  # noqa: E402


def frame(tag, w=6, h=4):
    c = Canvas(w, h, (tag, 0, 0, 255))
    return png_bytes(c)


def archive(entries, method=zipfile.ZIP_DEFLATED):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", method) as z:
        for name, data in entries:
            info = zipfile.ZipInfo(name, date_time=(1980, 1, 1, 0, 0, 0))
            info.compress_type = method
            z.writestr(info, data)
    return bytearray(buffer.getvalue())


def huge_header(data):
    data = bytearray(data)
    data[16:24] = struct.pack(">II", 100000, 100000)
    return bytes(data)


# --- GIF fixtures: a 4 x 4 screen, palette black, red, green, blue; the
# background is blue. Each frame: (x, y, w, h, indexes, disposal, delay in
# 1/100 s, transparent index or None).

PALETTE = bytes((0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255))


def lzw(indexes):
    """Codes of 3 bits: a clear code before every two pixels keeps the width."""
    codes = []
    for i, value in enumerate(indexes):
        if i % 2 == 0:
            codes.append(4)
        codes.append(value)
    codes.append(5)
    bits = 0
    count = 0
    out = bytearray()
    for code in codes:
        bits |= code << count
        count += 3
        while count >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            count -= 8
    if count:
        out.append(bits & 0xFF)
    blocks = bytearray()
    for i in range(0, len(out), 255):
        chunk = out[i:i + 255]
        blocks += bytes((len(chunk),)) + chunk
    return bytes((2,)) + bytes(blocks) + b"\x00"


def gif(frames, width=4, height=4, background=3):
    data = bytearray(b"GIF89a" + struct.pack("<HHBBB", width, height, 0xF1, background, 0) + PALETTE)
    for (x, y, w, h, indexes, disposal, delay, transparent) in frames:
        packed = (disposal << 2) | (1 if transparent is not None else 0)
        data += b"\x21\xF9\x04" + struct.pack("<BHB", packed, delay, transparent or 0) + b"\x00"
        data += b"\x2C" + struct.pack("<HHHHB", x, y, w, h, 0) + lzw(indexes)
    data += b"\x3B"
    return bytes(data)


def gifs():
    red16 = [1] * 16
    return {
        # Kept frames; the second has a transparent pixel (index 0).
        "disposal1.gif": gif([(0, 0, 4, 4, red16, 1, 10, None), (1, 1, 2, 2, [2, 0, 2, 2], 1, 20, 0)]),
        # The first frame's area goes back to the background.
        "disposal2.gif": gif([(0, 0, 2, 2, [1] * 4, 2, 10, None), (2, 2, 2, 2, [2] * 4, 1, 30, None)]),
        # The second frame is undone before the third.
        "disposal3.gif": gif([(0, 0, 4, 4, red16, 1, 10, None), (0, 0, 2, 2, [2] * 4, 3, 10, None),
                              (2, 2, 2, 2, [2] * 4, 1, 40, None)]),
    }


def main():
    os.makedirs("gif", exist_ok=True)
    for name, data in gifs().items():
        with open(os.path.join("gif", name), "wb") as f:
            f.write(data)
    out = "anm"
    os.makedirs(out, exist_ok=True)
    good = archive([("1.png", frame(10)), ("2.png", frame(20)), ("3.jpg", b"\xff\xd8\xff\xe0")])
    fixtures = {
        "good.anm": good,
        "truncated.anm": good[:len(good) // 2],
        "no_directory.anm": good[:good.rfind(b"PK\x01\x02")],
        "bad_crc.anm": None,
        "huge_picture.anm": archive([("1.png", huge_header(frame(1)))]),
        "stored_damaged.anm": None,
        "folders.anm": archive([("dir/", b""), ("dir/5.png", frame(5)), ("dir/x.bmp", b"BM")]),
        "not_zip.anm": b"PK\x03\x04 this is not really a zip",
    }
    crc = archive([("1.png", frame(1))])
    pos = crc.find(b"PK\x03\x04") + 14
    crc[pos] ^= 0xFF
    fixtures["bad_crc.anm"] = crc
    stored = archive([("1.png", frame(1)), ("2.png", frame(2))], zipfile.ZIP_STORED)
    for i in range(60, len(stored), 11):
        stored[i] ^= 0x33
    fixtures["stored_damaged.anm"] = stored
    for name, data in fixtures.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(bytes(data))


if __name__ == "__main__":
    main()
