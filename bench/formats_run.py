#!/usr/bin/python3
"""Whole runs side by side on 1024 x 768 pictures of the everyday formats.

DORNEL showing each file headless at its own size (/A) and exiting, against
netpbm, ImageMagick and Pillow decoding the same file, each a whole process
run as a user would start it. For every run the wall time and the CPU time
(user + system of the process and its children) are taken; the runs of the
four programs take turns, N rounds after a warm-up round, so that a change in
the machine's load falls on all of them alike. Printed: the medians, and
DORNEL's time as a ratio to the fastest peer's, by wall time and by CPU time
(1.00x or less: DORNEL is at least as fast). A file DORNEL does not show at
1024 x 768 is reported, not timed.

usage: bench/formats_run.py DORNEX [N]
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from spawn_timing import timed_run  # noqa: E402

PY = "/usr/bin/python3"

# file, how ImageMagick makes it from the pictures below, netpbm's reader
FILES = [
    ("PCX8.PCX", ["INDEX.PNG", "-type", "Palette"], "pcxtoppm"),
    ("PCX24.PCX", ["TRUE.PPM", "-type", "TrueColor"], "pcxtoppm"),
    ("BMP8.BMP", ["INDEX.PNG", "-type", "Palette", "BMP3:"], "bmptopnm"),
    ("BMPRLE8.BMP", ["INDEX.PNG", "-type", "Palette", "-compress", "RLE", "BMP3:"], "bmptopnm"),
    ("TGA24.TGA", ["TRUE.PPM", "-compress", "None"], "tgatoppm"),
    ("TGARLE.TGA", ["TRUE.PPM", "-compress", "RLE"], "tgatoppm"),
    ("TIFLZW.TIF", ["TRUE.PPM", "-compress", "LZW"], "tifftopnm"),
    ("TIFRAW.TIF", ["TRUE.PPM", "-compress", "None"], "tifftopnm"),
]


def timed(argv, cwd):
    """(wall ms, CPU ms) of one run of argv, its output thrown away."""
    wall, cpu, code = timed_run(argv, cwd)
    if code != 0:
        raise SystemExit("failed (status %s): %s" % (code, " ".join(argv)))
    return wall, cpu


def make_files(work):
    run = lambda *a: subprocess.run(list(a), cwd=work, check=True)
    # One photograph-like picture in true colour, and its 256-colour version.
    run("convert", "-size", "1024x768", "plasma:fractal", "-blur", "0x1", "-depth", "8", "TRUE.PPM")
    run("convert", "TRUE.PPM", "-colors", "256", "INDEX.PNG")
    for name, how, _ in FILES:
        prefix = how[-1] if how[-1].endswith(":") else ""
        args = how[:-1] if prefix else how
        run("convert", *args, prefix + name)


def shown_at_full_size(dornex, name, work):
    shot = os.path.join(work, "probe.png")
    if os.path.exists(shot):
        os.remove(shot)
    p = subprocess.run([dornex, "--host=headless", "--state=none", "--keys={Shot probe.png}{Esc}",
                        "/A", "/Z", name], cwd=work, capture_output=True)
    if p.returncode != 0 or not os.path.exists(shot):
        return False
    out = subprocess.run(["pngtopnm", shot], capture_output=True).stdout
    return out.startswith(b"P6\n1024 768")


def main():
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    dornex = os.path.realpath(sys.argv[1])
    n = int(sys.argv[2]) if len(sys.argv) > 2 else 7
    work = tempfile.mkdtemp(prefix="dornel_formats_")
    try:
        make_files(work)
        programs = ["dornex", "netpbm", "magick", "pillow"]
        print("Whole runs, median of %d (ms); ratio = dornex / fastest peer (<= 1.00x meets the goal)" % n)
        print("%-12s %-6s %8s %8s %8s %8s   %s" % ("file", "time", *programs, "ratio"))
        for name, _, tool in FILES:
            if not shown_at_full_size(dornex, name, work):
                print("%-12s not shown at 1024x768 by this build: not timed" % name)
                continue
            argv = {
                "dornex": [dornex, "--host=headless", "--state=none", "--keys={Esc}", "/A", "/Z", name],
                "netpbm": [tool, name],
                "magick": ["convert", name, "ppm:-"],
                "pillow": [PY, "-c", "from PIL import Image; Image.open(%r).load()" % name],
            }
            samples = {p: [] for p in programs}
            for round_no in range(n + 1):
                for p in programs:
                    t = timed(argv[p], work)
                    if round_no:  # the first round only warms the caches
                        samples[p].append(t)
            for k, label in ((0, "wall"), (1, "cpu")):
                med = {p: statistics.median(s[k] for s in samples[p]) for p in programs}
                best = min(med[p] for p in programs[1:])
                print("%-12s %-6s %8.1f %8.1f %8.1f %8.1f   %.2fx" % (
                    name if k == 0 else "", label, *(med[p] for p in programs), med["dornex"] / best))
            sys.stdout.flush()
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
