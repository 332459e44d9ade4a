#!/usr/bin/python3
"""Independent expectations for the end-to-end tests of DORNEL's GIF viewing.

Run with /usr/bin/python3 (Debian's Pillow). Pillow does the LZW decoding of
each image; the walk over the blocks and the compositing below follow what
DORNEL does with a GIF on a palette screen, which is not what a browser does:

- every image of the file is drawn in turn at its place on the logical screen
  and the last state is what stays on the screen;
- the screen under the picture starts as colour 0, which holds the GIF's
  background colour (it is swapped into entry 0);
- pixels of the transparent index are left undrawn;
- after each block, disposal 3 puts back what was under it and disposal 2
  fills its rectangle with the background colour (after the last image too);
- a local colour map is merged into the colours already loaded: a colour close
  to one of them (squared distance below 300) uses it, another is appended
  while there is room; earlier pixels keep their colours.

Subcommands (exit status 0 when the check holds, 1 when it fails):
  check SHOT GIF [options]   the picture's rectangle of SHOT against GIF
  expect GIF OUT.png         write the expected picture (for looking at)
  info GIF                   one line: images, local maps, flags
  own-text PNG GIF REF.png   PNG is REF but where GIF's plain text lies
  decoded GIF TOOL OUT.png   the last picture of GIF as TOOL (im: ImageMagick's
                             -coalesce, pillow) composes the images, with the
                             global map's background colour where no image's
                             pixel shows (there ImageMagick has white and
                             Pillow an image's colour of the background index)
  at SHOT GIF X Y [--tol N]  GIF's picture at X,Y of SHOT
  same A.png B.png           the two screenshots are identical
  differ A.png B.png         the two screenshots differ
  size SHOT W H              SHOT is W x H
"""
import io
import random
import struct
import sys

from PIL import Image


class GifError(Exception):
    pass


def parse_gif(data):
    """Splits a GIF into its screen descriptor and blocks (images, text)."""
    start = 0
    if data[:3] != b"GIF":
        if data[128:131] == b"GIF":
            start = 128
        else:
            raise GifError("no GIF signature")
    pos = start + 6
    if len(data) < pos + 7:
        raise GifError("short header")
    width, height, flags, background, _ = struct.unpack_from("<HHBBB", data, pos)
    pos += 7
    gif89 = data[start + 3:start + 6] == b"89a"
    palette = None
    if flags & 0x80:
        count = 2 << (flags & 7)
        palette = [tuple(data[pos + 3 * i:pos + 3 * i + 3]) for i in range(count)]
        if len(data) < pos + 3 * count:
            raise GifError("short colour map")
        pos += 3 * count
    gif = {"width": width, "height": height, "background": background,
           "palette": palette, "gif89": gif89, "blocks": [], "user_input": False,
           "colour_count": 2 << (flags & 7)}
    control = {}

    def sub_blocks(pos):
        chunks = []
        while True:
            if pos >= len(data):
                raise GifError("sub-blocks run past the end")
            n = data[pos]
            pos += 1
            if n == 0:
                return b"".join(chunks), pos
            chunks.append(data[pos:pos + n])
            pos += n

    while pos < len(data):
        byte = data[pos]
        pos += 1
        if byte == 0x3B:
            break
        if byte == 0x21:
            label = data[pos]
            pos += 1
            if label == 0xF9 and gif89:
                packed, delay, transparent = struct.unpack_from("<BHB", data, pos + 1)
                control = {"disposal": (packed >> 2) & 7,
                           "transparent": transparent if packed & 1 else None,
                           "user_input": bool(packed & 2)}
                gif["user_input"] |= bool(packed & 2)
                pos += 6
                continue
            if label == 0x01 and gif89:
                header = data[pos + 1:pos + 13]
                text, pos = sub_blocks(pos + 13)
                left, top, gw, gh, cw, ch, fg, bg = struct.unpack("<HHHHBBBB", header)
                gif["blocks"].append({"kind": "text", "left": left, "top": top,
                                      "width": gw, "height": gh, "text": text,
                                      "fg": fg, "bg": bg, **control})
                control = {}
                continue
            _, pos = sub_blocks(pos)
            continue
        if byte != 0x2C:
            continue
        left, top, w, h, iflags = struct.unpack_from("<HHHHB", data, pos)
        pos += 9
        local = None
        if iflags & 0x80:
            count = 2 << (iflags & 7)
            local = [tuple(data[pos + 3 * i:pos + 3 * i + 3]) for i in range(count)]
            pos += 3 * count
        code_size = data[pos]
        lzw, pos = sub_blocks(pos + 1)
        gif["blocks"].append({"kind": "image", "left": left, "top": top, "width": w,
                              "height": h, "interlaced": bool(iflags & 0x40),
                              "local": local, "code_size": code_size, "lzw": lzw,
                              **control})
        control = {}
    return gif


