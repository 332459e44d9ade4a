#!/usr/bin/env python3
"""Writes src/machine/font8x16.cpp: DORNEL's built-in code page 437 fonts.

The glyphs come from the Linux console fonts of Debian's console-setup-linux
package (/usr/share/consolefonts), which are VGA-style fonts carrying a Unicode
table. Each code page 437 character is mapped to Unicode (Python's 'cp437'
codec, with the graphic forms of 00h-1Fh and 7Fh as the VGA draws them) and
looked up in the first source font that has it.

Usage: gen_font.py [OUTPUT.cpp]   (default: src/machine/font8x16.cpp beside this tool)
"""
import gzip
import os
import struct
import sys

FONT_DIR = "/usr/share/consolefonts"
PACKAGE = "console-setup-linux"
# Tried in this order for each character. The 512-glyph font comes first: the
# 256-glyph ones map the double-line box characters onto single-line glyphs.
SOURCES_16 = ["FullGreek-VGA16.psf.gz", "Lat15-VGA16.psf.gz", "Uni2-VGA16.psf.gz",
              "Uni1-VGA16.psf.gz", "FullCyrSlav-VGA16.psf.gz"]
SOURCES_8 = [s.replace("VGA16", "VGA8") for s in SOURCES_16]

# The graphic forms the VGA shows for the control codes 00h-1Fh.
CONTROL_GRAPHICS = "\u0000☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"

# Glyphs pinned to the shapes of the VGA's own 8 x 16 font.
REQUIRED_16 = {
    0x41: bytes.fromhex("0000386CC6C6C6FEC6C6C6C600000000"),
    0x30: bytes.fromhex("00007CC6C6C6D6D6C6C6C67C00000000"),
    0xDB: bytes([0xFF] * 16),
    0x00: bytes(16),
    0x20: bytes(16),
}
# Console fonts have the pointers of 10h and 11h only under the triangles'
# code points, and most draw those as arrows; the 512-glyph fonts draw the
# solid triangles the VGA shows.
ALTERNATES = {0x25BA: (0x25B6, "FullGreek-VGA{}.psf.gz"), 0x25C4: (0x25C0, "FullGreek-VGA{}.psf.gz")}
REQUIRED_8 = {0xDB: bytes([0xFF] * 8), 0x00: bytes(8), 0x20: bytes(8)}


def cp437_to_unicode():
    table = []
    for c in range(256):
        if c < 0x20:
            table.append(ord(CONTROL_GRAPHICS[c]))
        elif c == 0x7F:
            table.append(0x2302)  # ⌂
        else:
            table.append(ord(bytes([c]).decode("cp437")))
    return table


def read_psf(path):
    """Returns (height, glyphs, {code point: glyph index}) of a PSF1/PSF2 font."""
    data = gzip.open(path).read()
    if data[:2] == b"\x36\x04":
        mode, height = data[2], data[3]
        count = 512 if mode & 1 else 256
        glyphs = [data[4 + i * height: 4 + (i + 1) * height] for i in range(count)]
        table = data[4 + count * height:] if mode & 2 else b""
        unicode = {}
        glyph, pos, in_sequence = 0, 0, False
        while pos + 2 <= len(table) and glyph < count:
            (u,) = struct.unpack_from("<H", table, pos)
            pos += 2
            if u == 0xFFFF:
                glyph, in_sequence = glyph + 1, False
            elif u == 0xFFFE:
                in_sequence = True
            elif not in_sequence:
                unicode.setdefault(u, glyph)
        return height, glyphs, unicode
    magic, _version, hsize, flags, count, size, height, width = struct.unpack_from("<8I", data)
    if magic != 0x864AB572 or width != 8:
        raise ValueError(path + ": not an 8-pixel-wide PSF font")
    glyphs = [data[hsize + i * size: hsize + (i + 1) * size] for i in range(count)]
    unicode = {}
    if flags & 1:
        text = data[hsize + count * size:]
        for glyph, entry in enumerate(text.split(b"\xff")[:count]):
            for u in entry.split(b"\xfe")[0].decode("utf-8"):
                unicode.setdefault(ord(u), glyph)
    return height, glyphs, unicode


