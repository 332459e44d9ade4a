#!/usr/bin/env bash
# The include graph of src/: which room includes which, and how often.
# Fails (exit 1) on an arrow that runs up the flow (a room including a room
# above it) and on a circle of files: a.cpp or a.h including b.h while b.cpp
# or b.h includes a.h, or any longer loop.
#
#   scripts/include_graph.sh [SRC_DIR]      (default: src beside this script)
set -euo pipefail
src=${1:-$(dirname "$0")/../src}
exec python3 - "$src" <<'PY'
import os, re, sys
from collections import Counter, defaultdict

src = sys.argv[1]
# The rooms in the order the program flows; a room may include itself and the
# rooms after it. Rooms on one step (menu and slides; state and machine, which
# include no other room) may include each other, but not both ways.
order = [["host"], ["core"], ["menu", "slides"], ["encode"], ["decode"],
         ["display"], ["platform"], ["state", "machine"]]
rank = {room: i for i, step in enumerate(order) for room in step}

include = re.compile(r'^\s*#\s*include\s+"([a-z_0-9]+)/([^"]+)"', re.M)
units = defaultdict(set)  # unit (room/name without extension) -> units it includes
rooms = Counter()
for room in sorted(os.listdir(src)):
    folder = os.path.join(src, room)
    if not os.path.isdir(folder):
        continue
    if room not in rank:
        sys.exit(f"include_graph: room {room}/ has no place in the order")
    # A room's sub-folders (host/web) belong to it.
    names = sorted(os.path.relpath(os.path.join(d, n), folder)
                   for d, _, files in os.walk(folder) for n in files)
    for name in names:
        if not name.endswith((".cpp", ".h")):
            continue
        unit = f"{room}/{os.path.splitext(name)[0]}"
        units.setdefault(unit, set())
        with open(os.path.join(folder, name), encoding="utf-8") as f:
            for to_room, to_file in include.findall(f.read()):
                rooms[(room, to_room)] += 1
                to_unit = f"{to_room}/{os.path.splitext(to_file)[0]}"
                if to_unit != unit:
                    units[unit].add(to_unit)

faults = []
print("rooms (flow order):", "  ".join("/".join(step) for step in order))
for (a, b), n in sorted(rooms.items(), key=lambda e: (rank[e[0][0]], e[0][0], rank.get(e[0][1], 99), e[0][1])):
    if a == b:
        continue
    mark = ""
    if b not in rank:
        mark = "  <- unknown room"
        faults.append(f"{a} -> {b}: unknown room")
    elif rank[b] < rank[a]:
        mark = "  <- UP"
        faults.append(f"{a} -> {b}: runs up the flow")
    elif rank[b] == rank[a] and rooms.get((b, a)):
        mark = "  <- BOTH WAYS"
        faults.append(f"{a} <-> {b}: both ways")
    print(f"  {a:8} -> {b:8} {n:3}{mark}")

# Circles of files: the strongly connected parts of the unit graph.
index, low, stack, on_stack, parts = {}, {}, [], set(), []
def connect(v):
    index[v] = low[v] = len(index)
    stack.append(v)
    on_stack.add(v)
    for w in sorted(units.get(v, ())):
        if w not in index:
            connect(w)
            low[v] = min(low[v], low[w])
        elif w in on_stack:
            low[v] = min(low[v], index[w])
    if low[v] == index[v]:
        part = set()
        while True:
            w = stack.pop()
            on_stack.discard(w)
            part.add(w)
            if w == v:
                break
        if len(part) > 1:
            parts.append(part)
sys.setrecursionlimit(10000)
for u in sorted(units):
    if u not in index:
        connect(u)
for part in parts:
    members = " ".join(sorted(part))
    faults.append(f"circle of {len(part)} files: {members}")

for f in faults:
    print("FAULT", f)
print(f"{len(units)} files in {len({u.split('/')[0] for u in units})} rooms; "
      + ("no upward arrow, no circle" if not faults else f"{len(faults)} faults"))
sys.exit(1 if faults else 0)
PY