def frame_indices(block):
    """Pillow's decode of one image, as a list of rows of colour indices."""
    w, h = block["width"], block["height"]
    grey = [(i, i, i) for i in range(256)]
    table = grey
    size_bits = 7
    out = bytearray(b"GIF89a")
    out += struct.pack("<HHBBB", w, h, 0x80 | size_bits, 0, 0)
    out += bytes(c for rgb in table for c in rgb)
    out += struct.pack("<BHHHHB", 0x2C, 0, 0, w, h, 0x40 if block["interlaced"] else 0)
    out.append(block["code_size"])
    lzw = block["lzw"]
    for i in range(0, len(lzw), 255):
        chunk = lzw[i:i + 255]
        out.append(len(chunk))
        out += chunk
    out += b"\x00;"
    im = Image.open(io.BytesIO(bytes(out)))
    im.load()
    values = list(im.getdata())
    if im.mode not in ("P", "L"):
        raise GifError("unexpected mode " + im.mode)
    return [values[y * w:(y + 1) * w] for y in range(h)]


def distance(a, b):
    return sum((x - y) ** 2 for x, y in zip(a, b))


def default_palette(count):
    """DORNEL's palette for a GIF without a global colour map: black and
    white for 2 colours, else the first `count` entries (at most 216) of a
    6 x 6 x 6 colour cube of levels 21, 63, ..., 231, red slowest."""
    if count == 2:
        return [(0, 0, 0), (255, 255, 255)]
    cube = [(42 * r + 21, 42 * g + 21, 42 * b + 21)
            for r in range(6) for g in range(6) for b in range(6)]
    return cube[:count]


