#!/usr/bin/python3
"""Independent checks of pictures shown from true-colour and palette files
(PCX, Targa): the picture's rectangle of a screenshot against an
independent decode.

Run with /usr/bin/python3 (Debian's Pillow). The reference is any file
Pillow opens (a PNG beside a corpus file, or the picture file itself); its
alpha is left out, as the screen shows colours only.

The picture sits centred on the screen (at the top left when it is larger),
as the viewer places it.

Subcommands (exit status 0 when the check holds, 1 when it fails):
  check SHOT REF [--tol N] [--size WxH]
      every pixel of the rectangle within N of the reference in each
      component (0: exact; 4: the DAC's 6 bits; 8: 5 bits a component)
  reduced SHOT REF --colours N --mean M
      a picture reduced to at most N colours: the mean error per component
      against the reference is printed and must stay below M; equal source
      colours must show equal colours
  size SHOT W H
"""
import sys

from PIL import Image


def rgb(path):
    im = Image.open(path)
    im.load()
    return im.convert("RGB")  # alpha is dropped, not composited


def picture_rect(shot_size, pic_size):
    sw, sh = shot_size
    w, h = pic_size
    mx = (sw - w) // 2 if w < sw else 0
    my = (sh - h) // 2 if h < sh else 0
    return mx, my, min(w, sw - mx), min(h, sh - my)


def pairs(shot, ref):
    """(shown, expected) colours of every pixel of the picture's rectangle."""
    mx, my, w, h = picture_rect(shot.size, ref.size)
    s = shot.load()
    r = ref.load()
    for y in range(h):
        for x in range(w):
            yield x, y, s[mx + x, my + y], r[x, y]


def check(args):
    shot, ref = rgb(args[0]), rgb(args[1])
    tol = 4
    i = 2
    while i < len(args):
        if args[i] == "--tol":
            tol = int(args[i + 1])
            i += 1
        i += 1
    bad = 0
    first = None
    worst = 0
    for x, y, got, want in pairs(shot, ref):
        d = max(abs(a - b) for a, b in zip(got, want))
        worst = max(worst, d)
        if d > tol:
            bad += 1
            if first is None:
                first = (x, y, got, want)
    if bad:
        x, y, got, want = first
        print(f"{bad} pixels beyond {tol}; first at {x},{y}: shown {got}, expected {want}; worst {worst}")
        return 1
    print(f"match within {tol} (worst {worst})")
    return 0


def reduced(args):
    shot, ref = rgb(args[0]), rgb(args[1])
    colours, mean_limit = 256, None
    i = 2
    while i < len(args):
        if args[i] == "--colours":
            colours = int(args[i + 1])
            i += 1
        elif args[i] == "--mean":
            mean_limit = float(args[i + 1])
            i += 1
        i += 1
    total = 0
    count = 0
    shown_of = {}
    inconsistent = 0
    used = set()
    for _, _, got, want in pairs(shot, ref):
        total += sum(abs(a - b) for a, b in zip(got, want))
        count += 3
        used.add(got)
        key = tuple(v >> 3 for v in want)  # the reduction works on 5 bits a component
        if shown_of.setdefault(key, got) != got:
            inconsistent += 1
    mean = total / max(count, 1)
    print(f"mean error {mean:.2f} per component over {count // 3} pixels; {len(used)} colours shown")
    ok = True
    if len(used) > colours:
        print(f"more than {colours} colours shown")
        ok = False
    if inconsistent:
        print(f"{inconsistent} pixels show another colour than the same source colour elsewhere")
        ok = False
    if mean_limit is not None and mean > mean_limit:
        print(f"mean error above {mean_limit}")
        ok = False
    return 0 if ok else 1


def size(args):
    w, h = Image.open(args[0]).size
    if (w, h) != (int(args[1]), int(args[2])):
        print(f"screen is {w}x{h}")
        return 1
    return 0


def main(argv):
    commands = {"check": check, "reduced": reduced, "size": size}
    if len(argv) < 2 or argv[1] not in commands:
        print(__doc__)
        return 2
    return commands[argv[1]](argv[2:])


if __name__ == "__main__":
    sys.exit(main(sys.argv))
