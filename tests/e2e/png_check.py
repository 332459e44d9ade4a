#!/usr/bin/python3
"""Checks a PNG that --convert=png wrote against an independent decode of the
same picture (run with /usr/bin/python3: Debian's Pillow).

  same PNG EXPECTED indexed|rgb [EXPECTED2]
      PNG is exactly EXPECTED's size, every pixel has EXPECTED's colour (and
      EXPECTED2's, a second decoder's, when given), and it is an indexed
      (palette) or an RGB PNG as named.
"""
import sys

from PIL import Image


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


def main(argv):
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