class Screen:
    """The logical screen as DORNEL leaves it, in RGB (8-bit components)."""

    def __init__(self, gif):
        self.gif = gif
        palette = gif["palette"] or default_palette(gif["colour_count"])
        self.palette = palette
        bg = gif["background"]
        self.background = palette[bg] if bg < len(palette) else palette[0]
        self.dac = list(palette)
        self.w, self.h = gif["width"], gif["height"]
        self.pixels = [[self.background] * self.w for _ in range(self.h)]
        self.local_maps = 0
        # Display entry of each picture index: the 256-colour modes compare
        # the transparent index after this translation, so two indices that
        # land on one entry are both left undrawn.
        self.entries = list(range(len(self.palette)))
        self.text_cells = {}

    def merge_local(self, local):
        """The display entry of each entry of a local map."""
        self.local_maps += 1
        # A local map may add colours until the display palette is full (256
        # entries), not only up to its own size.
        room = 256
        entries = []
        for rgb in local:
            best = min(range(len(self.dac)), key=lambda i: distance(self.dac[i], rgb))
            if distance(self.dac[best], rgb) >= 300 and len(self.dac) < room:
                self.dac.append(rgb)
                best = len(self.dac) - 1
            entries.append(best)
        return entries

    def fill(self, block, colour):
        for y in range(block["top"], min(self.h, block["top"] + block["height"])):
            for x in range(block["left"], min(self.w, block["left"] + block["width"])):
                self.pixels[y][x] = colour

    def draw(self, block):
        saved = None
        if block.get("disposal") == 3:
            saved = [row[:] for row in self.pixels]
        if block["kind"] == "image":
            self.entries = (self.merge_local(block["local"]) if block["local"]
                            else list(range(len(self.palette))))
            rows = frame_indices(block)
            transparent = block.get("transparent")
            for dy, row in enumerate(rows):
                y = block["top"] + dy
                if y >= self.h:
                    break
                for dx, index in enumerate(row):
                    x = block["left"] + dx
                    if x >= self.w or self.same_entry(index, transparent):
                        continue
                    self.pixels[y][x] = self.colour(index)
        if block["kind"] == "text":
            # Drawn with DORNEL's own font: within the grid a pixel is the
            # foreground, the background, or (where no line reaches) the picture.
            for y in range(block["top"], min(self.h, block["top"] + block["height"])):
                for x in range(block["left"], min(self.w, block["left"] + block["width"])):
                    self.text_cells[(x, y)] = (self.colour(block["fg"]), self.colour(block["bg"]))
        if saved is not None:
            self.pixels = saved
        elif block.get("disposal") == 2:
            # The fill is drawn like the image's rows: the background index
            # goes through the image's colour translation, and it is left
            # undrawn when it is the transparent index (indices are compared,
            # not colours: two entries may hold the same colour).
            index = self.gif["background"] if block["kind"] == "image" else block["bg"]
            transparent = block.get("transparent")
            if not self.same_entry(index, transparent):
                self.fill(block, self.colour(index))

    def entry(self, index):
        return self.entries[index] if index < len(self.entries) else None

    def same_entry(self, index, transparent):
        if transparent is None:
            return False
        if index == transparent:
            return True
        return self.entry(index) is not None and self.entry(index) == self.entry(transparent)

    def colour(self, index):
        e = self.entry(index)
        return self.dac[e] if e is not None else (0, 0, 0)

    def image(self):
        im = Image.new("RGB", (self.w, self.h))
        im.putdata([p for row in self.pixels for p in row])
        return im


def expected_picture(path):
    with open(path, "rb") as f:
        gif = parse_gif(f.read())
    screen = Screen(gif)
    for block in gif["blocks"]:
        screen.draw(block)
    return screen.image(), gif, screen.text_cells


def widen(v):
    """An 8-bit component as the 6-bit DAC shows it."""
    v >>= 2
    return (v << 2) | (v >> 4)


def picture_rect(shot_size, pic_size, planar16):
    sw, sh = shot_size
    w, h = pic_size
    mx = (sw - w) // 2 if w < sw else 0
    my = (sh - h) // 2 if h < sh else 0
    if planar16:
        mx -= mx % 8
    return mx, my, min(w, sw - mx), min(h, sh - my)


