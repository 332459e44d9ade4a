#!/usr/bin/python3
"""Compares a dornex screenshot with an independent decode of a picture.

Run with /usr/bin/python3 (Debian's Pillow). The expected picture is read by
Pillow from PICTURE (a reference PNG, or the picture file itself when Pillow
reads its format), or from stdin as PPM/PAM when PICTURE is "-" (netpbm or
ImageMagick output). The picture sits where DORNEL centres it: in the middle
of the screen when smaller than it, else at the top left, clipped to the
screen.

  check SHOT PICTURE [--tol N] [--mean M] [--planar16] [--skip-bottom R] [--over-black] [--opaque]
      every pixel within N of the expected colour after the 6-bit DAC's
      rounding (default 4); --over-black: a picture with alpha is expected
      as drawn over black (premultiplied TIFF samples shown as stored); with --mean, the mean of the largest component
      error must be at most M instead (colour reductions), and is printed;
      --opaque: pixels the expected picture leaves wholly transparent are not
      compared (a reference that blanks them where the file keeps a colour,
      which a viewer without transparency shows).
Exit status 0 when the check holds, 1 when it fails.
"""
import io
import sys

from PIL import Image


def widen(v):
    """An 8-bit component as the 6-bit DAC shows it."""
    v >>= 2
    return (v << 2) | (v >> 4)


def load(path, over_black=False, opaque=False):
    """The expected picture in RGB, and with `opaque` its alpha (or None)."""
    im = Image.open(io.BytesIO(sys.stdin.buffer.read()) if path == "-" else path)
    alpha = im.convert("RGBA").getchannel("A") if opaque else None
    if over_black and im.mode in ("RGBA", "LA", "PA") or (over_black and "transparency" in im.info):
        im = im.convert("RGBA")
        return Image.alpha_composite(Image.new("RGBA", im.size, (0, 0, 0, 255)), im).convert("RGB"), alpha
    return im.convert("RGB"), alpha


def check(args):
    shot_path, pic_path = args[0], args[1]
    tol, mean_limit, planar16, skip, over_black, opaque = 4, None, False, 0, False, False
    i = 2
    while i < len(args):
        a = args[i]
        if a == "--tol":
            tol = int(args[i + 1]); i += 1
        elif a == "--mean":
            mean_limit = float(args[i + 1]); i += 1
        elif a == "--planar16":
            planar16 = True
        elif a == "--over-black":
            over_black = True
        elif a == "--opaque":
            opaque = True
        elif a == "--skip-bottom":
            skip = int(args[i + 1]); i += 1
        else:
            raise SystemExit("unknown option " + a)
        i += 1
    shot = Image.open(shot_path).convert("RGB")
    want, alpha = load(pic_path, over_black, opaque)
    # 16-colour planar modes put the picture on a byte boundary: the centred
    # place less its remainder of 8 is tried as well.
    results = [compare(shot, want, tol, mean_limit, align, skip, alpha)
               for align in ((8,) if planar16 else (1, 8))]
    ok = [r for r in results if r[0]]
    print((ok or results)[0][1])
    return 0 if ok else 1


def compare(shot, want, tol, mean_limit, align, skip, alpha=None):
    sw, sh = shot.size
    w, h = want.size
    mx = (sw - w) // 2 if w < sw else 0
    my = (sh - h) // 2 if h < sh else 0
    mx -= mx % align
    w, h = min(w, sw - mx), min(h, sh - my - skip)
    got = shot.crop((mx, my, mx + w, my + h)).tobytes()
    exp = want.crop((0, 0, w, h)).tobytes()
    lut = bytes(widen(v) for v in range(256))
    exp = exp.translate(lut)
    clear = alpha.crop((0, 0, w, h)).tobytes() if alpha is not None else None
    worst, total, bad, first = 0, 0, 0, None
    for k in range(0, len(got), 3):
        if clear is not None and clear[k // 3] == 0:
            continue
        d = max(abs(got[k] - exp[k]), abs(got[k + 1] - exp[k + 1]), abs(got[k + 2] - exp[k + 2]))
        total += d
        if d > worst:
            worst = d
        if d > tol:
            bad += 1
            if first is None:
                first = (k // 3 % w, k // 3 // w, tuple(got[k:k + 3]), tuple(exp[k:k + 3]))
    mean = total / max(1, w * h)
    if mean_limit is not None:
        verdict = "ok" if mean <= mean_limit else "too large"
        return (mean <= mean_limit, "%s: mean error %.2f, worst %d (limit %.2f; rect %d,%d %dx%d)"
                % (verdict, mean, worst, mean_limit, mx, my, w, h))
    if bad:
        x, y, g, e = first
        return (False, "%d pixels differ (rect %d,%d %dx%d); first at %d,%d: shown %s, expected %s"
                % (bad, mx, my, w, h, x, y, g, e))
    return (True, "ok: rect %d,%d %dx%d, worst %d" % (mx, my, w, h, worst))


def main(argv):
    if len(argv) < 3 or argv[0] != "check":
        raise SystemExit(__doc__)
    return check(argv[1:])


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
