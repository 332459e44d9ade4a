#!/usr/bin/python3
"""Whole runs side by side, by CPU time (user + system of the process).

DORNEL headless against gif2rgb (giflib-tools) and giftopnm (netpbm) decoding
the same 1024 x 768 256-colour GIF; the start-up alone (dornex /?); a planar
16-colour screen against the 256-colour one; a screenshot taken inside a key
script against the one taken at the end. Each row is the median of N runs
after a warm-up; the goals are checked and printed beside the ratios.

usage: bench/cpu_runs.py DORNEX [N]
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from spawn_timing import timed_run  # noqa: E402


def cpu_ms(argv, cwd):
    """CPU milliseconds of one run of argv (its children included)."""
    _, cpu, code = timed_run(argv, cwd)
    if code not in (0, 3):
        raise SystemExit("failed (%s): %s" % (code, " ".join(argv)))
    return cpu


def median_ms(argv, cwd, n):
    cpu_ms(argv, cwd)  # warm-up: page cache, dynamic loader cache
    return statistics.median(cpu_ms(argv, cwd) for _ in range(n))


def main():
    dornex = os.path.realpath(sys.argv[1])
    n = int(sys.argv[2]) if len(sys.argv) > 2 else 15
    work = tempfile.mkdtemp(prefix="dornel_bench_")
    try:
        run = lambda *a: subprocess.run(list(a), cwd=work, check=True)
        run("convert", "-size", "1024x768", "plasma:fractal", "-blur", "0x2", "-colors", "256", "PLASMA.GIF")
        run("convert", "-size", "1024x768", "plasma:fractal", "-blur", "0x2", "-colors", "16", "PLANAR.GIF")
        env_home = {"XDG_DATA_HOME": os.path.join(work, "data")}
        os.environ.update(env_home)
        head = [dornex, "--host=headless", "--state=none"]
        # The 256-colour picture at 1024 x 768, the 16-colour one in a planar mode.
        probe = subprocess.run(head + ["--keys={Shot a.png}{Esc}", "/A", "/Z", "PLASMA.GIF"], cwd=work)
        probe2 = subprocess.run(head + ["--keys={Shot b.png}{Esc}", "/E", "/A", "/Z", "PLANAR.GIF"], cwd=work)
        for png, what in (("a.png", "256-colour"), ("b.png", "planar")):
            out = subprocess.run(["pngtopnm", png], cwd=work, capture_output=True).stdout
            if not out.startswith(b"P6\n1024 768"):
                raise SystemExit("the %s picture was not shown at 1024 x 768: %r" % (what, out[:20]))
        rows = [
            ("dornex headless, 1024x768 256 colours", head + ["--keys={Esc}", "/A", "/Z", "PLASMA.GIF"]),
            ("gif2rgb (giflib) to /dev/null", ["gif2rgb", "-1", "-o", "/dev/null", "PLASMA.GIF"]),
            ("giftopnm (netpbm) to /dev/null", ["giftopnm", "PLASMA.GIF"]),
            ("dornex headless /?", head + ["/?"]),
            ("dornex headless, 1024x768 16 colours", head + ["--keys={Esc}", "/E", "/A", "/Z", "PLANAR.GIF"]),
            ("dornex 256 colours with {Shot}", head + ["--keys={Shot s.png}{Esc}", "/A", "/Z", "PLASMA.GIF"]),
            # The same picture shot when the run ends (the script runs out
            # while it is shown); with {Esc} first the shot would be of the
            # text screen left behind.
            ("dornex 256 colours, --shot at the end", head + ["--keys=", "--shot=e.png", "/A", "/Z", "PLASMA.GIF"]),
        ]
        ms = {}
        print("%-42s %10s" % ("CPU time, median of %d" % n, "ms"))
        for label, argv in rows:
            ms[label] = median_ms(argv, work, n)
            print("%-42s %10.2f" % (label, ms[label]))
        whole = ms[rows[0][0]]
        print()
        checks = [
            ("dornex / gif2rgb", whole / ms[rows[1][0]], 0.8),
            ("dornex / giftopnm", whole / ms[rows[2][0]], 0.8),
            ("dornex /? (ms)", ms[rows[3][0]], 5.0),
            ("planar / 256 colours", ms[rows[4][0]] / whole, 1.5),
            ("{Shot} run / 256-colour run", ms[rows[5][0]] / whole, None),
            ("--shot run / 256-colour run", ms[rows[6][0]] / whole, None),
            ("{Shot} run / --shot run", ms[rows[5][0]] / ms[rows[6][0]], None),
        ]
        for label, value, goal in checks:
            verdict = "" if goal is None else ("goal <= %.2f: %s" % (goal, "met" if value <= goal else "NOT met"))
            print("%-42s %10.2f   %s" % (label, value, verdict))
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
