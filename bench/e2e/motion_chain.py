#!/usr/bin/env python3
"""Where a pen motion's time goes, from a system-call trace of a run of e2e_bench.

Reads the output of motion_chain.sh and follows each XTEST motion of the benchmark
through the processes in order: the program's event thread reading the motion from
the X server, its main thread woken, its main thread writing the painted pixels,
the compositor writing its requests, and the X server answering the compositor
once it has composed the screen. Prints the median (and 90th percentile) of each
step, for each run of motions in a row (a motion at a time, or at 125 Hz).

    motion_chain.py TRACE [PROGRAM]     # PROGRAM: folioboard (default), classbar, ...
"""
import statistics
import sys
from collections import Counter

path = sys.argv[1]
program = sys.argv[2] if len(sys.argv) > 2 else "folioboard"
READ, WRITE, WRITEV, RECVMSG = 0, 1, 20, 47

events = []  # (time s, command, thread, system call, result)
for line in open(path, errors="replace"):
    f = line.split()
    # "comm tid time: NR nr = ret"
    if len(f) < 7 or f[3] != "NR":
        continue
    try:
        events.append((float(f[2].rstrip(":")), f[0], f[1], int(f[4]), int(f[6])))
    except ValueError:
        continue
events.sort()

# The program's main thread: the one that writes painted pixels (large requests).
writers = Counter(tid for t, c, tid, nr, ret in events if c == program and nr == WRITEV and ret > 1000)
if not writers:
    sys.exit(f"no large writes of {program} in the trace")
main = writers.most_common(1)[0][0]


def step(e):
    t, comm, tid, nr, ret = e
    if comm == "e2e_bench" and nr == WRITEV and ret == 36:
        return "motion"  # an XTEST request
    if comm == "QXcbEventQueue" and nr == RECVMSG and ret >= 32:
        return "event read"
    if tid == main and nr == READ and ret == 8:
        return "main woken"
    if tid == main and nr == WRITEV and ret > 1000:
        return "pixels written"
    if comm == "xcompmgr" and nr == WRITEV and ret >= 200:
        return "compositor asks"
    if comm == "Xvfb" and nr == RECVMSG and 200 <= ret < 1000:
        return "server reads it"
    if comm == "Xvfb" and nr == WRITEV and ret == 32:
        return "server answers"
    return None


chain = ["motion", "event read", "main woken", "pixels written", "compositor asks", "server reads it",
         "server answers"]
marks = [(e[0], s) for e in events if (s := step(e))]
starts = [i for i, (t, s) in enumerate(marks) if s == "motion"]
motions = []
for n, i in enumerate(starts):
    end = starts[n + 1] if n + 1 < len(starts) else len(marks)
    t0, seen, k = marks[i][0], {"t0": marks[i][0]}, 1
    for t, s in marks[i + 1:end]:
        if k < len(chain) and s == chain[k]:
            seen[s] = (t - t0) * 1000
            k += 1
    motions.append(seen)

# Measures: runs of rows apart by pauses of over a second (the benchmark's
# switch of the compositor, or the filling of a page); within one, the motions
# a motion at a time (under 6 ms apart) and those at 125 Hz (about 8 ms).
rows, measure = [], {}
for a, b in zip(motions, motions[1:]):
    gap = (b["t0"] - a["t0"]) * 1000
    if gap > 1000:
        rows += measure.items()
        measure = {}
    kind = "a motion at a time" if 0.6 < gap < 6 else "125 Hz" if 6.5 < gap < 9.5 else None
    if kind:
        measure.setdefault(kind, []).append(b)
rows += measure.items()


def q(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(len(values) * p))]


print(f"{'row':20s} {'n':>4s} " + " ".join(f"{s:>16s}" for s in chain[1:]) + "   (ms after the step before, p50/p90)")
for kind, row in rows:
    whole = [m for m in row if all(s in m for s in chain[1:])]
    if len(whole) < 50:
        continue  # rows without a compositor
    cells = []
    for a, b in zip(chain, chain[1:]):
        d = [m[b] - (m[a] if a != "motion" else 0) for m in whole]
        cells.append(f"{statistics.median(d):7.3f}/{q(d, 0.9):.3f}")
    print(f"{kind:20s} {len(whole):4d} " + " ".join(f"{c:>16s}" for c in cells))
