#!/usr/bin/python3
"""Checks a PNG that --convert=png wrote against an independent decode of the
same picture (run with /usr/bin/python3: Debian's Pillow).

  same PNG EXPECTED indexed|rgb [EXPECTED2]
      PNG is exactly EXPECTED's size, every pixel has EXPECTED's colour (and
      EXPECTED2's, a second decoder's, when given), and it is an indexed
      (palette) or an RGB PNG as named.
  near PICTURE EXPECTED LIMIT
      PICTURE (any file Pillow reads: a reduced copy) is exactly EXPECTED's
      size, and in every band of 512 columns and of 512 rows the mean
      difference of its colour components from EXPECTED's is at most LIMIT:
      a picture cut short on the right or at the bottom, or left black
      there, fails in its last bands.
"""
import sys

from PIL import Image, ImageChops, ImageStat


def same(png_path, kind, expected_paths):
    png = Image.open(png_path)
    want_mode = "P" if kind == "indexed" else "RGB"
    if png.mode != want_mode:
        return "%s is a %s PNG, want %s" % (png_path, png.mode, want_mode)
    got = png.convert("RGB")
    for path in expected_paths:
        exp = Image.open(path).convert("RGB")
        if got.size != exp.size:
            return "%s is %dx%d, %s is %dx%d" % ((png_path,) + got.size + (path,) + exp.size)
        a, b = got.tobytes(), exp.tobytes()
        if a != b:
            w = got.size[0]
            diff = [i for i in range(0, len(a), 3) if a[i:i + 3] != b[i:i + 3]]
            i = diff[0] // 3
            return "%d of %d pixels differ from %s; first at %d,%d: %s, want %s" % (
                len(diff), got.size[0] * got.size[1], path, i % w, i // w, tuple(a[3 * i:3 * i + 3]),
                tuple(b[3 * i:3 * i + 3]))
    return None


def near(path, expected_path, limit):
    got = Image.open(path).convert("RGB")
    exp = Image.open(expected_path).convert("RGB")
    if got.size != exp.size:
        return False, "%s is %dx%d, %s is %dx%d" % ((path,) + got.size + (expected_path,) + exp.size)
    w, h = got.size
    diff = ImageChops.difference(got, exp)
    worst = 0.0
    bands = [("columns", x0, (x0, 0, min(w, x0 + 512), h)) for x0 in range(0, w, 512)]
    bands += [("rows", y0, (0, y0, w, min(h, y0 + 512))) for y0 in range(0, h, 512)]
    for what, first, box in bands:
        mean = sum(ImageStat.Stat(diff.crop(box)).mean) / 3
        worst = max(worst, mean)
        if mean > limit:
            return False, "%s %d on of %s differ from %s by %.1f on average, more than %s" % (
                what, first, path, expected_path, mean, limit)
    return True, "%s: %dx%d, at most %.1f apart on average in a band" % (path, w, h, worst)


def main(argv):
    if len(argv) == 4 and argv[0] == "near":
        ok, text = near(argv[1], argv[2], float(argv[3]))
        print(text)
        return 0 if ok else 1
    if len(argv) >= 4 and argv[0] == "same" and argv[2] in ("indexed", "rgb"):
        why = same(argv[1], argv[2], argv[3:])
        if why:
            print(why)
            return 1
        print("%s: %dx%d, equal" % ((argv[1],) + Image.open(argv[1]).size))
        return 0
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
