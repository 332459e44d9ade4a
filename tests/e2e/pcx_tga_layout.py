#!/usr/bin/python3
"""Reads a PCX or Targa file that DORNEL wrote byte by byte, from the layout
(not through any decoder), checks the header fields and the packing rules,
and compares the pixels with the picture's rectangle of a screenshot.

Run with /usr/bin/python3 (Debian's Pillow, for the screenshot only).

  pcx SHOT FILE X Y W H FORM [BITS]
      FORM: 256, 24 (three planes, red first) or 16 (four bit planes);
      "palette" after the form (256p, 24p) means the 0Ch marker and 768
      palette bytes must follow the rows, otherwise they must not.
      Each plane's runs must end at the plane's end (none crosses it).
  tga SHOT FILE X Y W H [BITS]
      The header (no ID, no colour map, type 2 or 10, origin 0, the size,
      16 or 24 bits, descriptor 0: bottom row first), the rows from the
      bottom up, 16-bit words 0RRRRRGGGGGBBBBB or blue, green, red bytes;
      packets of 1 to 128 pixels that never cross a row's end.
X and Y may be "c" (the picture centred; the left edge possibly moved left
to a multiple of 8). BITS: the top bits compared (6 unless given; a 16-bit
Targa holds 5).
"""
import struct
import sys

from PIL import Image


def fail(msg):
    sys.exit(msg)


def pcx_pixels(data, form, palette_screen):
    magic, version, rle, bits = data[0], data[1], data[2], data[3]
    if (magic, version, rle) != (0x0A, 5, 1):
        fail("PCX header starts %s" % data[:3].hex())
    xmin, ymin, xmax, ymax, hres, vres = struct.unpack_from("<6H", data, 4)
    planes, bpl = data[65], struct.unpack_from("<H", data, 66)[0]
    w, h = xmax + 1, ymax + 1
    want_bits, want_planes = {"256": (8, 1), "24": (8, 3), "16": (1, 4)}[form]
    if (xmin, ymin, hres, vres) != (0, 0, w, h):
        fail("PCX origin/resolution fields %s" % ((xmin, ymin, hres, vres),))
    if (bits, planes) != (want_bits, want_planes):
        fail("PCX bits %d planes %d, not %s" % (bits, planes, (want_bits, want_planes)))
    raw_bpl = w if bits == 8 else (w + 7) // 8
    if bpl != raw_bpl + (raw_bpl & 1):
        fail("PCX bytes per plane line %d for %d pixels" % (bpl, w))
    if data[64] != 0 or any(data[68:128]):
        fail("PCX reserved bytes are not zero")
    pos, rows = 128, []
    for _ in range(h):
        row_planes = []
        for _ in range(planes):
            plane = bytearray()
            while len(plane) < bpl:
                b = data[pos]
                pos += 1
                if b >= 0xC0:
                    n, v = b - 0xC0, data[pos]
                    pos += 1
                    if n == 1 and v < 0xC0:
                        fail("a single byte %02x below C0h was escaped" % v)
                    plane += bytes([v]) * n
                else:
                    plane.append(b)
            if len(plane) != bpl:
                fail("a run crosses a plane end (%d bytes for %d)" % (len(plane), bpl))
            row_planes.append(bytes(plane))
        rows.append(row_planes)
    rest = data[pos:]
    palette = None
    if palette_screen:
        if len(rest) != 769 or rest[0] != 0x0C:
            fail("PCX: %d bytes after the rows, not the 0Ch marker and 768 palette bytes" % len(rest))
        palette = rest[1:]
    elif rest:
        fail("PCX: %d stray bytes after the rows" % len(rest))
    header_palette = data[16:64]
    pixels = []
    for row_planes in rows:
        for x in range(w):
            if form == "24":
                pixels.append(tuple(row_planes[p][x] for p in range(3)))
            elif form == "256":
                i = row_planes[0][x]
                pixels.append(tuple(palette[3 * i:3 * i + 3]))
            else:
                i = sum(((row_planes[p][x // 8] >> (7 - x % 8)) & 1) << p for p in range(4))
                pixels.append(tuple(header_palette[3 * i:3 * i + 3]))
    return w, h, pixels


def tga_pixels(data):
    id_len, map_type, kind = data[0], data[1], data[2]
    map_spec, xo, yo, w, h, depth, desc = data[3:8], *struct.unpack_from("<4H", data, 8), data[16], data[17]
    if (id_len, map_type, any(map_spec), xo, yo) != (0, 0, False, 0, 0):
        fail("Targa header fields %s" % data[:12].hex())
    if kind not in (2, 10) or depth not in (16, 24) or desc != 0:
        fail("Targa type %d depth %d descriptor %02x" % (kind, depth, desc))
    size = depth // 8
    pos, rows = 18, []
    for _ in range(h):
        row = []
        while len(row) < w:
            if kind == 2:
                n, repeat = w, False
            else:
                c = data[pos]
                pos += 1
                n, repeat = (c & 0x7F) + 1, bool(c & 0x80)
                if len(row) + n > w:
                    fail("a packet crosses a row end")
            if repeat:
                row += [data[pos:pos + size]] * n
                pos += size
            else:
                row += [data[pos + size * k:pos + size * (k + 1)] for k in range(n)]
                pos += size * n
        rows.append(row)
    if pos != len(data):
        fail("Targa: %d stray bytes after the rows" % (len(data) - pos))
    pixels = []
    for row in reversed(rows):  # the file's first row is the bottom one
        for p in row:
            if size == 3:
                pixels.append((p[2], p[1], p[0]))
            else:
                v = p[0] | p[1] << 8
                if v & 0x8000:
                    fail("16-bit pixel %04x has its top bit set" % v)
                pixels.append(((v >> 10 & 31) << 3, (v >> 5 & 31) << 3, (v & 31) << 3))
    return w, h, pixels


def main():
    args = sys.argv[1:]
    if len(args) < 7 or args[0] not in ("pcx", "tga"):
        fail(__doc__)
    kind, shot, path = args[0], args[1], args[2]
    data = open(path, "rb").read()
    if kind == "pcx":
        form = args[7]
        w, h, pixels = pcx_pixels(data, form.rstrip("p"), form.endswith("p"))
        bits = int(args[8]) if len(args) > 8 else 6
    else:
        w, h, pixels = tga_pixels(data)
        bits = int(args[7]) if len(args) > 7 else 6
    if (w, h) != (int(args[5]), int(args[6])):
        fail("%s is %dx%d, not %sx%s" % (path, w, h, args[5], args[6]))
    whole = Image.open(shot).convert("RGB")
    xs = [int(args[3])] if args[3] != "c" else sorted({(whole.size[0] - w) // 2 & ~7, (whole.size[0] - w) // 2})
    y = int(args[4]) if args[4] != "c" else (whole.size[1] - h) // 2
    drop = 8 - bits
    message = ""
    for x in xs:
        screen = list(whole.crop((x, y, x + w, y + h)).getdata())
        bad = [i for i in range(len(pixels)) if tuple(c >> drop for c in screen[i]) != tuple(c >> drop for c in pixels[i])]
        if not bad:
            print("ok: %s read from its layout, %dx%d" % (path, w, h))
            return
        i = bad[0]
        message = ("%s: %d pixels differ; first at %d,%d: screen %s, file %s"
                   % (path, len(bad), i % w, i // w, screen[i], pixels[i]))
    fail(message)


main()
