#!/usr/bin/python3
"""Reads the Pictor / PC Paint, ColoRIX and EGA Paint files DORNEL writes,
which the independent tools do not read, from their documented layouts, and
compares them with a screenshot of the screen they were written from.

  pic SHOT FILE X Y      the picture's rectangle at X,Y of SHOT
  rix SHOT FILE          the whole screen
  ega SHOT FILE          the whole screen (EGA Paint)
  pbm SHOT FILE X Y      an IFF "PBM " file (chunky rows of an even length,
                         which netpbm reads without their pad byte)

Colours are compared as the file stores them: 6-bit levels, or EGA colour
codes (00rgbRGB) for PC Paint and EGA Paint files.
"""
import struct
import sys

from PIL import Image


def ega_code(rgb):
    code = 0
    for s, c in enumerate(rgb):
        if c >= 192:
            code |= 0x24 >> s
        elif c >= 128:
            code |= 0x04 >> s
        elif c >= 64:
            code |= 0x20 >> s
    return code


def six(rgb):
    return tuple(c >> 2 for c in rgb)


def unpack_blocks(data, at, count):
    out = []
    for _ in range(count):
        length, raw, marker = struct.unpack_from("<HHB", data, at)
        body = data[at + 5:at + length]
        at += length
        block = bytearray()
        i = 0
        while i < len(body):
            b = body[i]
            if b != marker:
                block.append(b)
                i += 1
                continue
            n = body[i + 1]
            i += 2
            if n == 0:
                n, = struct.unpack_from("<H", body, i)
                i += 2
            block.extend([body[i]] * n)
            i += 1
        if len(block) != raw:
            sys.exit("block expands to %d bytes, header says %d" % (len(block), raw))
        out.append(bytes(block))
    if at != len(data):
        sys.exit("%d bytes after the last block" % (len(data) - at))
    return out


