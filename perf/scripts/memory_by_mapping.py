#!/usr/bin/env python3
"""Sums a /proc/PID/smaps (as perf/scripts/measure_memory.sh --smaps saves it) by what each mapping is:
its file's name, [heap] and the like, or "anonymous"; with a second smaps, the difference of each group,
largest first. Resident and anonymous kB per group.

With --wine, the smaps of a Windows program's Wine process are summed by side instead. Wine keeps the
Windows side (the program's and Wine's own Windows code: their heaps, stacks and images) in the low
part of the address space, below 0x7f0000000000, an .exe of mingw-w64's at 0x140000000; the Unix side
(the host's libraries under Wine: Mesa's llvmpipe and lavapipe, glibc's heap and thread arenas) is in
[heap] and in mappings above. The program's own memory can only be on the Windows side.

  memory_by_mapping.py [--wine] [--top N] SMAPS [BASELINE_SMAPS]
"""
import collections
import os
import sys

UNIX_SIDE_START = 0x7F0000000000
EXE_IMAGE = (0x140000000, 0x150000000)


def mappings(path):
    """(start address, name, resident kB, anonymous kB) of each mapping of one smaps file."""
    rows = []
    with open(path) as f:
        for line in f:
            fields = line.split()
            if not fields:
                continue
            if "-" in fields[0] and not fields[0].endswith(":"):
                # A mapping's header: address range, permissions, offset, device, inode[, path]
                name = " ".join(fields[5:]) if len(fields) > 5 else "anonymous"
                rows.append([int(fields[0].split("-")[0], 16), name, 0, 0])
            elif fields[0] == "Rss:":
                rows[-1][2] += int(fields[1])
            elif fields[0] == "Anonymous:":
                rows[-1][3] += int(fields[1])
    return rows


def by_name(start, name):
    return os.path.basename(name) if name.startswith("/") else name


def by_side(start, name):
    if name == "anonymous":
        if EXE_IMAGE[0] <= start < EXE_IMAGE[1]:
            return "Windows side: the .exe's image"
        if start < UNIX_SIDE_START:
            return "Windows side: heaps, stacks, virtual memory"
        return "Unix side: anonymous mappings (thread arenas, stacks)"
    if name == "[heap]":
        return "Unix side: glibc's main heap"
    if name.startswith("/memfd:"):
        return "Unix side: shared memory (memfd: a Vulkan driver's device memory)"
    if name.startswith("["):
        return name
    return "files (Windows DLLs, Unix libraries, fonts): their pages"


def groups(path, key):
    totals = collections.defaultdict(lambda: [0, 0, 0])
    for start, name, resident, anonymous in mappings(path):
        group = totals[key(start, name)]
        group[0] += resident
        group[1] += anonymous
        group[2] += 1
    return totals


def main():
    args = sys.argv[1:]
    top = 15
    key = by_name
    if "--top" in args:
        at = args.index("--top")
        top = int(args[at + 1])
        del args[at:at + 2]
    if "--wine" in args:
        args.remove("--wine")
        key = by_side
    if len(args) not in (1, 2):
        print(__doc__, file=sys.stderr)
        return 2
    run = groups(args[0], key)
    base = groups(args[1], key) if len(args) == 2 else {}
    rows = []
    for name in set(run) | set(base):
        a, b = run.get(name, [0, 0, 0]), base.get(name, [0, 0, 0])
        rows.append((a[0] - b[0], a[1] - b[1], a[2] - b[2], name))
    rows.sort(key=lambda row: -abs(row[0]))
    total = [sum(row[i] for row in rows) for i in range(3)]
    label = "difference" if len(args) == 2 else "total"
    print(f"{'resident kB':>12} {'anonymous kB':>13} {'mappings':>9}  what")
    for resident, anonymous, count, name in rows[:top]:
        print(f"{resident:>12} {anonymous:>13} {count:>9}  {name}")
    print(f"{total[0]:>12} {total[1]:>13} {total[2]:>9}  {label}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
