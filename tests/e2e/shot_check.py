#!/usr/bin/python3
"""Checks a DORNEL screenshot against an independent decode of a picture.

Run with /usr/bin/python3 (Debian's Pillow). The expected picture is any file
Pillow reads (the PPM, PGM or PBM that netpbm or ImageMagick wrote, a PNG).
DORNEL centres a picture smaller than the screen (in planar 16-colour modes
the left margin is lowered to a multiple of 8) and shows the top-left part of
a larger one; its colours pass through the 6-bit DAC.

  rect SHOT EXPECTED [--planar16] [--tol N] [--size WxH] [--at X Y] [--scale-x N]
       the picture's rectangle of SHOT against EXPECTED (--scale-x: EXPECTED
       widened N times, as twice size shows it in 256 colours)
  same A.png B.png      the two screenshots are identical
  bif BIF OUT.pgm       the known pixels of a BIF file (written byte by byte
                        from its layout) as a grey picture
"""
import sys

from PIL import Image


def widen(v):
    """An 8-bit component as the 6-bit DAC shows it."""
    v >>= 2
    return (v << 2) | (v >> 4)


def rect(args):
    shot = Image.open(args[0]).convert("RGB")
    expected = Image.open(args[1]).convert("RGB")
    tol, planar16, size, at, scale_x = 0, False, None, None, 1
    i = 2
    while i < len(args):
        if args[i] == "--tol":
            tol = int(args[i + 1]); i += 1
        elif args[i] == "--planar16":
            planar16 = True
        elif args[i] == "--size":
            size = tuple(int(v) for v in args[i + 1].split("x")); i += 1
        elif args[i] == "--scale-x":
            scale_x = int(args[i + 1]); i += 1
        elif args[i] == "--at":
            at = (int(args[i + 1]), int(args[i + 2])); i += 2
        else:
            raise SystemExit("unknown option " + args[i])
        i += 1
    if scale_x != 1:
        expected = expected.resize((expected.width * scale_x, expected.height), Image.NEAREST)
    sw, sh = shot.size
    if size and shot.size != size:
        print("shot is %dx%d, expected %dx%d" % (sw, sh, size[0], size[1]))
        return 1
    w, h = expected.size
    if at:
        mx, my = at
    else:
        mx = (sw - w) // 2 if w < sw else 0
        my = (sh - h) // 2 if h < sh else 0
        if planar16:
            mx -= mx % 8
    w, h = min(w, sw - mx), min(h, sh - my)
    sp, ep = shot.load(), expected.load()
    bad, where = 0, None
    for y in range(h):
        for x in range(w):
            g = sp[mx + x, my + y]
            e = tuple(widen(c) for c in ep[x, y])
            if max(abs(a - b) for a, b in zip(g, e)) > tol:
                bad += 1
                where = where or (x, y, g, e)
    # Outside the picture the screen is one colour (nothing drawn there).
    outside = set()
    for y in range(sh):
        for x in (0, sw - 1):
            if not (mx <= x < mx + w and my <= y < my + h):
                outside.add(sp[x, y])
    if bad:
        x, y, g, e = where
        print("%d pixels differ (rect %d,%d %dx%d); first at %d,%d: shown %s, expected %s"
              % (bad, mx, my, w, h, x, y, g, e))
        return 1
    if len(outside) > 1:
        print("more than one colour beside the picture: %s" % sorted(outside)[:4])
        return 1
    print("ok: rect %d,%d %dx%d" % (mx, my, w, h))
    return 0


def bif_picture(args):
    with open(args[0], "rb") as f:
        data = f.read()
    large = data[0] == 0
    w, h = (640, 480) if large else (320, 240)
    order = list(range(0, h, 2)) + list(range(1, h, 2)) if large else list(range(h))
    im = Image.new("L", (w, h))
    px = im.load()
    for k, y in enumerate(order):
        row = data[1 + k * w:1 + (k + 1) * w]
        for x, v in enumerate(row):
            px[x, y] = v
    im.save(args[1])
    return 0


def main(argv):
    cmd, args = argv[1], argv[2:]
    if cmd == "rect":
        return rect(args)
    if cmd == "bif":
        return bif_picture(args)
    if cmd == "same":
        a = Image.open(args[0]).convert("RGB")
        b = Image.open(args[1]).convert("RGB")
        if a.size == b.size and a.tobytes() == b.tobytes():
            print("ok")
            return 0
        print("screenshots differ")
        return 1
    raise SystemExit("unknown command " + cmd)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
