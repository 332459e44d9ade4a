#!/usr/bin/python3
"""Hand-built Pictor / PC Paint, ColoRIX and EGA Paint pictures and what the
screen must show for each (run with /usr/bin/python3: Pillow reads the
screenshots).

No public sample files exist for these formats, so every fixture is written
here byte by byte from the file layouts, and its known pixels are the
reference: each pixel's palette index and the colour the palette gives it,
widened from the adapter's 6-bit DAC values as the screen shows them.

Subcommands (exit status 0 when the check holds, 1 when it fails):
  make KIND FILE            write the fixture KIND
  check KIND SHOT [--double]  the picture's rectangle of SHOT against KIND
                            (--double: shown at twice size in 16 colours)
  png KIND PNG              a PNG that --convert=png wrote: KIND's own size,
                            indexed, every pixel in the file's own colour
  kinds                     the fixture names, one a line
  seeds DIR                 small fixtures for the fuzz targets: DIR/pic for
                            the Pictor target, DIR/scx for the ColoRIX one
                            (whose first byte picks the extension)
"""
import struct
import sys

from PIL import Image


def pattern(w, h, colours):
    return [[(x * 5 + y * 3 + x * y) % colours for x in range(w)] for y in range(h)]


def plane_line(rows, y, plane, nbytes):
    line = bytearray(nbytes)
    for x, v in enumerate(rows[y]):
        if x // 8 < nbytes and (v >> plane) & 1:
            line[x // 8] |= 0x80 >> (x % 8)
    return bytes(line)


def ega_rgb(value):
    """An EGA palette register value (rgbRGB) as 8-bit red, green, blue."""
    def level(primary, secondary):
        return 85 * (2 * ((value >> primary) & 1) + ((value >> secondary) & 1))
    return (level(2, 5), level(1, 4), level(0, 3))


def six_bit_palette(n):
    return [((i * 11) % 64, (i * 5) % 64, 63 - i % 64) for i in range(n)]


def widen6(v):
    return (v << 2) | (v >> 4)


def shown6(pal6):
    return [tuple(widen6(c) for c in e) for e in pal6]


def shown8(pal8):
    """8-bit components through the 6-bit DAC."""
    return [tuple(widen6(c >> 2) for c in e) for e in pal8]


STANDARD_EGA = list(range(8)) + list(range(56, 64))

# ---- Pictor / PC Paint -------------------------------------------------------------


def pack_runs(raw, marker):
    """Runs of four or more (and marker bytes) as marker, count, value; runs
    over 255 as marker, 0, a 16-bit count, value."""
    out = bytearray()
    i = 0
    while i < len(raw):
        n = 1
        while i + n < len(raw) and raw[i + n] == raw[i] and n < 65535:
            n += 1
        if n >= 4 or raw[i] == marker:
            out.append(marker)
            if n > 255:
                out += struct.pack("<BHB", 0, n, raw[i])
            else:
                out += bytes([n, raw[i]])
        else:
            out += bytes([raw[i]]) * n
        i += n
    return bytes(out)


def pictor(w, h, plane_info, palette_type, palette, data, block_bytes=1500, marker=0xA5):
    out = struct.pack("<HHHHHBBBHH", 0x1234, w, h, 0, 0, plane_info, 0xFF, 0, palette_type, len(palette))
    out += bytes(palette)
    blocks = bytearray()
    count = 0
    for at in range(0, len(data), block_bytes):
        raw = data[at:at + block_bytes]
        packed = pack_runs(raw, marker)
        blocks += struct.pack("<HHB", len(packed) + 5, len(raw), marker) + packed
        count += 1
    return out + struct.pack("<H", count) + bytes(blocks)


def planar_data(rows, planes):
    w, h = len(rows[0]), len(rows)
    out = bytearray()
    for p in range(planes):
        for y in range(h - 1, -1, -1):
            out += plane_line(rows, y, p, (w + 7) // 8)
    return bytes(out)


def packed_data(rows, nibbles):
    out = bytearray()
    for row in reversed(rows):
        if nibbles:
            for x in range(0, len(row), 2):
                out.append(row[x] << 4 | (row[x + 1] if x + 1 < len(row) else 0))
        else:
            out += bytes(row)
    return bytes(out)


def with_long_runs(rows):
    """Rows with runs of one colour longer than 255 pixels."""
    return [[(y // 7) % 256 if x < 280 else v for x, v in enumerate(row)] for y, row in enumerate(rows)]


# ---- ColoRIX and EGA Paint ---------------------------------------------------------


def colorix(rows, pal6, planar):
    w, h = len(rows[0]), len(rows)
    out = b"RIX3" + struct.pack("<HHBB", w, h, 0xAF, 0)
    out += bytes(c for e in pal6 for c in e)
    for y in range(h):
        if planar:
            for p in range(4):
                out += plane_line(rows, y, p, w // 8)
        else:
            out += bytes(rows[y])
    return out


def ega_paint(rows, registers):
    out = bytearray(registers)
    for p in (0, 2, 1, 3):
        for y in range(len(rows)):
            out += plane_line(rows, y, p, 80)
    return bytes(out)


# ---- The fixtures --------------------------------------------------------------------
# Each gives the file, its rows of indices, the colour of each index on the
# screen, and whether it is shown in a planar 16-colour mode.


def fixture(kind, own_colours=False):
    """The file's bytes, its pixel values, their colours as the screen shows
    them (or, with own_colours, as the file gives them at 8 bits: 6-bit values
    widened as the DAC widens them), and whether it is a planar picture."""
    dac = (lambda pal8: pal8) if own_colours else shown8
    if kind == "planar.pic":
        rows = pattern(100, 60, 16)
        return pictor(100, 60, 0x31, 0, b"", planar_data(rows, 4)), rows, [ega_rgb(v) for v in STANDARD_EGA], True
    if kind == "planar_ega_palette.pic":
        regs = [0, 4, 2, 6, 1, 5, 3, 63, 56, 36, 18, 54, 9, 45, 27, 7]
        rows = pattern(37, 21, 16)
        return pictor(37, 21, 0x31, 3, regs, planar_data(rows, 4), block_bytes=50), rows, [ega_rgb(v) for v in regs], True
    if kind == "packed4.pic":
        pal = six_bit_palette(16)
        rows = pattern(61, 33, 16)
        data = packed_data(rows, True)
        return (pictor(61, 33, 0x04, 4, [c for e in pal for c in e], data, block_bytes=100), rows,
                shown6(pal) + [(0, 0, 0)] * 240, False)
    if kind == "packed8.pic":
        pal = six_bit_palette(256)
        rows = with_long_runs(pattern(300, 180, 256))
        return (pictor(300, 180, 0x08, 4, [c for e in pal for c in e], packed_data(rows, False), block_bytes=4000),
                rows, shown6(pal), False)
    if kind == "viewpoint.pic":
        rows = pattern(640, 480, 256)
        out = struct.pack("<HH", 640, 480) + bytes(12) + bytes(v for row in rows for v in row)
        cube = [(36 * (i % 8), 36 * ((i // 8) % 8), 84 * (i // 64)) for i in range(256)]
        return out, rows, dac(cube), False
    if kind == "av.pic":
        pal8 = [((i * 37) % 256, (255 - i), (i * 91) % 256) for i in range(256)]
        rows = pattern(320, 200, 256)
        out = b"AV" + bytes(126) + bytes(c for e in pal8 for c in e) + bytes(v for row in rows for v in row)
        return out, rows, dac(pal8), False
    if kind == "colours256.sci":
        pal = six_bit_palette(256)
        rows = pattern(200, 150, 256)
        return colorix(rows, pal, False), rows, shown6(pal), False
    if kind == "colours16.scg":
        pal = six_bit_palette(16)
        rows = pattern(320, 200, 16)
        return colorix(rows, pal, True), rows, shown6(pal), True
    if kind == "paint.scr":
        regs = [0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63]
        rows = pattern(640, 350, 16)
        return ega_paint(rows, regs), rows, [ega_rgb(v) for v in regs], True
    if kind == "paint.scp":
        regs = [63 - v for v in STANDARD_EGA]
        rows = pattern(640, 480, 16)
        return ega_paint(rows, regs), rows, [ega_rgb(v) for v in regs], True
    if kind == "planar_large.pic":
        rows = pattern(700, 500, 16)
        return pictor(700, 500, 0x31, 0, b"", planar_data(rows, 4)), rows, [ega_rgb(v) for v in STANDARD_EGA], True
    if kind == "packed8_large.pic":
        pal = six_bit_palette(256)
        rows = pattern(700, 520, 256)
        return (pictor(700, 520, 0x08, 4, [c for e in pal for c in e], packed_data(rows, False), block_bytes=30000),
                rows, shown6(pal), False)
    if kind == "colours256_large.sci":
        pal = six_bit_palette(256)
        rows = pattern(720, 540, 256)
        return colorix(rows, pal, False), rows, shown6(pal), False
    if kind == "colours16_large.scg":
        pal = six_bit_palette(16)
        rows = pattern(840, 620, 16)
        return colorix(rows, pal, True), rows, shown6(pal), True
    raise SystemExit("unknown fixture " + kind)


KINDS = ["planar.pic", "planar_ega_palette.pic", "packed4.pic", "packed8.pic", "viewpoint.pic", "av.pic",
         "colours256.sci", "colours16.scg", "paint.scr", "paint.scp"]


def nearest_ega(rgb):
    """The EGA palette register value a colour gets on a screen without a DAC."""
    code = 0
    for s, c in enumerate(rgb):
        if c >= 192:
            code |= 36 >> s
        elif c >= 128:
            code |= 4 >> s
        elif c >= 64:
            code |= 32 >> s
    return code


def check(kind, shot_path, double):
    _, rows, colours, planar16 = fixture(kind)
    shot = Image.open(shot_path).convert("RGB")
    sw, sh = shot.size
    if (sw, sh) == (640, 350):
        # The delivered 640 x 350 mode has no DAC: each colour is shown as the
        # EGA colour nearest to it (the colours given are 6-bit values widened,
        # whose top bits are the 8-bit colour's).
        colours = [ega_rgb(nearest_ega(c)) for c in colours]
    h, w = len(rows), len(rows[0])
    scale = 2 if double else 1
    # The viewer's placement: centred on the doubled size, the margins
    # halved for twice size, a planar margin lowered to a multiple of 8; a
    # doubled planar line lands on display line 2 (margin + row).
    mx = (sw - w * scale) // 2 if w * scale < sw else 0
    my = (sh - h * scale) // 2 if h * scale < sh else 0
    if double:
        mx, my = mx // 2, my // 2
    if planar16:
        mx -= mx % 8
    top = my * scale
    px = shot.load()
    bad = []
    shown = 0
    for y in range(h * scale):
        sy = top + y
        if sy >= sh:
            break
        for x in range(w * scale):
            sx = mx + x
            if sx >= sw:
                break
            want = colours[rows[y // scale][x // scale]]
            shown += 1
            if px[sx, sy] != want:
                bad.append((sx, sy, px[sx, sy], want))
    if shown == 0:
        print("nothing of the picture is on the screen")
        return 1
    if bad:
        print("%d of %d pixels differ; first: at %s,%s %s, want %s" % ((len(bad), shown) + bad[0]))
        return 1
    print("%s: %d pixels match on a %dx%d screen" % (kind, shown, sw, sh))
    return 0


def check_png(kind, png_path):
    _, rows, colours, _ = fixture(kind, own_colours=True)
    png = Image.open(png_path)
    h, w = len(rows), len(rows[0])
    if png.mode != "P" or png.size != (w, h):
        print("%s is a %s PNG of %dx%d, want an indexed one of %dx%d" % ((png_path, png.mode) + png.size + (w, h)))
        return 1
    px = png.convert("RGB").load()
    bad = [(x, y, px[x, y], colours[rows[y][x]]) for y in range(h) for x in range(w) if px[x, y] != colours[rows[y][x]]]
    if bad:
        print("%d of %d pixels differ; first: at %s,%s %s, want %s" % ((len(bad), w * h) + bad[0]))
        return 1
    print("%s: %dx%d, equal" % (kind, w, h))
    return 0


def seeds(directory):
    import os
    os.makedirs(directory + "/pic", exist_ok=True)
    os.makedirs(directory + "/scx", exist_ok=True)
    rows16, rows256 = pattern(37, 21, 16), pattern(40, 30, 256)
    pal6 = [c for e in six_bit_palette(256) for c in e]
    pics = {
        "planar": fixture("planar_ega_palette.pic")[0],
        "planar_no_palette": pictor(37, 21, 0x31, 0, b"", planar_data(rows16, 4), block_bytes=60),
        "packed4": fixture("packed4.pic")[0],
        "packed8": pictor(40, 30, 0x08, 4, pal6, packed_data(with_long_runs(rows256), False), block_bytes=300),
        "viewpoint": struct.pack("<HH", 640, 2) + bytes(12) + bytes(range(256)) * 5,
        "av": fixture("av.pic")[0][:2000],
    }
    for name, data in pics.items():
        with open("%s/pic/%s" % (directory, name), "wb") as f:
            f.write(data)
    scx = {
        "sci": b"\x00" + colorix(rows256, six_bit_palette(256), False),
        "scg": b"\x01" + colorix(pattern(32, 8, 16), six_bit_palette(16), True),
        "scr_paint": b"\x06" + ega_paint(pattern(640, 4, 16), STANDARD_EGA),
        "scp_paint": b"\x07" + ega_paint(pattern(640, 4, 16), STANDARD_EGA),
    }
    for name, data in scx.items():
        with open("%s/scx/%s" % (directory, name), "wb") as f:
            f.write(data)
    return 0


def main(argv):
    cmd = argv[1]
    if cmd == "seeds":
        return seeds(argv[2])
    if cmd == "kinds":
        print("\n".join(KINDS))
        return 0
    if cmd == "make":
        with open(argv[3], "wb") as f:
            f.write(fixture(argv[2])[0])
        return 0
    if cmd == "check":
        return check(argv[2], argv[3], "--double" in argv[4:])
    if cmd == "png":
        return check_png(argv[2], argv[3])
    raise SystemExit("unknown command " + cmd)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
