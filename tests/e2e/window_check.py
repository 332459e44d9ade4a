#!/usr/bin/python3
"""What a person sees of DORNEL's window on an X screen, from a screenshot of
the whole screen (import -window root) and the window's geometry (xwininfo).

Run with /usr/bin/python3 (Debian's Pillow). Exit status 0 when the check
holds, 1 when it fails, with one line saying what was seen.

Subcommands:
  make NAME.gif W H [--ellipse EW EH]
      a test picture: a coloured frame on every side (so that its edges show
      on a black screen), bars in the middle, and optionally a white filled
      ellipse EW x EH pixels in the centre.
  picture ROOT.png REF.png "X Y W H" SCREEN_W SCREEN_H SHAPE
      the window (X, Y, W, H) lies wholly inside the screen; the picture
      shown (everything not black) lies inside the window, fills it along one
      side (black bars on the others), has the shape SHAPE ("4:3", or
      "square": the proportions of REF's own pixels) within 2%, and is REF,
      the mode's own pixels, whole: every edge included.
  picture ... --circle RATIO
      also: the white disc inside the window is RATIO times as wide as it is
      tall, within 2% (runs without a mouse driver: its pointer would count).
"""
import sys

from PIL import Image, ImageChops, ImageDraw, ImageStat

BLACK_MAX = 30  # a channel above this is not black


def make(name, w, h, ellipse=None):
    im = Image.new("RGB", (w, h), (40, 40, 120))
    d = ImageDraw.Draw(im)
    t = max(4, h // 25)
    d.rectangle([0, 0, w - 1, t - 1], fill=(220, 30, 30))
    d.rectangle([0, h - t, w - 1, h - 1], fill=(30, 30, 220))
    d.rectangle([0, 0, t - 1, h - 1], fill=(30, 200, 30))
    d.rectangle([w - t, 0, w - 1, h - 1], fill=(230, 220, 40))
    if ellipse:
        ew, eh = ellipse
        d.ellipse([(w - ew) // 2, (h - eh) // 2, (w - ew) // 2 + ew - 1, (h - eh) // 2 + eh - 1], fill=(255, 255, 255))
    else:
        for i in range(8):
            x = w // 4 + i * w // 16
            d.rectangle([x, h // 3, x + w // 32, h // 3 + h // 6], fill=(255, 255, 255) if i % 2 else (0, 0, 0))
    im.quantize(255).save(name)


def rect(text):
    x, y, w, h = (int(v) for v in text.split())
    return x, y, w, h


def not_black_box(im):
    grey = im.convert("RGB").point(lambda v: 255 if v > BLACK_MAX else 0)
    r, g, b = grey.split()
    return ImageChops.lighter(ImageChops.lighter(r, g), b).getbbox()


def white_box(im):
    grey = im.point(lambda v: 255 if v > 200 else 0)
    r, g, b = grey.split()
    return ImageChops.darker(ImageChops.darker(r, g), b).getbbox()


def mean_diff(a, b):
    return sum(ImageStat.Stat(ImageChops.difference(a, b)).mean) / 3


def check_picture(root_file, ref_file, window, screen_w, screen_h, shape):
    root = Image.open(root_file).convert("RGB")
    ref = Image.open(ref_file).convert("RGB")
    x, y, w, h = window
    if root.size != (screen_w, screen_h):
        return f"the screenshot is {root.size[0]}x{root.size[1]}, not the screen"
    if x < 0 or y < 0 or x + w > screen_w or y + h > screen_h:
        return f"the window {w}x{h}+{x}+{y} is not wholly on the {screen_w}x{screen_h} screen"
    box = not_black_box(root)
    if not box:
        return "nothing is shown"
    bx0, by0, bx1, by1 = box
    bw, bh = bx1 - bx0, by1 - by0
    seen = f"picture {bw}x{bh}+{bx0}+{by0} in window {w}x{h}+{x}+{y}"
    if bx0 < x or by0 < y or bx1 > x + w or by1 > y + h:
        return f"{seen}: the picture is not inside the window"
    if max(bw / w, bh / h) < 0.85:
        return f"{seen}: the picture does not fill the window along either side"
    want = 4 / 3 if shape == "4:3" else ref.size[0] / ref.size[1]
    if abs(bw / bh / want - 1) > 0.02:
        return f"{seen}: shape {bw / bh:.4f}, not {want:.4f}"
    # Back to the mode's own pixels: the whole picture, edges included.
    shown = root.crop(box).resize(ref.size, Image.BOX)
    whole = mean_diff(shown, ref)
    if whole > 8:
        return f"{seen}: differs from the mode's pixels by {whole:.1f} on average"
    rw, rh = ref.size
    t = max(2, rh // 40)
    for side, edge in (("top", (0, 0, rw, t)), ("bottom", (0, rh - t, rw, rh)), ("left", (0, 0, t, rh)),
                       ("right", (rw - t, 0, rw, rh))):
        d = mean_diff(shown.crop(edge), ref.crop(edge))
        if d > 20:
            return f"{seen}: the {side} edge differs by {d:.1f} on average"
    return None, seen


def check_circle(root_file, window, want):
    x, y, w, h = window
    root = Image.open(root_file).convert("RGB")
    box = white_box(root.crop((x, y, x + w, y + h)))
    if not box:
        return "no white disc in the window"
    dw, dh = box[2] - box[0], box[3] - box[1]
    seen = f"white disc {dw}x{dh}: {dw / dh:.4f} wide for 1 tall"
    if abs(dw / dh / want - 1) > 0.02:
        return seen + f", not {want}"
    return None, seen


def main(argv):
    cmd = argv[1] if len(argv) > 1 else ""
    if cmd == "make":
        ellipse = None
        if len(argv) > 5 and argv[5] == "--ellipse":
            ellipse = (int(argv[6]), int(argv[7]))
        make(argv[2], int(argv[3]), int(argv[4]), ellipse)
        return 0
    if cmd == "picture":
        results = [check_picture(argv[2], argv[3], rect(argv[4]), int(argv[5]), int(argv[6]), argv[7])]
        if len(argv) > 9 and argv[8] == "--circle":
            results.append(check_circle(argv[2], rect(argv[4]), float(argv[9])))
        failed = [r for r in results if isinstance(r, str)]
        print("; ".join(failed or [r[1] for r in results]))
        return 1 if failed else 0
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