def check(args):
    shot_path, gif_path = args[0], args[1]
    opts = {"tol": 4, "mean": None, "planar16": False, "skip_rows": 0,
            "size": None, "grey": False, "double": False,
            "scroll": 0}
    i = 2
    while i < len(args):
        a = args[i]
        if a == "--tol":
            opts["tol"] = int(args[i + 1]); i += 1
        elif a == "--mean":
            opts["mean"] = float(args[i + 1]); i += 1
        elif a == "--planar16":
            opts["planar16"] = True
        elif a == "--skip-bottom":
            opts["skip_rows"] = int(args[i + 1]); i += 1
        elif a == "--size":
            opts["size"] = tuple(int(v) for v in args[i + 1].split("x")); i += 1
        elif a == "--double":
            opts["double"] = True
        elif a == "--scroll":
            opts["scroll"] = int(args[i + 1]); i += 1
        elif a == "--grey":
            opts["grey"] = True
        else:
            raise SystemExit("unknown option " + a)
        i += 1
    shot = Image.open(shot_path).convert("RGB")
    if opts["size"] and shot.size != opts["size"]:
        print("shot is %dx%d, expected %dx%d" % (shot.size + opts["size"]))
        return 1
    expected, gif, text_cells = expected_picture(gif_path)
    text_hits = [0, 0]
    if opts["double"]:
        expected = expected.resize((expected.width * 2, expected.height), Image.NEAREST)
    if opts["scroll"]:
        expected = expected.crop((0, opts["scroll"], expected.width, expected.height))
    mx, my, w, h = picture_rect(shot.size, expected.size, opts["planar16"])
    h -= max(0, my + h - (shot.height - opts["skip_rows"]))
    got = shot.crop((mx, my, mx + w, my + h))
    want = expected.crop((0, 0, w, h))
    gp, wp = got.load(), want.load()
    worst, total, bad, where = 0, 0, 0, None
    for y in range(h):
        for x in range(w):
            g, e = gp[x, y], wp[x, y]
            e = tuple(widen(c) for c in e)
            if (x, y) in text_cells:
                fg, bg = (tuple(widen(c) for c in rgb) for rgb in text_cells[(x, y)])
                for k, rgb in enumerate((fg, bg)):
                    if max(abs(a - b) for a, b in zip(g, rgb)) <= opts["tol"]:
                        text_hits[k] += 1
                        e = rgb
                        break
            if opts["grey"]:
                if not (g[0] == g[1] == g[2]):
                    bad += 1
                    where = where or (x, y, g, e)
                continue
            d = max(abs(a - b) for a, b in zip(g, e))
            total += d
            if d > worst:
                worst = d
            if d > opts["tol"]:
                bad += 1
                if where is None:
                    where = (x, y, g, e)
    if text_cells and min(text_hits) < 64:
        print("plain text not drawn: %d foreground and %d background pixels" % tuple(text_hits))
        return 1
    mean = total / max(1, w * h)
    if opts["mean"] is not None:
        if mean > opts["mean"]:
            print("mean error %.2f above %.2f (rect %d,%d %dx%d)" % (mean, opts["mean"], mx, my, w, h))
            return 1
        print("ok: mean error %.2f (rect %d,%d %dx%d)" % (mean, mx, my, w, h))
        return 0
    if bad:
        x, y, g, e = where
        print("%d pixels differ (rect %d,%d %dx%d); first at %d,%d: shown %s, expected %s"
              % (bad, mx, my, w, h, x, y, g, e))
        return 1
    print("ok: rect %d,%d %dx%d, worst %d" % (mx, my, w, h, worst))
    return 0


def check_at(args):
    """at SHOT GIF X Y [--tol N]: the picture of GIF shown with its top-left
    corner at X,Y of SHOT (an overlay, or margins given by /X and /Y)."""
    shot = Image.open(args[0]).convert("RGB")
    expected = expected_picture(args[1])[0]
    x0, y0 = int(args[2]), int(args[3])
    tol = int(args[5]) if len(args) > 5 and args[4] == "--tol" else 4
    w = min(expected.width, shot.width - x0)
    h = min(expected.height, shot.height - y0)
    sp, ep = shot.load(), expected.load()
    bad, where = 0, None
    for y in range(h):
        for x in range(w):
            g = sp[x0 + x, y0 + y]
            e = tuple(widen(c) for c in ep[x, y])
            if max(abs(a - b) for a, b in zip(g, e)) > tol:
                bad += 1
                where = where or (x, y, g, e)
    if bad:
        x, y, g, e = where
        print("%d pixels differ (rect %d,%d %dx%d); first at %d,%d: shown %s, expected %s"
              % (bad, x0, y0, w, h, x, y, g, e))
        return 1
    print("ok: rect %d,%d %dx%d" % (x0, y0, w, h))
    return 0


# ---- Hand-built files: what tools rarely write ----------------------------------

