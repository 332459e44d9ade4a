#!/usr/bin/python3
"""Writes the browser tests' pictures into DIR (Debian's Pillow and netpbm).

  pictures.py DIR

Smooth patterns with many colours, so that a wrong palette entry, a shifted
row or a swapped component shows. 8.3 upper-case names, as DOS lists them.
"""
import os
import subprocess
import sys

from PIL import Image


def pattern(w, h, seed):
    data = bytearray()
    for y in range(h):
        g = (y * 255) // (h - 1)
        for x in range(w):
            data += bytes(((x * 255) // (w - 1), g, ((x + 2 * y + seed) * 5) % 256))
    return Image.frombytes("RGB", (w, h), bytes(data))


def main(out):
    os.makedirs(out, exist_ok=True)
    os.chdir(out)
    small = pattern(320, 200, 0)
    # GIF: 256 colours on the 320 x 200 screen; a 1024 x 768 one for its mode.
    small.convert("P", palette=Image.ADAPTIVE, colors=256).save("P256.GIF")
    pattern(1024, 768, 7).convert("P", palette=Image.ADAPTIVE, colors=256).save("BIG.GIF")
    # PCX: 256 colours in one plane (Pillow), 16 colours in four planes (netpbm).
    pattern(640, 480, 3).convert("P", palette=Image.ADAPTIVE, colors=256).save("P8.PCX")
    pattern(640, 350, 5).save("P16.PPM")
    q = subprocess.run(["pnmquant", "16", "P16.PPM"], check=True, capture_output=True).stdout
    pcx = subprocess.run(["ppmtopcx", "-planes", "4"], input=q, check=True, capture_output=True).stdout
    open("P16.PCX", "wb").write(pcx)
    os.remove("P16.PPM")
    # Targa: 24-bit true colour (rows bottom up), and colour-mapped with RLE.
    pattern(320, 200, 9).save("T24.TGA")
    pattern(400, 300, 11).convert("P", palette=Image.ADAPTIVE, colors=256).save("TCM.TGA", compression="tga_rle")
    # A slideshow of two pictures, one second each, and a picture to drop.
    Image.new("RGB", (320, 200), (200, 30, 30)).convert("P", palette=Image.ADAPTIVE).save("RED.GIF")
    pattern(200, 120, 13).convert("P", palette=Image.ADAPTIVE, colors=64).save("PAT.GIF")
    open("SHOW.SLD", "wb").write(b"d 1\r\nRED\r\nPAT\r\n")
    # A GIF cut short after its screen descriptor.
    open("BAD.GIF", "wb").write(b"GIF89a\x10\x00")


if __name__ == "__main__":
    main(sys.argv[1])
