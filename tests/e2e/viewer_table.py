#!/usr/bin/python3
"""Every viewer command on a chained screen, as a table.

Screens: a resumed screen (/C) and a file shown over it without a mode set
(/L), each on a 256-colour and a planar 16-colour mode, and a picture with an
F overlay laid on it, in both kinds of mode. On each, every command key runs
once; the screen after it (shot at the viewer's next wait) and the folder are
compared with what they must be:

  same        the screen before the command (boxes closed, nothing changed)
  differs     the screen changed
  complement  the first 16 colours complemented, nothing else
  red_up, blue_down
              only that component moved, the same way for every pixel
  grey        every pixel grey
  overlay     SMALL's picture at 40,30, the rest unchanged
  fresh       the same file run fresh with the same key gives this screen
  gone        the viewed file was deleted, nothing else
  ends        the run ended (exit status 0) without another wait

Usage: viewer_table.py DORNEX WORKDIR
"""
import os
import shutil
import subprocess
import sys

from PIL import Image

DORNEX, WORK = sys.argv[1], sys.argv[2]
failures = []


def run(cwd, state, keys, *args):
    cmd = [DORNEX, "--host=headless", "--state=" + state, "--keys=" + keys] + list(args)
    p = subprocess.run(cmd, cwd=cwd, capture_output=True, text=True, timeout=120)
    return p.returncode, p.stderr


def pixels(path):
    return list(Image.open(path).convert("RGB").getdata())


def widen(v):
    return (v << 2) | (v >> 4)


def check_complement(a, b):
    changed = set()
    for p, q in zip(a, b):
        if p == q:
            continue
        if q != tuple(widen(63 - (c >> 2)) for c in p):
            return "pixel %s became %s" % (p, q)
        changed.add(p)
    return None if 1 <= len(changed) <= 16 else "%d colours changed" % len(changed)


def check_channel(a, b, channel, up):
    moved = 0
    for p, q in zip(a, b):
        if any(p[k] != q[k] for k in range(3) if k != channel):
            return "another component of %s changed: %s" % (p, q)
        if p[channel] != q[channel]:
            moved += 1
            if (q[channel] > p[channel]) != up:
                return "%s went the wrong way: %s" % (p, q)
    return None if moved else "nothing changed"


def check_overlay(a, b, small, width):
    s = Image.open(small).convert("RGB")
    sw, sh = s.size
    sp = s.load()
    for i, (p, q) in enumerate(zip(a, b)):
        x, y = i % width, i // width
        inside = 40 <= x < 40 + sw and 30 <= y < 30 + sh
        want = sp[x - 40, y - 30] if inside else p
        # The screen shows 6-bit DAC levels widened to 8 bits.
        if inside:
            want = tuple(widen(c >> 2) for c in want)
        if q != want:
            return "pixel %d,%d is %s, not %s" % (x, y, q, want)
    return None


def folder(path):
    return sorted(f for f in os.listdir(path) if f.upper().endswith((".GIF", ".PCX", ".BMP")))


# The keys of every command and what each must leave on a 256-colour and on
# a planar screen, with the screens where it differs. A key pressed in the
# help box is carried out at once; Enter, Escape, Alt Enter and A with Escape
# end the viewer. On a resumed screen (/C, /L) the size and mode keys do
# nothing; after an overlay they show the viewed file as a fresh run does,
# where there is another size or mode (320 x 200 has no smaller mode and no
# twice size).
RESUMED = {"/C 256": "same", "/C planar": "same", "/L 256": "same", "/L planar": "same"}
COMMANDS = [
    ("{Enter}", "ends", "ends", {}),
    ("{Esc}", "ends", "ends", {}),
    ("{Alt+Enter}", "ends", "ends", {}),
    ("/{Enter}", "same", "same", {}),
    ("?{Esc}", "same", "same", {}),
    ("J", "same", "same", {}),
    ("{Alt+F}{Wait 2}", "same", "same", {}),
    ("{Alt+X}N", "same", "same", {}),
    ("{Alt+X}Y{Wait 2}", "gone", "gone", {}),
    ("F{Esc}", "same", "same", {}),
    ("FSMALL{Enter}40{Enter}30{Enter}", "overlay", "overlay", {}),
    ("V", "complement", "complement", {}),
    ("VV", "same", "same", {}),
    ("{F2}", "red_up", "red_up", {}),
    ("{F5}", "blue_down", "blue_down", {}),
    ("{F2}{F5}{Alt+F10}", "same", "same", {}),
    ("{F7}", "differs", "differs", {}),
    ("{F8}{F9}{F10}{Alt+F10}", "same", "same", {}),
    ("B", "grey", "same", {}),
    ("A{!Enter}", "differs", "differs", {}),
    ("A{!Esc}", "ends", "ends", {}),
    ("{Up}{PgUp}", "same", "same", {}),
    ("{Down}{PgDn}", "same", "same", {}),
    ("1", "same", "same", {}),
    ("2", "same", "fresh", RESUMED),
    ("+", "fresh", "fresh", RESUMED),
    ("-", "same", "fresh", RESUMED),
]