def lzw_codes(pixels, code_size, clear_when_full=True):
    """GIF LZW codes (value, width) for pixels. Without clear_when_full the
    table stays full and the stream goes on with the codes it has."""
    clear, end = 1 << code_size, (1 << code_size) + 1
    codes = [(clear, code_size + 1)]
    table = {(i,): i for i in range(clear)}
    next_code, width = end + 1, code_size + 1
    prefix = ()
    for p in pixels:
        candidate = prefix + (p,)
        if candidate in table:
            prefix = candidate
            continue
        codes.append((table[prefix], width))
        if next_code < 4096:
            table[candidate] = next_code
            next_code += 1
            if next_code > (1 << width) and width < 12:
                width += 1
        elif clear_when_full:
            codes.append((clear, width))
            table = {(i,): i for i in range(clear)}
            next_code, width = end + 1, code_size + 1
        prefix = (p,)
    if prefix:
        codes.append((table[prefix], width))
        # The decoder adds an entry on this code too; follow its width.
        if next_code < 4096 and next_code + 1 > (1 << width) and width < 12:
            width += 1
    codes.append((end, width))
    return codes


def stream_facts(codes, code_size):
    """(codes equal to the next free code, codes read with the table full)."""
    clear, end = 1 << code_size, (1 << code_size) + 1
    next_code, previous, kwkwk, full = end + 1, None, 0, 0
    for value, _ in codes:
        if value == clear:
            next_code, previous = end + 1, None
            continue
        if value == end:
            break
        if previous is not None:
            if value == next_code:
                kwkwk += 1
            if next_code < 4096:
                next_code += 1
            else:
                full += 1
        previous = value
    return kwkwk, full


def pack_codes(codes):
    out, acc, n = bytearray(), 0, 0
    for value, width in codes:
        acc |= value << n
        n += width
        while n >= 8:
            out.append(acc & 255)
            acc >>= 8
            n -= 8
    if n:
        out.append(acc & 255)
    return bytes(out)


def sub_blocks(data, size=255):
    out = bytearray()
    for i in range(0, len(data), size):
        out.append(len(data[i:i + size]))
        out += data[i:i + size]
    return bytes(out) + b"\x00"


def screen(width, height, palette, background=0, version=b"89a"):
    bits = max(0, (len(palette) - 1).bit_length() - 1)
    entries = 2 << bits
    table = list(palette) + [(0, 0, 0)] * (entries - len(palette))
    return (b"GIF" + version + struct.pack("<HHBBB", width, height, 0x80 | bits, background, 0)
            + bytes(c for rgb in table for c in rgb))


def control(disposal=0, transparent=None):
    """A graphic control extension: no delay, no user input."""
    packed = (disposal << 2) | (1 if transparent is not None else 0)
    return b"!\xf9\x04" + struct.pack("<BHB", packed, 0, transparent or 0) + b"\x00"


def image(width, height, pixels, code_size, left=0, top=0, clear_when_full=True,
          block_size=255, codes=None, local=None, interlaced=False):
    """An image block; `local`, a list of 2**n colours, is its local map;
    `pixels` row by row from the top (stored in the passes when interlaced)."""
    if interlaced and not codes:
        order = [y for start, step in ((0, 8), (4, 8), (2, 4), (1, 2)) for y in range(start, height, step)]
        pixels = [p for y in order for p in pixels[y * width:(y + 1) * width]]
    data = pack_codes(codes or lzw_codes(pixels, code_size, clear_when_full))
    flags, table = 0x40 if interlaced else 0, b""
    if local:
        flags |= 0x80 | (len(local).bit_length() - 2)
        table = bytes(c for rgb in local for c in rgb)
    return (b"," + struct.pack("<HHHHB", left, top, width, height, flags) + table + bytes([code_size])
            + sub_blocks(data, block_size))


