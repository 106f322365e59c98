#!/usr/bin/env python3
"""Reads the X display's screen (xwd) for the end-to-end tests, without any imaging library.

  screen.py shot OUT.png [X Y W H]       the root window (or that part of it) as a PNG
  screen.py pixel X Y [X Y ...]          each point's colour as rrggbb, one a line
  screen.py find RRGGBB X Y W H [TOL]    the first point in that area (rows top to bottom)
                                         within TOL (default 12) per channel of the colour,
                                         printed as "X Y"; exit 1 when there is none
  screen.py count RRGGBB X Y W H [TOL]   how many points of the area have that colour
  screen.py span X Y W H MIN-LUMA        the first and the last column of the area holding a
                                         point at least that bright (0-255; text on a dark
                                         ground), printed as "FIRST LAST"; exit 1 when none
"""
import struct
import subprocess
import sys
import time
import zlib


def grab():
    # xwd fails now and then while a window of the screen is being mapped or resized (an X error
    # during its read of the window tree): such a grab is taken again
    for attempt in range(10):
        result = subprocess.run(["xwd", "-root", "-silent"], capture_output=True)
        if result.returncode == 0:
            break
        time.sleep(0.2)
    else:
        raise SystemExit("screen.py: xwd could not read the screen: %s" % result.stderr.decode(errors="replace").strip())
    data = result.stdout
    fields = struct.unpack(">25I", data[:100])
    header_size, version, pixmap_format, depth, width, height = fields[:6]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    ncolors = fields[19]
    if version != 7 or pixmap_format != 2 or bits_per_pixel not in (24, 32):
        raise SystemExit("screen.py: unexpected xwd image (version %d, format %d, %d bits)" % (version, pixmap_format, bits_per_pixel))
    start = header_size + ncolors * 12
    return width, height, bytes_per_line, byte_order, bits_per_pixel // 8, data[start:start + bytes_per_line * height]


class Screen:
    def __init__(self):
        self.width, self.height, self.stride, self.order, self.bytes, self.pixels = grab()

    def rgb(self, x, y):
        if not (0 <= x < self.width and 0 <= y < self.height):
            return (0, 0, 0)
        i = y * self.stride + x * self.bytes
        p = self.pixels[i:i + self.bytes]
        # LSBFirst (0): B G R [x] in memory; MSBFirst: [x] R G B
        return (p[2], p[1], p[0]) if self.order == 0 else tuple(p[-3:])

    def png(self, path, x=0, y=0, w=None, h=None):
        w = self.width - x if w is None else w
        h = self.height - y if h is None else h
        rows = bytearray()
        for yy in range(y, y + h):
            rows.append(0)
            for xx in range(x, x + w):
                rows.extend(self.rgb(xx, yy))

        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff)

        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n")
            f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)))
            f.write(chunk(b"IDAT", zlib.compress(bytes(rows), 6)))
            f.write(chunk(b"IEND", b""))


def near(a, b, tol):
    return all(abs(p - q) <= tol for p, q in zip(a, b))


def luma(rgb):
    r, g, b = rgb
    return (299 * r + 587 * g + 114 * b) // 1000


def colour(text):
    return tuple(int(text[i:i + 2], 16) for i in (0, 2, 4))


def main(args):
    if not args:
        print(__doc__)
        return 2
    screen = Screen()
    if args[0] == "shot":
        screen.png(args[1], *[int(v) for v in args[2:6]])
        return 0
    if args[0] == "pixel":
        values = [int(v) for v in args[1:]]
        for x, y in zip(values[::2], values[1::2]):
            print("%02x%02x%02x" % screen.rgb(x, y))
        return 0
    if args[0] == "span":
        x, y, w, h, least = (int(v) for v in args[1:6])
        columns = [xx for xx in range(x, x + w)
                   if any(luma(screen.rgb(xx, yy)) >= least for yy in range(y, y + h))]
        if not columns:
            return 1
        print(columns[0], columns[-1])
        return 0
    if args[0] in ("find", "count"):
        target = colour(args[1])
        x, y, w, h = (int(v) for v in args[2:6])
        tol = int(args[6]) if len(args) > 6 else 12
        found = 0
        for yy in range(y, y + h):
            for xx in range(x, x + w):
                if near(screen.rgb(xx, yy), target, tol):
                    if args[0] == "find":
                        print(xx, yy)
                        return 0
                    found += 1
        if args[0] == "count":
            print(found)
            return 0
        return 1
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
