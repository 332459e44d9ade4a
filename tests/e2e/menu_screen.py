"""The file menu's screen as a user should see it, built from the rules of the
screen layout, checked against dornex's --text dump and screenshot.

menu_screen.py check TEXT PNG SPEC.json
SPEC: {"files": [[name, size], ...] in screen order (sorted by name),
       "pattern": "*.*", "cursor": 0, "page_first": 0, "tagged": [names],
       "row0": "1024K Tseng ET-4000 256 Color", "flags": "", "modes": [[w, h], ...],
       "mode_index": 0, "status": "text on row 22 or empty"}
Characters are compared exactly; each cell's pixels must be exactly the
attribute's two colours (the character's colour present unless it is blank).
"""
import json
import re
import sys

from PIL import Image

MENU = 0x1E
BG = MENU & 0x70
KEYS1 = "SPACE=Tag/UnTag ENTER=Show ESC=Quit F1=Help F2=Slides F3=Info F4=EGA/VGA  <-  ->"
KEYS2 = "F5/F6=+/-Res F7=Lock/Auto/Norm F8=Wait F9=Path AltF9=DIRS F10=ShowPath PgUp PgDn"
PALETTE = [(0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170),
           (170, 85, 0), (170, 170, 170), (85, 85, 85), (85, 85, 255), (85, 255, 85),
           (85, 255, 255), (255, 85, 85), (255, 85, 255), (255, 255, 85), (255, 255, 255)]


def entry_text(name, size):
    """Name, then the size right-aligned to column 17: thousands of bytes with
    K, or millions with M once the thousands take more than five digits."""
    size_text = "%dK" % ((size + 500) // 1000)
    if len(size_text) > 6:
        size_text = "%dM" % ((size + 500000) // 1000000)
    return name.ljust(12) + size_text.rjust(6)


class Screen:
    def __init__(self):
        self.chars = [[" "] * 80 for _ in range(25)]
        self.attrs = [[MENU] * 80 for _ in range(25)]

    def put(self, row, col, attr, text):
        for i, ch in enumerate(text):
            if col + i < 80:
                self.chars[row][col + i] = ch
                self.attrs[row][col + i] = attr


def model(spec, memory_text):
    s = Screen()
    row0 = spec["row0"]
    s.put(0, 0, BG + 12, row0)
    flags = spec.get("flags", "")
    if "LOCK" in flags:
        s.put(0, 70, BG + 12, "LOCK")
    elif "AUTO" in flags:
        s.put(0, 70, BG + 12, "AUTO")
    if "WAIT" in flags:
        s.put(0, 75, BG + 12, "WAIT")
    title = spec.get("pattern", "*.*") + " FILES"
    at = max(40 - len(title) // 2, len(row0) + 2)
    s.put(0, at, MENU, title)
    for i, (w, h) in enumerate(spec["modes"]):
        s.put(1, 10 * i, BG + (14 if i == spec.get("mode_index", 0) else 9), "%dx%d" % (w, h))
    files = spec["files"]
    first = spec.get("page_first", 0)
    tagged = set(spec.get("tagged", []))
    cursor = spec.get("cursor", 0)
    for i in range(first, min(first + 80, len(files))):
        name, size = files[i]
        k = i - first
        attr = BG + 13 if name in tagged else MENU
        if i == cursor:
            attr ^= 0x77
        s.put(2 + k % 20, 20 * (k // 20), attr, entry_text(name, size))
    status = spec.get("status", "")
    if not files and not status:
        status = "No files found."
    s.put(22, 0, BG + 12, status)
    s.put(22, 65, BG + 12, memory_text)
    s.put(23, 0, MENU, KEYS1)
    s.put(24, 0, MENU, KEYS2)
    return s


def check(text_path, png_path, spec):
    lines = open(text_path, encoding="utf-8").read().split("\n")[:25]
    m = re.search(r"Memory=\d+ *", lines[22][65:])
    if not m:
        return ["row 22: no Memory= field: %r" % lines[22]]
    memory_text = lines[22][65:].rstrip().ljust(15)[:15]
    if int(re.search(r"\d+", memory_text).group()) <= 0:
        return ["Memory= is not positive"]
    want = model(spec, memory_text)
    errors = []
    for r in range(25):
        w = "".join(want.chars[r])
        if lines[r] != w:
            errors.append("row %d text:\n  got  %r\n  want %r" % (r, lines[r], w))
    img = Image.open(png_path).convert("RGB")
    if img.size != (640, 400):
        return errors + ["shot is %dx%d, not 640x400" % img.size]
    px = img.load()
    bad = 0
    for r in range(25):
        for c in range(80):
            a = want.attrs[r][c]
            fg, bg = PALETTE[a & 15], PALETTE[(a >> 4) & 7]
            seen = {px[c * 8 + x, r * 16 + y] for x in range(8) for y in range(16)}
            ok = seen <= {fg, bg}
            if want.chars[r][c] == " ":
                ok = ok and seen == {bg}
            else:
                ok = ok and fg in seen
            if not ok:
                bad += 1
                if bad <= 5:
                    errors.append("cell (%d,%d) %r: attribute %02X wanted, colours %s" %
                                  (r, c, want.chars[r][c], a, sorted(seen)))
    if bad > 5:
        errors.append("... %d cells with wrong colours" % bad)
    return errors


if __name__ == "__main__":
    if sys.argv[1] == "check":
        errs = check(sys.argv[2], sys.argv[3], json.load(open(sys.argv[4])))
        for e in errs:
            print(e)
        sys.exit(1 if errs else 0)
    if sys.argv[1] == "entry":
        print(entry_text(sys.argv[2], int(sys.argv[3])))
