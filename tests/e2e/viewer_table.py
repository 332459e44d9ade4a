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

The pieces laid over the screen by /L and by the writer chains' overlay are
cut from other pictures: their colours are not on the screen's palette, so
they are mapped to it or added to it (the 256-colour screen under them has
128 colours, with room for new ones). On a hi-colour screen (a true-colour
BMP shown in a hi-colour mode, then /C, /L or an overlay) only the writers
of true colour run; the others beep and write nothing.

Every writer key runs twice on each screen: its "Do you want to convert to
...?" answered Y must write the screen's picture (read back by an independent
decoder and compared with the screenshot taken before the key) to a file
named after the viewed file, and nothing else; answered N it must write
nothing. Either way the viewed file stays as it was, and once the next key
has closed the message boxes the screen is the one before the key.

Usage: viewer_table.py DORNEX WORKDIR [commands|writers]
  (both parts without the third argument)
"""
import fnmatch
import os
import shutil
import subprocess
import sys

from PIL import Image

DORNEX, WORK = sys.argv[1], sys.argv[2]
PARTS = sys.argv[3:] or ["commands", "writers"]
HERE = os.path.dirname(os.path.abspath(__file__))
PY = "/usr/bin/python3"
failures = []


def run(cwd, state, keys, *args):
    cmd = [DORNEX, "--host=headless", "--state=" + state, "--keys=" + keys] + list(args)
    p = subprocess.run(cmd, cwd=cwd, capture_output=True, text=True, timeout=120)
    return p.returncode, p.stderr


def run_row(label, cwd, state, script, *args):
    """Runs one row's script; False, with the failure noted, when the run
    ended with a non-zero status or a sanitizer report."""
    code, err = run(cwd, state, script, *args)
    if code != 0:
        failures.append("%s: exit status %d (%s)" % (label, code, err.strip()[:200]))
        return False
    if "AddressSanitizer" in err or "runtime error" in err:
        failures.append("%s: sanitizer report" % label)
        return False
    return True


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
    """The picture files of the folder: everything but the test's own
    screenshots and kept screens, and the resume file."""
    return sorted(f for f in os.listdir(path)
                  if not f.endswith((".png", ".state")) and f != "PICDATA")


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
    # E copies only a run-length Targa file being shown: on these screens it
    # writes nothing and leaves the picture alone
    ("E", "same", "same", {}),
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


# The writer keys. Each asks "Do you want to convert to EXT?"; the answers
# to its own further questions follow the Y, on a 256-colour and on a planar
# screen. The GIF keys meet "NAME.GIF exists. Change name?" (the viewed file
# is a GIF) and are given the name OUT; every other writer names its file
# after the viewed one. The file is read back as READ says:
#   TOOL TRANSFORM [BITS]
#                   written.py's decoder (pil, netpbm, magick), the turn or
#                   mirror of the screen the file must hold, and the top bits
#                   of each component compared (6 unless given)
#   pic, rix        pic_scx.py reads the Pictor or ColoRIX layout
# On a hi-colour screen the last column gives the answers and the reading,
# or None where the writer refuses the screen (a beep, nothing written).
WRITERS = [
    # key, files written (the first is read back), answers 256, planar, read, hi-colour
    ("G", ["OUT.GIF"], "YOUT{Enter}", "YOUT{Enter}", "pil plain", None),
    ("I", ["OUT.GIF"], "YOUT{Enter}", "YOUT{Enter}", "pil plain", None),
    ("<", ["OUT.GIF"], "YOUT{Enter}", "YOUT{Enter}", "pil ccw", None),
    (">", ["OUT.GIF"], "YOUT{Enter}", "YOUT{Enter}", "pil cw", None),
    ("U", ["OUT.GIF"], "YOUT{Enter}", "YOUT{Enter}", "pil flip", None),
    ("M", ["OUT.GIF"], "YOUT{Enter}", "YOUT{Enter}", "pil mirror", None),
    # 256 colours (not 24 bits) on the 256-colour screen; the planar and
    # hi-colour screens ask nothing (16 colours in four planes, 24 bits)
    ("Z", ["*.PCX"], "N", "", "pil plain", ("", "pil plain 5")),
    # compressed: RLE8, RLE4
    ("W", ["*.BMP"], "Y", "Y", "pil plain", None),
    # 8-bit palette (not 24 bits) on the 256-colour screen; 4 bits on the
    # planar screen and 24 bits on the hi-colour one, which ask nothing
    ("S", ["*.TIF"], "N", "", "pil plain", ("", "pil plain 5")),
    # Targa 24 compressed; Targa 16 uncompressed (5 bits a component)
    ("T", ["*.TGA"], "YY", "NN", "pil plain 5", ("YY", "pil plain 5")),
    # not the enhanced (chunky) form; compressed
    ("D", ["*.LBM"], "NY", "NY", "netpbm plain", None),
    # the PAL question answered Y above, then the CUT question
    ("C", ["*.CUT", "*.PAL"], "Y", "Y", "magick plain", None),
    # four planes ("Do you want a Pictor file?") on the planar screen
    ("P", ["*.PIC"], "", "Y", "pic", None),
    # ColoRIX, not EGA Paint, on the planar screen
    ("R", ["*.SC?"], "", "N", "rix", None),
]


def check_written(read, before, path, rect):
    """Reads PATH back and compares it with RECT of the screenshot BEFORE."""
    x, y, w, h = rect
    words = read.split()
    if words[0] == "pic":
        cmd = [PY, os.path.join(HERE, "pic_scx.py"), "pic", before, path, str(x), str(y)]
    elif words[0] == "rix":
        cmd = [PY, os.path.join(HERE, "pic_scx.py"), "rix", before, path]
    else:
        cmd = [PY, os.path.join(HERE, "written.py"), "match", before, path, str(x), str(y), str(w),
               str(h), words[1], words[0]] + words[2:]
    p = subprocess.run(cmd, capture_output=True, text=True, timeout=300)
    return None if p.returncode == 0 else (p.stdout + p.stderr).strip()[-300:]


def check_writer(answer, read, written, cwd, base, files_before, before, mid, after, rect):
    files = folder(cwd)
    new = [f for f in files if f not in files_before]
    if [f for f in files_before if f not in files]:
        return "files gone: %s" % [f for f in files_before if f not in files]
    a = pixels(before)
    if answer == "refused":
        if new:
            return "a refused writer wrote %s" % new
        if pixels(mid) != a:
            return "the screen changed after a refused writer"
    elif answer == "N":
        if new:
            return "N wrote %s" % new
        if pixels(mid) != a:
            return "the screen changed after N"
    else:
        want = [w.replace("*", base) for w in written]
        if len(new) != len(want) or not all(any(fnmatch.fnmatch(f, w) for f in new) for w in want):
            return "wrote %s, not %s" % (new, want)
        path = os.path.join(cwd, [f for f in new if fnmatch.fnmatch(f, want[0])][0])
        problem = check_written(read, before, path, rect)
        if problem:
            return problem
        if pixels(mid) == a:
            return "no message after the file was written"
    if pixels(after) != a:
        return "the screen after the next key is not the one before"
    return None


def setup_resumed(cwd, mode_args, big):
    """A /R run leaves BIG on the kept screen; returns the kept state."""
    state = os.path.join(cwd, "r.state")
    code, err = run(cwd, state, "", "/R", "/Z", *mode_args, big)
    if code != 0:
        failures.append("setup /R %s: exit %d %s" % (big, code, err[:200]))
    return state


def make_pictures():
    """A 256-, a 128- and a 16-colour picture and a true-colour BMP, each
    with a small piece of itself (its colours are all on the picture's
    palette, so the overlay command shows them exactly) and a piece of
    another picture, of other colours, that /L and the writer chains lay
    over it."""
    magick = lambda *a: subprocess.run(["/usr/bin/convert", *a], cwd=WORK, check=True)
    for name, colours in (("P256", 256), ("P128", 128), ("P16", 16), ("TC", 0)):
        if os.path.exists(os.path.join(WORK, name + "_SMALL.GIF")):
            continue
        if colours:
            magick("-seed", "3", "-size", "320x200", "plasma:fractal", "-colors", str(colours), name + ".GIF")
            source = name + ".GIF"
        else:
            im = Image.new("RGB", (320, 200))
            im.putdata([((x * 255) // 319, (y * 255) // 199, ((x + 2 * y) * 5) % 256)
                        for y in range(200) for x in range(320)])
            im.save(os.path.join(WORK, name + ".BMP"))
            source = name + ".BMP"
        magick("-seed", "11", "-size", "100x60", "plasma:fractal", "-colors", str(min(colours or 48, 48)),
               name + "_PART.GIF")
        magick(source, "-crop", "60x40+10+10", "+repage", *([] if colours else ["-colors", "64"]),
               name + "_SMALL.GIF")


def prepare(args, mode_args, source):
    """A fresh folder with the three pictures of SOURCE, and the kept screen
    of a /R run for the /C and /L screens."""
    cwd = os.path.join(WORK, "case")
    shutil.rmtree(cwd, ignore_errors=True)
    os.mkdir(cwd)
    stem = source[:-4]
    shutil.copy(os.path.join(WORK, source), os.path.join(cwd, "BIG" + source[-4:]))
    shutil.copy(os.path.join(WORK, stem + "_PART.GIF"), os.path.join(cwd, "PART.GIF"))
    shutil.copy(os.path.join(WORK, stem + "_SMALL.GIF"), os.path.join(cwd, "SMALL.GIF"))
    state = os.path.join(cwd, "screen.state")
    if args[0] in ("/C", "/L"):
        shutil.copy(setup_resumed(cwd, mode_args, "BIG" + source[-4:]), state)
    return cwd, state


def contents(path):
    with open(path, "rb") as f:
        return f.read()


def main():
    make_pictures()
    screens = [
        # name, command line, setup keys, viewed file, column of COMMANDS, mode args,
        # source picture, the rectangle a writer writes (None: the whole screen)
        ("/C 256", ["/C"], "", "BIG.GIF", 1, [], "P256.GIF", (0, 0, 320, 200)),
        ("/C planar", ["/C"], "", "BIG.GIF", 2, ["/E"], "P16.GIF", (160, 140, 320, 200)),
        # After /L and after an overlay the screen holds a composite picture:
        # the writers write the whole screen.
        ("/L 256", ["/L", "/Z", "/X0", "/Y0", "PART.GIF"], "", "PART.GIF", 1, [], "P128.GIF", None),
        ("/L planar", ["/L", "/Z", "/X0", "/Y0", "PART.GIF"], "", "PART.GIF", 2, ["/E"], "P16.GIF",
         None),
        ("F 256", ["/Z", "BIG.GIF"], "FPART{Enter}100{Enter}60{Enter}", "BIG.GIF", 1, [], "P128.GIF",
         None),
        ("F planar", ["/E", "/Z", "BIG.GIF"], "FPART{Enter}96{Enter}60{Enter}", "BIG.GIF", 2, ["/E"],
         "P16.GIF", None),
        # Hi-colour screens: the writers only (column 3).
        ("/C hicolour", ["/C"], "", "BIG.BMP", 3, [], "TC.BMP", None),
        ("/L hicolour", ["/L", "/Z", "/X0", "/Y0", "PART.GIF"], "", "PART.GIF", 3, [], "TC.BMP", None),
        ("F hicolour", ["/Z", "BIG.BMP"], "FPART{Enter}100{Enter}60{Enter}", "BIG.BMP", 3, [], "TC.BMP",
         None),
    ]
    for name, args, setup_keys, viewed, column, mode_args, source, rect in screens:
        own_args = [] if args[0] in ("/C", "/L") else mode_args
        for keys, on_256, on_planar, special in COMMANDS if "commands" in PARTS and column < 3 else []:
            kind = special.get(name, on_256 if column == 1 else on_planar)
            cwd, state = prepare(args, mode_args, source)
            # The fresh run: the viewed file alone, in its own mode, with the key.
            fresh = os.path.join(cwd, "fresh.png")
            if kind == "fresh":
                run(cwd, os.path.join(cwd, "fresh.state"), "%s{Shot %s}{Esc}" % (keys, fresh),
                    *mode_args, "/Z", viewed)
            files_before = folder(cwd)
            kept = contents(os.path.join(cwd, viewed))
            before, after = os.path.join(cwd, "before.png"), os.path.join(cwd, "after.png")
            script = "%s{Shot %s}%s{Shot %s}{Esc}" % (setup_keys, before, keys, after)
            label = "%s: %s" % (name, keys)
            if not run_row(label, cwd, state, script, *own_args, *args):
                continue
            problem = check(kind, before, after, cwd, files_before, viewed, fresh)
            if not problem and kind != "gone" and contents(os.path.join(cwd, viewed)) != kept:
                problem = "the viewed file %s changed" % viewed
            if problem:
                failures.append("%s: %s" % (label, problem))
            else:
                print("ok  %s (%s)" % (label, kind))
        for key, written, answers_256, answers_planar, read, hicolour in WRITERS if "writers" in PARTS else []:
            answers = answers_256 if column == 1 else answers_planar
            if column == 3 and hicolour:
                answers, read = hicolour
            for answer in ("Y", "N") if column < 3 or hicolour else ("refused",):
                cwd, state = prepare(args, mode_args, source)
                files_before = folder(cwd)
                kept = contents(os.path.join(cwd, viewed))
                shots = [os.path.join(cwd, n + ".png") for n in ("before", "mid", "after")]
                keys = key + (answer if answer != "refused" else "")
                if answer == "Y":
                    # The packing notice stays a second: the next event waits it out.
                    keys += answers + "{Wait 2}"
                # J is no command: it only closes the message boxes.
                script = "%s{Shot %s}%s{Shot %s}J{Shot %s}{Esc}" % (setup_keys, shots[0], keys,
                                                                   shots[1], shots[2])
                label = "%s: %s" % (name, keys)
                if not run_row(label, cwd, state, script, *own_args, *args):
                    continue
                problem = None
                if not all(os.path.exists(f) for f in shots):
                    problem = "the run ended before its last screenshot"
                elif contents(os.path.join(cwd, viewed)) != kept:
                    problem = "the viewed file %s changed" % viewed
                else:
                    whole = rect or (0, 0) + Image.open(shots[0]).size
                    problem = check_writer(answer, read, written, cwd, viewed[:-4], files_before,
                                           *shots, whole)
                if problem:
                    failures.append("%s: %s" % (label, problem))
                else:
                    print("ok  %s (%s)" % (label, {"N": "nothing written", "Y": "written"}.get(answer, answer)))
    for f in failures:
        print("FAIL: " + f, file=sys.stderr)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
