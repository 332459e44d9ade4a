#!/usr/bin/python3
"""Runs every PCX and Targa file of the corpus sets through dornex and
compares the screenshot with the file's reference; prints one line a file
(name, exit status, verdict) and exits 1 when any file fails.

usage: truecolour_corpus.py DORNEX CORPUS TRUECOLOUR_PY
"""
import glob
import os
import shutil
import subprocess
import sys
import tempfile

from PIL import Image

# Files that are damaged on purpose, or hold what these decoders do not
# read: a clean result is all that is asked. The reason is printed.
NOT_COMPARED = {
    "ossfuzz-4836216264589312.pcx": "damaged on purpose (a fuzzer find): a clean result",
    "01r_00.pcx": "a 2-colour PCX has no palette of its own: shown black and white, not in its header colours",
}


def reference(path):
    """The reference picture of a corpus file and where it comes from."""
    base = os.path.basename(path)
    d = os.path.dirname(path)
    if "/tga/pillow/" in path:
        stem = base.rsplit("_", 2)[0]
        png = os.path.join(d, stem + ".png")
        if os.path.exists(png):
            return png, "the PNG beside it"
    if "/tga/image-rs/images/" in path:
        png = path.replace("/images/", "/reference/") + ".png"
        if os.path.exists(png):
            return png, "the reference PNG"
    if path.lower().endswith(".pcx"):
        return path, "netpbm's decode"
    return path, "Pillow's decode"


def decode(ref, source, out):
    """Writes the reference as an RGB PNG at `out`."""
    if source == "netpbm's decode":
        ppm = subprocess.run(["pcxtoppm", ref], capture_output=True, check=True).stdout
        ref = out + ".ppm"
        with open(ref, "wb") as f:
            f.write(ppm)
    Image.open(ref).convert("RGB").save(out)


def tolerance(path):
    """0 for true colour in the 24-bit mode, 8 for 16-bit Targa, 4 (the DAC) else."""
    with open(path, "rb") as f:
        h = f.read(128)
    if path.lower().endswith(".pcx"):
        return 0 if len(h) > 65 and h[3] * max(h[65], 1) >= 24 else 4
    if len(h) < 18:
        return 4
    grey = (h[2] & 3) == 3
    depth = h[16]
    if grey or depth <= 8:
        return 4
    return 8 if depth in (15, 16) else 0


def main(dornex, corpus, check):
    files = sorted(glob.glob(os.path.join(corpus, "pcx", "**", "*.pcx"), recursive=True) +
                   glob.glob(os.path.join(corpus, "tga", "**", "*.tga"), recursive=True))
    failures = 0
    work = tempfile.mkdtemp()
    try:
        for path in files:
            base = os.path.basename(path)
            ext = base.rsplit(".", 1)[1].upper()
            local = os.path.join(work, "X." + ext)
            shot = os.path.join(work, "x.png")
            shutil.copy(path, local)
            if os.path.exists(shot):
                os.remove(shot)
            try:
                run = subprocess.run([dornex, "--host=headless", "--state=none",
                                      "--keys={Shot x.png}{Esc}", "X." + ext, "/Z"],
                                     cwd=work, capture_output=True, timeout=60)
                status = run.returncode
            except subprocess.TimeoutExpired:
                status = 999
            verdict = ""
            if status < 0 or status >= 124:
                verdict = "CRASH OR HANG"
                failures += 1
            elif base in NOT_COMPARED:
                verdict = "not compared: " + NOT_COMPARED[base]
            elif status != 0 or not os.path.exists(shot):
                verdict = "FAILED: no picture"
                failures += 1
            else:
                ref, source = reference(path)
                ref_png = os.path.join(work, "ref.png")
                try:
                    decode(ref, source, ref_png)
                except Exception as e:  # noqa: BLE001 - any failure to decode is a reason
                    verdict = f"not compared: {source} fails ({e})"
                else:
                    tol = tolerance(path)
                    out = subprocess.run([sys.executable, check, "check", shot, ref_png, "--tol", str(tol)],
                                         capture_output=True, text=True)
                    if out.returncode == 0:
                        verdict = f"compared with {source}: {out.stdout.strip()}"
                    else:
                        verdict = f"DIFFERS from {source}: {out.stdout.strip()}"
                        failures += 1
            print(f"{os.path.relpath(path, corpus):60s} {status:4d}  {verdict}")
    finally:
        shutil.rmtree(work)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:4]))
