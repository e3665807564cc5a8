#!/usr/bin/env python3
"""Reads a screenshot of the X screen (xwd's format, as `xwd -root` writes it) and says how much
of a box of a window is near a colour.

    screen.py share|shows|lacks SHOT.xwd WX,WY,WW,WH X0,Y0,X1,Y1 #RRGGBB

prints the share (0 to 1) of the pixels near the colour inside the box, where the window's
rectangle on the screen is WX,WY,WW,WH in pixels and the box is given in fractions of the
window, from its top left (0,0 to 1,1). `shows` exits with 1 unless at least half of the box
has the colour, `lacks` unless under a tenth has it; any other fault exits with 2. Only the standard library: xwd's files are
a header of big-endian 32-bit fields, a colour map and the raw pixels.
"""
import struct
import sys

# How far each channel may stray from the colour: the renderer blends and smooths edges.
TOLERANCE = 24


def die(message):
    print(f"screen.py: {message}", file=sys.stderr)
    sys.exit(2)


class Shot:
    def __init__(self, path):
        try:
            with open(path, "rb") as f:
                data = f.read()
        except OSError as e:
            die(f"{path}: {e.strerror}")
        if len(data) < 100:
            die(f"{path}: too short for an xwd file")
        fields = struct.unpack(">25I", data[:100])
        (header_size, version, pixmap_format, depth, self.width, self.height, _xoffset, byte_order, _unit,
         _bit_order, _pad, self.bits_per_pixel, self.bytes_per_line, _visual, red_mask, green_mask, blue_mask,
         _bits_per_rgb, _entries, ncolors) = fields[:20]
        if version != 7 or pixmap_format != 2:
            die(f"{path}: not a ZPixmap xwd file (version {version}, format {pixmap_format})")
        if self.bits_per_pixel not in (24, 32) or depth < 24:
            die(f"{path}: {depth}-bit pixels, {self.bits_per_pixel} bits each; expected true colour")
        self.little = byte_order == 0
        self.masks = [(m, (m & -m).bit_length() - 1) for m in (red_mask, green_mask, blue_mask)]
        self.pixels = data[header_size + 12 * ncolors:]
        if len(self.pixels) < self.bytes_per_line * self.height:
            die(f"{path}: the file ends inside the picture")

    def rgb(self, x, y):
        size = self.bits_per_pixel // 8
        at = y * self.bytes_per_line + x * size
        value = int.from_bytes(self.pixels[at:at + size], "little" if self.little else "big")
        return tuple((value & mask) >> shift for mask, shift in self.masks)


def share(shot, window, box, colour):
    wx, wy, ww, wh = window
    x0, x1 = (max(0, min(shot.width, wx + round(f * ww))) for f in (box[0], box[2]))
    y0, y1 = (max(0, min(shot.height, wy + round(f * wh))) for f in (box[1], box[3]))
    if x1 <= x0 or y1 <= y0:
        die(f"the box {box} of the window {window} is off the screen")
    near = total = 0
    for y in range(y0, y1):
        for x in range(x0, x1):
            total += 1
            near += all(abs(a - b) <= TOLERANCE for a, b in zip(shot.rgb(x, y), colour))
    return near / total


def numbers(text, kind):
    return [kind(v) for v in text.split(",")]


if __name__ == "__main__":
    if len(sys.argv) != 6 or sys.argv[1] not in ("share", "shows", "lacks"):
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    try:
        hex_colour = sys.argv[5].lstrip("#")
        colour = tuple(int(hex_colour[i:i + 2], 16) for i in (0, 2, 4))
        window, box = numbers(sys.argv[3], int), numbers(sys.argv[4], float)
        if len(hex_colour) != 6 or len(window) != 4 or len(box) != 4:
            raise ValueError
    except ValueError:
        die(f"expected WX,WY,WW,WH X0,Y0,X1,Y1 #RRGGBB, not {' '.join(sys.argv[3:])}")
    found = share(Shot(sys.argv[2]), window, box, colour)
    print(f"{found:.3f}")
    if sys.argv[1] == "shows":
        sys.exit(0 if found >= 0.5 else 1)
    if sys.argv[1] == "lacks":
        sys.exit(0 if found < 0.1 else 1)