def make(kind, path):
    palette16 = [(17 * i, 255 - 17 * i, (80 * i) & 255) for i in range(16)]
    w, h = 120, 90
    pattern = [((x // 8) ^ (y // 6)) & 15 for y in range(h) for x in range(w)]
    if kind == "prefix":  # a 128-byte prefix before the GIF
        data = bytes(range(128)) + screen(w, h, palette16) + image(w, h, pattern, 4) + b";"
    elif kind == "noclear":  # the table fills and the stream never clears
        palette = [(i, (i * 7) & 255, 255 - i) for i in range(256)]
        w, h = 256, 160
        seed, pixels = 1, []
        for _ in range(w * h):
            seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
            pixels.append((seed >> 16) & 63 if len(pixels) % 3 else (seed >> 8) & 255)
        codes = lzw_codes(pixels, 8, clear_when_full=False)
        if stream_facts(codes, 8)[1] < 1000 or sum(1 for c in codes if c[0] == 256) != 1:
            raise SystemExit("the stream does not go on with a full table")
        data = screen(w, h, palette) + image(w, h, pixels, 8, codes=codes) + b";"
    elif kind == "kwkwk":  # runs that send the code equal to the next free code
        pixels = [(y // 10) & 15 for y in range(h) for x in range(w)]
        codes = lzw_codes(pixels, 4)
        if stream_facts(codes, 4)[0] < 10:
            raise SystemExit("the stream has too few codes equal to the next free code")
        data = screen(w, h, palette16) + image(w, h, pixels, 4, codes=codes) + b";"
    elif kind == "comments":  # comments over several sub-blocks, 5000 bytes in all
        text = bytes(65 + i % 26 for i in range(2500))
        comment = b"!\xfe" + sub_blocks(text, 100)
        data = (screen(w, h, palette16) + comment + comment
                + image(w, h, pattern, 4, block_size=7) + comment + b";")
    elif kind == "text":  # a plain text extension over the picture
        header = struct.pack("<HHHHBBBB", 16, 20, 64, 32, 16, 16, 15, 1)
        text = b"!\x01\x0c" + header + sub_blocks(b"HIYO", 2)
        data = screen(w, h, palette16) + image(w, h, pattern, 4) + text + b";"
    elif kind == "local2":  # a 16-colour local map on a 2-colour screen
        lzw = pack_codes(lzw_codes(pattern, 4))
        local = b"".join(bytes(c) for c in palette16)
        data = (screen(w, h, [(0, 0, 0), (255, 255, 255)])
                + b"," + struct.pack("<HHHHB", 0, 0, w, h, 0x83) + local + bytes([4])
                + sub_blocks(lzw) + b";")
    elif kind in ("locals", "manylocals"):
        # Four images side by side on a black and white screen, each with a
        # local map. "locals": 64 colours each, all far apart, one map's last
        # two left unused: they fit the 256 entries of the screen. "manylocals":
        # 256 colours each, every one used: 1024 colours that cannot fit.
        many = kind == "manylocals"
        if many:
            grid = [(r * 16, g * 16, b * 80) for r in range(16) for g in range(16) for b in range(4)]
        else:
            grid = [(r * 32, g * 32, b * 80) for r in range(8) for g in range(8) for b in range(4)]
        size, used = (256, 256) if many else (64, 62)
        data = screen(128, 96, [(0, 0, 0), (255, 255, 255)])
        for k in range(4):
            local = grid[k * size:(k + 1) * size]
            pixels = [(x + 3 * y + 17 * k) % used for y in range(48) for x in range(64)]
            data += image(64, 48, pixels, 8, left=64 * (k % 2), top=48 * (k // 2), local=local)
        data += b";"
    elif kind in ("overlaps", "disposals", "hidden", "overlapstext"):
        # Images with local maps on a screen of four colours whose
        # background (entry 2) shows where no image lies. "hidden": two of
        # 256 colours each, the second over the whole of the first. Four
        # overlapping ones in "overlaps": each has 256 colours of its own
        # (1,024 in all), two have holes of a transparent index, one is
        # interlaced. In "disposals": the first one's 64 colours fit the
        # screen; the second (256 colours, with holes: they do not fit) is
        # put back after it is shown (disposal 3: its rectangle is kept
        # while every colour is still shown as it is); the third's
        # rectangle is then filled with the background (disposal 2; its own
        # entry 2 is the background colour); the last stays.
        colours = [(r * 16, g * 16, b * 80) for r in range(16) for g in range(16) for b in range(4)]
        random.Random(3).shuffle(colours)
        data = screen(128, 96, [(0, 0, 0), (255, 255, 255), (10, 200, 30), (200, 40, 90)], background=2)
        if kind == "hidden":
            blocks = [((0, 0, 128, 96), 256, 0, None, False)] * 2
        elif kind in ("overlaps", "overlapstext"):
            blocks = [((0, 0, 100, 70), 256, 0, None, False), ((40, 30, 80, 60), 256, 0, 5, False),
                      ((10, 40, 64, 48), 256, 0, None, True), ((60, 5, 60, 40), 256, 0, 9, False)]
        else:
            blocks = [((0, 0, 112, 84), 64, 1, None, False), ((40, 30, 80, 60), 256, 3, 5, False),
                      ((8, 40, 64, 48), 256, 2, None, False), ((66, 4, 56, 40), 256, 0, 7, False)]
        for k, ((left, top, w, h), size, disposal, transparent, interlaced) in enumerate(blocks):
            # 64 colours far apart from each other and from the screen's.
            local = ([(36 * r, 36 * g, 120) for r in range(8) for g in range(8)] if size == 64
                     else colours[256 * k:256 * k + size])
            if disposal == 2:
                local[2] = (10, 200, 30)
            pixels = [transparent if transparent is not None and (x // 4 + y // 4) % 3 == 0
                      else (7 * x + 3 * y + 11 * k) % size for y in range(h) for x in range(w)]
            data += control(disposal, transparent)
            data += image(w, h, pixels, 8, left=left, top=top, local=local, interlaced=interlaced)
        if kind == "overlapstext":  # "overlaps" and a plain text block over it
            header = struct.pack("<HHHHBBBB", 8, 50, 96, 32, 8, 16, 3, 200)
            data += b"!\x01\x0c" + header + sub_blocks(b"TEXT ON IT AND ON", 5)
        data += b";"
    elif kind == "tinylocals":  # a fuzzing seed: three 8 x 6 images of 256 colours each, disposals 3 and 2
        colours = [(r * 16, g * 16, b * 80) for r in range(16) for g in range(16) for b in range(4)]
        data = screen(16, 12, [(0, 0, 0), (255, 255, 255)])
        for k, (left, top, disposal, transparent) in enumerate(((0, 0, 1, None), (4, 3, 3, 5), (8, 6, 2, None))):
            pixels = [(9 * x + 5 * y + k) % 256 for y in range(6) for x in range(8)]
            data += control(disposal, transparent)
            data += image(8, 6, pixels, 8, left=left, top=top, local=colours[256 * k:256 * (k + 1)])
        data += b";"
    elif kind == "badcode":  # a code above the next free code
        codes = [(16, 5), (3, 5), (30, 5), (17, 5)]
        data = screen(w, h, palette16) + image(w, h, [], 4, codes=codes) + b";"
    else:
        raise SystemExit("unknown fixture " + kind)
    with open(path, "wb") as f:
        f.write(data)


def decoded(path, tool, out):
    """The tool's last picture where an image's pixel shows; elsewhere (no
    image drawn there, a transparent pixel over nothing, a rectangle
    disposed of to the background) the global map's background colour."""
    import subprocess
    with open(path, "rb") as f:
        gif = parse_gif(f.read())
    if tool == "im":
        png = subprocess.run(["convert", path, "-coalesce", "-delete", "0--2", "-flatten", "png:-"],
                             check=True, stdout=subprocess.PIPE).stdout
        picture = Image.open(io.BytesIO(png)).convert("RGB")
    else:
        picture = Image.open(path)
        picture.seek(picture.n_frames - 1)
        picture = picture.convert("RGB")
    w, h = gif["width"], gif["height"]
    shown = [[0] * w for _ in range(h)]
    images = [b for b in gif["blocks"] if b["kind"] == "image"]
    for n, b in enumerate(images):
        saved = [row[:] for row in shown] if b.get("disposal") == 3 and n < len(images) - 1 else None
        for dy, row in enumerate(frame_indices(b)):
            for dx, index in enumerate(row):
                x, y = b["left"] + dx, b["top"] + dy
                if x < w and y < h and index != b.get("transparent"):
                    shown[y][x] = 255
        if saved is not None:
            shown = saved
        elif b.get("disposal") == 2 and n < len(images) - 1:
            for y in range(b["top"], min(h, b["top"] + b["height"])):
                for x in range(b["left"], min(w, b["left"] + b["width"])):
                    shown[y][x] = 0
    mask = Image.new("L", (w, h))
    mask.putdata([v for row in shown for v in row])
    palette = gif["palette"] or default_palette(gif["colour_count"])
    background = Image.new("RGB", (w, h), palette[gif["background"]])
    Image.composite(picture, background, mask).save(out)


def own_text(png_path, gif_path, ref_path):
    """PNG is REF (the picture without its plain text) but in the text
    block's grid, where a pixel is REF's or the text's foreground or
    background colour: the colours of its indices in the last image's map."""
    with open(gif_path, "rb") as f:
        gif = parse_gif(f.read())
    text = [b for b in gif["blocks"] if b["kind"] == "text"][-1]
    last = [b for b in gif["blocks"] if b["kind"] == "image"][-1]
    colours = last["local"] or gif["palette"]
    fg, bg = colours[text["fg"]], colours[text["bg"]]
    got = Image.open(png_path).convert("RGB")
    ref = Image.open(ref_path).convert("RGB")
    if got.size != ref.size:
        print("%s is %dx%d, %s is %dx%d" % ((png_path,) + got.size + (ref_path,) + ref.size))
        return 1
    gp, rp = got.load(), ref.load()
    hits = [0, 0]
    for y in range(got.height):
        for x in range(got.width):
            inside = (text["left"] <= x < text["left"] + text["width"]
                      and text["top"] <= y < text["top"] + text["height"])
            if inside and gp[x, y] in (fg, bg):
                hits[gp[x, y] != fg] += 1
            elif gp[x, y] != rp[x, y]:
                print("%s at %d,%d: %s, want %s%s" % (png_path, x, y, gp[x, y], rp[x, y],
                                                      " or the text's colours" if inside else ""))
                return 1
    if min(hits) < 64:
        print("plain text not drawn: %d foreground and %d background pixels" % tuple(hits))
        return 1
    print("%s: the picture, and the text in %d foreground and %d background pixels" % ((png_path,) + tuple(hits)))
    return 0


def main(argv):
    cmd, args = argv[1], argv[2:]
    if cmd == "check":
        return check(args)
    if cmd == "at":
        return check_at(args)
    if cmd == "make":
        make(args[0], args[1])
        return 0
    if cmd == "own-text":
        return own_text(args[0], args[1], args[2])
    if cmd == "decoded":
        decoded(args[0], args[1], args[2])
        return 0
    if cmd == "expect":
        expected_picture(args[0])[0].save(args[1])
        return 0
    if cmd == "info":
        with open(args[0], "rb") as f:
            gif = parse_gif(f.read())
        images = [b for b in gif["blocks"] if b["kind"] == "image"]
        print("%dx%d images=%d local=%d interlaced=%d user_input=%d text=%d disposal=%s" % (
            gif["width"], gif["height"], len(images),
            sum(1 for b in images if b["local"]), sum(1 for b in images if b["interlaced"]), gif["user_input"],
            len(gif["blocks"]) - len(images),
            ",".join(str(b.get("disposal", 0)) for b in gif["blocks"])))
        return 0
    if cmd in ("same", "differ"):
        a = Image.open(args[0]).convert("RGB")
        b = Image.open(args[1]).convert("RGB")
        identical = a.size == b.size and a.tobytes() == b.tobytes()
        if identical == (cmd == "same"):
            print("ok")
            return 0
        print("screenshots are %s" % ("identical" if identical else "different"))
        return 1
    if cmd == "size":
        size = Image.open(args[0]).size
        if size == (int(args[1]), int(args[2])):
            print("ok")
            return 0
        print("shot is %dx%d" % size)
        return 1
    raise SystemExit("unknown command " + cmd)


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv))
    except GifError as e:
        print("GIF error: %s" % e)
        sys.exit(2)