def planes_to_indices(planes, width):
    row = []
    for x in range(width):
        v = 0
        for p, plane in enumerate(planes):
            if plane[x // 8] & (0x80 >> (x % 8)):
                v |= 1 << p
        row.append(v)
    return row


def check_pic(shot, path, x0, y0):
    d = open(path, "rb").read()
    magic, w, h, _, _, plane_byte, ff, mode, ptype, plen = struct.unpack_from("<HHHHHBBBHH", d, 0)
    assert magic == 0x1234 and ff == 0xFF, (magic, ff)
    pal = d[17:17 + plen]
    nblocks, = struct.unpack_from("<H", d, 17 + plen)
    blocks = unpack_blocks(d, 19 + plen, nblocks)
    raw = b"".join(blocks)
    rows = []  # top row first, pixel indices
    if plane_byte == 8:
        assert len(raw) == w * h
        rows = [list(raw[(h - 1 - y) * w:(h - y) * w]) for y in range(h)]
    elif plane_byte == 4:
        bpr = (w + 1) // 2
        assert len(raw) == bpr * h
        for y in range(h):
            r = raw[(h - 1 - y) * bpr:(h - y) * bpr]
            rows.append([(r[i // 2] >> (4 if i % 2 == 0 else 0)) & 15 for i in range(w)])
    elif plane_byte == 0x31:
        bpr = w // 8
        assert len(raw) == 4 * bpr * h and w % 8 == 0
        plane = [raw[p * bpr * h:(p + 1) * bpr * h] for p in range(4)]
        for y in range(h):
            at = (h - 1 - y) * bpr
            rows.append(planes_to_indices([pl[at:at + bpr] for pl in plane], w))
    else:
        sys.exit("plane byte %#x" % plane_byte)
    codes = plen == 16
    img = Image.open(shot).convert("RGB")
    for y in range(h):
        for x in range(w):
            s = img.getpixel((x0 + x, y0 + y))
            i = rows[y][x]
            want = ega_code(s) if codes else six(s)
            got = pal[i] if codes else tuple(pal[3 * i:3 * i + 3])
            if got != want:
                sys.exit("%s: pixel %d,%d index %d is %s, the screen shows %s" % (path, x, y, i, got, want))
    print("ok: %s %dx%d, %d blocks" % (path, w, h, nblocks))


def check_rix(shot, path):
    d = open(path, "rb").read()
    assert d[:4] == b"RIX3" and d[8] == 0xAF and d[9] == 0, d[:10]
    w, h = struct.unpack_from("<HH", d, 4)
    img = Image.open(shot).convert("RGB")
    colours = 256 if len(d) == 10 + 768 + w * h else 16
    pal = d[10:10 + 3 * colours]
    at = 10 + 3 * colours
    row_bytes = w if colours == 256 else w // 2
    assert len(d) == at + row_bytes * h, (len(d), at, row_bytes, h)
    for y in range(min(h, img.size[1])):
        r = d[at + y * row_bytes:at + (y + 1) * row_bytes]
        if colours == 256:
            idx = list(r)
        else:
            bpp = w // 8
            idx = planes_to_indices([r[p * bpp:(p + 1) * bpp] for p in range(4)], w)
        for x in range(min(w, img.size[0])):
            want = six(img.getpixel((x, y)))
            got = tuple(pal[3 * idx[x]:3 * idx[x] + 3])
            if got != want:
                sys.exit("%s: pixel %d,%d is %s, the screen shows %s" % (path, x, y, got, want))
    print("ok: %s %dx%d, %d colours" % (path, w, h, colours))


def check_ega(shot, path):
    d = open(path, "rb").read()
    img = Image.open(shot).convert("RGB")
    w, h = img.size
    bpl = w // 8
    regs = d[:16]
    assert len(d) == 16 + 4 * bpl * h, (len(d), bpl, h)
    order = [0, 2, 1, 3]
    images = {order[k]: d[16 + k * bpl * h:16 + (k + 1) * bpl * h] for k in range(4)}
    for y in range(h):
        idx = planes_to_indices([images[p][y * bpl:(y + 1) * bpl] for p in range(4)], w)
        for x in range(w):
            want = ega_code(img.getpixel((x, y)))
            if regs[idx[x]] != want:
                sys.exit("%s: pixel %d,%d code %#x, the screen shows %#x" % (path, x, y, regs[idx[x]], want))
    print("ok: %s %dx%d" % (path, w, h))


def byterun1(data, at, n):
    out = bytearray()
    while len(out) < n:
        c = data[at]
        at += 1
        if c < 128:
            out.extend(data[at:at + c + 1])
            at += c + 1
        elif c > 128:
            out.extend([data[at]] * (257 - c))
            at += 1
    return bytes(out), at


def check_pbm(shot, path, x0, y0):
    d = open(path, "rb").read()
    assert d[:4] == b"FORM" and d[8:12] == b"PBM ", d[:12]
    chunks, at = {}, 12
    while at + 8 <= len(d):
        name, size = d[at:at + 4], struct.unpack_from(">I", d, at + 4)[0]
        chunks[name] = (at + 8, size)
        at += 8 + size + (size & 1)
    bmhd = d[chunks[b"BMHD"][0]:]
    w, h = struct.unpack_from(">HH", bmhd, 0)
    packed = bmhd[10]
    cmap_at, cmap_size = chunks[b"CMAP"]
    pal = d[cmap_at:cmap_at + cmap_size]
    at = chunks[b"BODY"][0]
    row_len = w + (w & 1)
    img = Image.open(shot).convert("RGB")
    for y in range(h):
        if packed:
            row, at = byterun1(d, at, row_len)
        else:
            row, at = d[at:at + row_len], at + row_len
        for x in range(w):
            want = six(img.getpixel((x0 + x, y0 + y)))
            got = tuple(c >> 2 for c in pal[3 * row[x]:3 * row[x] + 3])
            if got != want:
                sys.exit("%s: pixel %d,%d is %s, the screen shows %s" % (path, x, y, got, want))
    print("ok: %s %dx%d" % (path, w, h))


def main():
    cmd = sys.argv[1] if len(sys.argv) > 1 else ""
    if cmd == "pic" and len(sys.argv) == 6:
        check_pic(sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5]))
    elif cmd == "pbm" and len(sys.argv) == 6:
        check_pbm(sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5]))
    elif cmd == "rix" and len(sys.argv) == 4:
        check_rix(sys.argv[2], sys.argv[3])
    elif cmd == "ega" and len(sys.argv) == 4:
        check_ega(sys.argv[2], sys.argv[3])
    else:
        raise SystemExit(__doc__)


main()