def check(kind, before, after, cwd, files_before, viewed, fresh_shot):
    files = folder(cwd)
    want_files = [f for f in files_before if f != viewed] if kind == "gone" else files_before
    if files != want_files:
        return "folder %s, not %s" % (files, want_files)
    if kind == "ends":
        return None
    if not os.path.exists(after):
        return "no screen after the command (the run ended)"
    a, b = pixels(before), pixels(after)
    if kind in ("same", "gone"):
        return None if a == b else "the screen changed"
    if kind == "differs":
        return None if a != b else "nothing changed"
    if kind == "complement":
        return check_complement(a, b)
    if kind == "red_up":
        return check_channel(a, b, 0, True)
    if kind == "blue_down":
        return check_channel(a, b, 2, False)
    if kind == "grey":
        bad = [p for p in b if not p[0] == p[1] == p[2]]
        return None if not bad else "%d pixels not grey, first %s" % (len(bad), bad[0])
    if kind == "overlay":
        return check_overlay(a, b, os.path.join(cwd, "SMALL.GIF"), Image.open(before).width)
    if kind == "fresh":
        return None if b == pixels(fresh_shot) else "not the screen of a fresh run with the key"
    return "unknown expectation " + kind


def setup_resumed(cwd, mode_args, big):
    """A /R run leaves BIG on the kept screen; returns the kept state."""
    state = os.path.join(cwd, "r.state")
    code, err = run(cwd, state, "", "/R", "/Z", *mode_args, big)
    if code != 0:
        failures.append("setup /R %s: exit %d %s" % (big, code, err[:200]))
    return state


def main():
    screens = [
        # name, command line, setup keys, viewed file, column of COMMANDS, mode args
        ("/C 256", ["/C"], "", "BIG.GIF", 1, [], "P256.GIF"),
        ("/C planar", ["/C"], "", "BIG.GIF", 2, ["/E"], "P16.GIF"),
        ("/L 256", ["/L", "/Z", "/X0", "/Y0", "PART.GIF"], "", "PART.GIF", 1, [], "P256.GIF"),
        ("/L planar", ["/L", "/Z", "/X0", "/Y0", "PART.GIF"], "", "PART.GIF", 2, ["/E"], "P16.GIF"),
        ("F 256", ["/Z", "BIG.GIF"], "FPART{Enter}100{Enter}60{Enter}", "BIG.GIF", 1, [], "P256.GIF"),
        ("F planar", ["/E", "/Z", "BIG.GIF"], "FPART{Enter}96{Enter}60{Enter}", "BIG.GIF", 2, ["/E"],
         "P16.GIF"),
    ]
    for name, args, setup_keys, viewed, column, mode_args, source in screens:
        for keys, on_256, on_planar, special in COMMANDS:
            kind = special.get(name, on_256 if column == 1 else on_planar)
            cwd = os.path.join(WORK, "case")
            shutil.rmtree(cwd, ignore_errors=True)
            os.mkdir(cwd)
            stem = source[:-4]
            shutil.copy(os.path.join(WORK, source), os.path.join(cwd, "BIG.GIF"))
            shutil.copy(os.path.join(WORK, stem + "_PART.GIF"), os.path.join(cwd, "PART.GIF"))
            shutil.copy(os.path.join(WORK, stem + "_SMALL.GIF"), os.path.join(cwd, "SMALL.GIF"))
            state = os.path.join(cwd, "screen.state")
            if args[0] in ("/C", "/L"):
                shutil.copy(setup_resumed(cwd, mode_args, "BIG.GIF"), state)
            # The fresh run: the viewed file alone, in its own mode, with the key.
            fresh = os.path.join(cwd, "fresh.png")
            if kind == "fresh":
                run(cwd, os.path.join(cwd, "fresh.state"), "%s{Shot %s}{Esc}" % (keys, fresh),
                    *mode_args, "/Z", viewed)
            files_before = folder(cwd)
            before, after = os.path.join(cwd, "before.png"), os.path.join(cwd, "after.png")
            script = "%s{Shot %s}%s{Shot %s}{Esc}" % (setup_keys, before, keys, after)
            code, err = run(cwd, state, script, *(mode_args if args[0] not in ("/C", "/L") else []), *args)
            label = "%s: %s" % (name, keys)
            if code != 0:
                failures.append("%s: exit status %d (%s)" % (label, code, err.strip()[:200]))
                continue
            if "AddressSanitizer" in err or "runtime error" in err:
                failures.append("%s: sanitizer report" % label)
                continue
            problem = check(kind, before, after, cwd, files_before, viewed, fresh)
            if problem:
                failures.append("%s: %s" % (label, problem))
            else:
                print("ok  %s (%s)" % (label, kind))
    for f in failures:
        print("FAIL: " + f, file=sys.stderr)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
