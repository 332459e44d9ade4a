#!/usr/bin/python3
"""Checks a file DORNEL wrote against the screen it was written from.

Run with /usr/bin/python3 (Debian's Pillow). The file is decoded by an
independent decoder and compared pixel by pixel, as RGB, with the picture's
rectangle of a screenshot. The screen shows 6-bit DAC levels and the file
holds the 8-bit palette, so both sides are compared at 6 bits.

  match SHOT FILE X Y W H TRANSFORM DECODER [BITS]
      X and Y may be "c": the picture is centred on the screen (the left
      edge possibly moved left to a multiple of 8)
      TRANSFORM: plain, ccw, cw, flip (upside down), mirror
      DECODER: pil, magick (ImageMagick's convert), netpbm (the *topnm tool
      named after the extension, or the one given as netpbm:TOOL)
      BITS: the top bits of each component compared, 6 unless given (8 for
      a hi-colour screen, 5 for a 16-bit Targa or a 15/16-bit screen)
"""
import io
import subprocess
import sys

from PIL import Image

NETPBM = {".gif": "giftopnm", ".pcx": "pcxtoppm", ".bmp": "bmptopnm",
          ".tif": "tifftopnm", ".tga": "tgatoppm", ".lbm": "ilbmtoppm",
          ".iff": "ilbmtoppm"}


def decode(path, decoder):
    if decoder == "pil":
        return Image.open(path).convert("RGB")
    if decoder == "magick":
        # ImageMagick keeps a Targa's rows in file order and notes the
        # orientation beside them: -auto-orient puts them in place.
        orient = ["-auto-orient"] if path.lower().endswith(".tga") else []
        out = subprocess.run(["convert", path + "[0]"] + orient + ["-depth", "8", "ppm:-"],
                             check=True, capture_output=True).stdout
        return Image.open(io.BytesIO(out)).convert("RGB")
    if decoder.startswith("netpbm"):
        tool = decoder.split(":", 1)[1] if ":" in decoder else NETPBM[path[path.rfind("."):].lower()]
        out = subprocess.run([tool, path], check=True, capture_output=True).stdout
        out = subprocess.run(["ppmtoppm"], input=out, check=True, capture_output=True).stdout
        return raw_ppm(out)
    raise SystemExit("unknown decoder " + decoder)


def raw_ppm(data):
    """A raw PPM of any maxval, scaled to 8 bits (read here: Pillow 9's
    plain PPM reader drops digits at its buffer ends)."""
    fields, pos = [], 2
    assert data[:2] == b"P6", data[:2]
    while len(fields) < 3:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(int(data[pos:end]))
        pos = end
    w, h, maxval = fields
    pos += 1
    if maxval < 256:
        samples = data[pos:pos + 3 * w * h]
    else:
        samples = [(data[pos + 2 * i] << 8 | data[pos + 2 * i + 1]) for i in range(3 * w * h)]
    scaled = bytes((v * 255 + maxval // 2) // maxval for v in samples)
    return Image.frombytes("RGB", (w, h), scaled)


def main():
    if len(sys.argv) not in (10, 11) or sys.argv[1] != "match":
        raise SystemExit(__doc__)
    shot, path = sys.argv[2], sys.argv[3]
    w, h = int(sys.argv[6]), int(sys.argv[7])
    transform, decoder = sys.argv[8], sys.argv[9]
    bits = int(sys.argv[10]) if len(sys.argv) == 11 else 6
    whole = Image.open(shot).convert("RGB")
    xs = [int(sys.argv[4])] if sys.argv[4] != "c" else sorted({(whole.size[0] - w) // 2 & ~7, (whole.size[0] - w) // 2})
    y = int(sys.argv[5]) if sys.argv[5] != "c" else (whole.size[1] - h) // 2
    result = None
    for x in xs:
        result = compare(whole.crop((x, y, x + w, y + h)), path, transform, decoder, bits)
        if result.startswith("ok"):
            break
    if not result.startswith("ok"):
        sys.exit(result)
    print(result)


def compare(screen, path, transform, decoder, bits):
    if transform == "ccw":
        screen = screen.transpose(Image.Transpose.ROTATE_90)
    elif transform == "cw":
        screen = screen.transpose(Image.Transpose.ROTATE_270)
    elif transform == "flip":
        screen = screen.transpose(Image.Transpose.FLIP_TOP_BOTTOM)
    elif transform == "mirror":
        screen = screen.transpose(Image.Transpose.FLIP_LEFT_RIGHT)
    picture = decode(path, decoder)
    if picture.size != screen.size:
        return "%s: size %s, the screen's picture is %s" % (path, picture.size, screen.size)
    a, b = list(screen.getdata()), list(picture.getdata())
    drop = 8 - bits
    bad = [i for i in range(len(a)) if tuple(c >> drop for c in a[i]) != tuple(c >> drop for c in b[i])]
    if bad:
        i = bad[0]
        return ("%s (%s): %d pixels differ; first at %d,%d: screen %s, file %s"
                % (path, decoder, len(bad), i % screen.size[0], i // screen.size[0], a[i], b[i]))
    return "ok: %s by %s, %dx%d" % (path, decoder, screen.size[0], screen.size[1])


main()