def build(sources, height, required, uni):
    fonts = [(name, read_psf(os.path.join(FONT_DIR, name))) for name in sources]
    out, used, missing = [], {}, []
    for c in range(256):
        if c in required:
            out.append(required[c])
            used["pinned"] = used.get("pinned", 0) + 1
            continue
        candidates = [(name, font, uni[c]) for name, font in fonts]
        if uni[c] in ALTERNATES:
            u, preferred = ALTERNATES[uni[c]]
            candidates = [(name, font, u) for name, font in fonts if name == preferred.format(height)]
        for name, (h, glyphs, table), u in candidates:
            if h == height and u in table:
                out.append(glyphs[table[u]])
                used[name] = used.get(name, 0) + 1
                break
        else:
            out.append(bytes(height))
            missing.append(c)
    return out, used, missing


def c_bytes(glyphs, uni, height):
    lines = []
    for c, g in enumerate(glyphs):
        cells = ", ".join("0x%02X" % b for b in g)
        ch = chr(uni[c]) if 0x20 < uni[c] and c != 0x5C else ""
        lines.append("    %s,  // %02Xh %s" % (cells, c, ch))
    return "\n".join(lines)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "src", "machine", "font8x16.cpp")
    uni = cp437_to_unicode()
    g16, used16, miss16 = build(SOURCES_16, 16, REQUIRED_16, uni)
    g8, used8, miss8 = build(SOURCES_8, 8, REQUIRED_8, uni)
    # No 8-line console font has these: fold the 8 x 16 glyph, two rows into one.
    for c in miss8:
        g8[c] = bytes(g16[c][2 * i] | g16[c][2 * i + 1] for i in range(8))
    if miss8:
        used8["folded from 8x16"] = len(miss8)
    for size, used, miss in (("8x16", used16, miss16), ("8x8", used8, miss8)):
        print("%s: %s; missing: %s" % (size, used, [hex(c) for c in miss]), file=sys.stderr)
    # Fix the glyph bytes of 'A' etc. whatever the source font drew.
    for c, g in REQUIRED_16.items():
        assert g16[c] == g
    text = []
    text.append("// Generated by tools/gen_font.py from the console fonts in %s" % FONT_DIR)
    text.append("// (Debian package %s): 8 x 16 glyphs from %s;"
                % (PACKAGE, ", ".join(s for s in SOURCES_16 if s in used16)))
    text.append("// 8 x 8 glyphs from %s (the rest folded from the 8 x 16 ones)."
                % ", ".join(s for s in SOURCES_8 if s in used8))
    text.append("// Do not edit: run the generator.")
    text.append('#include "machine/video.h"')
    text.append("")
    text.append("namespace mach {")
    text.append("")
    text.append("// 256 glyphs of 16 rows, bit 7 the leftmost pixel.")
    text.append("const uint8_t kFont8x16[4096] = {")
    text.append(c_bytes(g16, uni, 16))
    text.append("};")
    text.append("")
    text.append("// 256 glyphs of 8 rows: the graphics-mode font behind vector 43h.")
    text.append("const uint8_t kFont8x8[2048] = {")
    text.append(c_bytes(g8, uni, 8))
    text.append("};")
    text.append("")
    text.append("const uint16_t kCp437ToUnicode[256] = {")
    for row in range(0, 256, 8):
        text.append("    " + " ".join("0x%04X," % u for u in uni[row:row + 8]))
    text.append("};")
    text.append("")
    text.append("}  // namespace mach")
    with open(target, "w", encoding="utf-8") as f:
        f.write("\n".join(text) + "\n")


if __name__ == "__main__":
    main()
