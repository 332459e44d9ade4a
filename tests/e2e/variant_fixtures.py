#!/usr/bin/python3
"""Small pictures in variants no tool at hand writes directly, made from files
the tools do write or byte by byte.

  variant_fixtures.py bmp-header SIZE IN OUT
      IN is a BMP with a 124-byte header; OUT is the same picture with its
      header cut to SIZE bytes (52, 56 or 108: the masks it holds stay, the
      colour space fields go), the offsets moved to match.
  variant_fixtures.py bmp-rle4-padded OUT EXPECTED
      a 5 x 3 RLE4 bitmap whose rows are each encoded to 8 pixels (the
      padded length of a 5-pixel row), and the picture it holds as a PPM
      (the pixels past the width dropped).
  variant_fixtures.py iff-ehb OUT
      a 37 x 11 Extra Half-Brite ILBM: 6 planes, a 32-colour map, the CAMG
      chunk's half-brite flag, pixels using all 64 colours.
"""
import struct
import sys


def bmp_header(size, src, out):
    data = open(src, "rb").read()
    old = struct.unpack_from("<I", data, 14)[0]
    if old != 124 or size not in (52, 56, 108):
        raise SystemExit("wants a 124-byte header and a size of 52, 56 or 108")
    cut = old - size
    offset = struct.unpack_from("<I", data, 10)[0]
    head = bytearray(data[:14 + size])
    struct.pack_into("<I", head, 2, len(data) - cut)
    struct.pack_into("<I", head, 10, offset - cut)
    struct.pack_into("<I", head, 14, size)
    open(out, "wb").write(bytes(head) + data[14 + old:])


PALETTE16 = [(0, 0, 0), (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0), (0, 255, 255),
             (255, 0, 255), (255, 255, 255), (128, 0, 0), (0, 128, 0), (0, 0, 128), (128, 128, 0),
             (0, 128, 128), (128, 0, 128), (128, 128, 128), (64, 64, 64)]


def bmp_rle4_padded(out, expected):
    width, height = 5, 3
    # Rows bottom-up; each of 8 pixels, the last 3 past the width.
    rows = [[1, 2, 3, 4, 5, 9, 9, 9], [6, 7, 8, 9, 10, 11, 11, 11], [12, 13, 14, 15, 1, 0, 0, 0]]
    body = bytearray()
    for r in rows:
        # An absolute run of 8 pixels: 4 bytes, an even count, no fill.
        body += bytes([0, 8])
        body += bytes((r[i] << 4) | r[i + 1] for i in range(0, 8, 2))
        body += bytes([0, 0])
    body += bytes([0, 1])
    palette = b"".join(bytes([b, g, r, 0]) for r, g, b in PALETTE16)
    offset = 14 + 40 + len(palette)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 2, len(body), 2835, 2835, 16, 0)
    head = b"BM" + struct.pack("<IHHI", offset + len(body), 0, 0, offset)
    open(out, "wb").write(head + info + palette + bytes(body))
    pixels = bytearray()
    for r in reversed(rows):
        for v in r[:width]:
            pixels += bytes(PALETTE16[v])
    open(expected, "wb").write(b"P6\n%d %d\n255\n" % (width, height) + bytes(pixels))


def chunk(name, data):
    return name + struct.pack(">I", len(data)) + data + (b"\0" if len(data) & 1 else b"")


def iff_ehb(out):
    width, height, planes = 37, 11, 6
    bmhd = struct.pack(">HHhhBBBBHBBhh", width, height, 0, 0, planes, 0, 0, 0, 0, 10, 11, width, height)
    cmap = bytes(v for i in range(32) for v in ((i * 8) & 255, (255 - i * 8) & 255, (i * 37) & 255))
    line = ((width + 15) // 16) * 2
    body = bytearray()
    for y in range(height):
        pixels = [(x * 7 + y * 5) % 64 for x in range(width)]
        for k in range(planes):
            bits = bytearray(line)
            for x, v in enumerate(pixels):
                if v >> k & 1:
                    bits[x // 8] |= 0x80 >> (x % 8)
            body += bits
    form = b"ILBM" + chunk(b"BMHD", bmhd) + chunk(b"CMAP", cmap) + chunk(b"CAMG", struct.pack(">I", 0x80)) \
        + chunk(b"BODY", bytes(body))
    open(out, "wb").write(b"FORM" + struct.pack(">I", len(form)) + form)


def main(argv):
    if argv[:1] == ["bmp-header"] and len(argv) == 4:
        bmp_header(int(argv[1]), argv[2], argv[3])
    elif argv[:1] == ["bmp-rle4-padded"] and len(argv) == 3:
        bmp_rle4_padded(argv[1], argv[2])
    elif argv[:1] == ["iff-ehb"] and len(argv) == 2:
        iff_ehb(argv[1])
    else:
        raise SystemExit(__doc__)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
