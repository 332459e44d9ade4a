#!/usr/bin/python3
"""What DORNEL is expected to do with a BMP or TIFF file, from its header.

  picture_facts.py FILE
prints "shown" when DORNEL reads the file's variant, or "refused: REASON"
when the variant is one it does not read (a clean result code is then the
expectation). The reasons are the header facts, read here independently of
the program: BMP header sizes other than 12, 40, 52, 56, 108 and 124, bit
fields whose masks overlap or are not one run of bits each, embedded
JPEG/PNG; TIFF CCITT, JPEG and
Deflate compression, differencing predictors other than horizontal on 8 and
16-bit samples, samples other than 1, 2, 4, 8 and 16 bits, LZW planes stored
one after another, CMYK and YCbCr, tiles in place of strips, rows wider than
the row buffer.
"""
import struct
import sys

ROW_BUFFER = 16384  # bytes of a row DORNEL's readers hold


def masks_readable(masks, bits):
    """Three masks, each one run of set bits within the pixel, none overlapping."""
    seen = 0
    for m in masks:
        if m == 0 or m >> bits or m & seen:
            return False
        low = m & -m
        run = m // low
        if run & (run + 1):
            return False
        seen |= m
    return True


def bmp(data):
    if data[:2] != b"BM":
        return "refused: no BM signature"
    if len(data) < 18:
        return "refused: short file header"
    size = struct.unpack_from("<I", data, 14)[0]
    if size not in (12, 40, 52, 56, 108, 124):
        return "refused: a %d-byte header (only 12, 40, 52, 56, 108 and 124 are read)" % size
    if len(data) < 14 + size:
        return "refused: short header"
    if size == 12:
        w, h, _, bits = struct.unpack_from("<HHHH", data, 18)
        comp, used = 0, 0
    else:
        w, h, _, bits, comp = struct.unpack_from("<iiHHI", data, 18)
        used = struct.unpack_from("<I", data, 46)[0]
    h = abs(h)
    if bits not in (1, 2, 4, 8, 16, 24, 32):
        return "refused: %d bits per pixel" % bits
    if w <= 0 or h == 0:
        return "refused: zero or negative width or height"
    if w > 32767 or h > 32767:
        return "refused: size beyond 32767"
    if comp in (3, 6) and bits in (16, 32):
        masks = struct.unpack_from("<III", data, 54) if len(data) >= 66 else None
        if masks is None:
            return "refused: short bit field masks"
        if not masks_readable(masks, bits):
            return "refused: bit field masks %s" % (masks,)
    elif not (comp == 0 or (comp == 1 and bits == 8) or (comp == 2 and bits == 4)):
        return "refused: compression %d with %d bits" % (comp, bits)
    if comp in (1, 2) and struct.unpack_from("<i", data, 22)[0] < 0:
        return "refused: compressed rows stored top-down"
    if bits <= 8:
        entries = min(used or (1 << bits), 256)
        entry = 3 if size == 12 else 4
        if len(data) < 14 + size + entries * entry:
            return "refused: short colour table"
    return "shown"


def tiff(data):
    if len(data) < 8:
        return "refused: short header"
    order = "<" if data[:2] != b"MM" else ">"
    magic, ifd = struct.unpack_from(order + "HI", data, 2)
    if magic != 42:
        return "refused: not 42 after the byte order"
    if ifd + 2 > len(data):
        return "refused: directory past the end"
    (count,) = struct.unpack_from(order + "H", data, ifd)
    tags = {}
    sizes = {1: 1, 3: 2, 4: 4, 6: 1, 7: 1, 8: 2, 9: 4}
    for i in range(count):
        at = ifd + 2 + 12 * i
        if at + 12 > len(data):
            return "refused: short directory"
        tag, typ, n = struct.unpack_from(order + "HHI", data, at)
        size = sizes.get(typ, 0)
        if size == 0:
            continue
        where = at + 8 if n * size <= 4 else struct.unpack_from(order + "I", data, at + 8)[0]
        fmt = {1: "B", 2: "H", 4: "I"}[size]
        vals = []
        for k in range(min(n, 4)):
            if where + (k + 1) * size <= len(data):
                vals.append(struct.unpack_from(order + fmt, data, where + k * size)[0])
        tags[tag] = vals
    comp = tags.get(259, [1])[0]
    if comp in (2, 3, 4):
        return "refused: CCITT compression (the message is shown)"
    if comp not in (0, 1, 5, 32773):
        return "refused: compression %d" % comp
    if 322 in tags or 324 in tags:
        return "refused: tiles in place of strips"
    if 273 not in tags:
        return "refused: no strip offsets"
    if tags.get(266, [1])[0] == 2:
        return "refused: bits stored least significant first (fill order 2)"
    if comp == 5 and tags[273] and tags[273][0] + 2 <= len(data):
        b0, b1 = data[tags[273][0]], data[tags[273][0] + 1]
        if b0 == 0 and b1 & 1:
            return "refused: old-style LZW, codes least significant bit first"
    predictor = tags.get(317, [1])[0]
    if predictor > 2 or (predictor == 2 and tags.get(258, [1])[0] not in (8, 16)):
        return "refused: predictor %d with %d-bit samples" % (predictor, tags.get(258, [1])[0])
    spp = tags.get(277, [1])[0]
    bits = tags.get(258, [1])
    photometric = tags.get(262, [None])[0]
    w, h = tags.get(256, [0])[0], tags.get(257, [0])[0]
    if w == 0 or h == 0:
        return "refused: zero width or height"
    if w > 32767 or h > 32767:
        return "refused: size beyond 32767"
    if spp == 1:
        if bits[0] not in (1, 2, 4, 8, 16):
            return "refused: %d bits per sample" % bits[0]
        if bits[0] == 16 and w * 2 > ROW_BUFFER:
            return "refused: a 16-bit row wider than the row buffer"
        return "shown"
    grey_alpha = spp == 2 and photometric in (0, 1)
    if not grey_alpha and (spp not in (3, 4) or photometric != 2):
        return "refused: %d samples, photometric %s" % (spp, photometric)
    planar = tags.get(284, [1])[0]
    if planar not in (1, 2) or (planar == 2 and comp == 5):
        return "refused: LZW samples stored plane after plane"
    if bits[0] not in (8, 16) or any(b != bits[0] for b in bits[:min(spp, 3)]):
        return "refused: %s bits per sample" % (bits,)
    if w * spp * bits[0] // 8 > ROW_BUFFER:
        return "refused: a row wider than the row buffer"
    return "shown"


def main(argv):
    with open(argv[0], "rb") as f:
        data = f.read()
    kind = tiff if argv[0].lower().endswith((".tif", ".tiff")) else bmp
    print(kind(data))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
