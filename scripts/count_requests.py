#!/usr/bin/env python3
"""Counts the Wine server requests of the program pelbench started, in an
strace log (strace -f -ttt -y -s 4 -xx -e trace=write,writev,execve,clone,clone3).

    count_requests.py TRACE            total requests, and by request code
    count_requests.py TRACE --bursts   the requests grouped into bursts
                                       100 ms apart: how many bursts of each size

The program is the process whose successful execve has two arguments (wine
and the program), as pelbench's CreateProcess makes it; its threads are the
clone children of that process. A request is one write or writev on one of
its pipes (the wineserver's request pipe): the first 4 bytes of the data are
the request's code, its index in the wineserver's table of requests.
"""
import collections
import re
import sys

LINE = re.compile(r"^(\d+) (\d+\.\d+) (\w+)\((.*)$")
PIPE = "\\x70\\x69\\x70\\x65\\x3a"  # "pipe:", as -xx shows it
CODE = re.compile(r'"((?:\\x[0-9a-f]{2}){4})"')


def parse(path):
    program, threads = None, set()
    requests = []  # (time, code)
    for line in open(path, errors="replace"):
        m = LINE.match(line)
        if not m:
            continue
        pid, time, call, rest = int(m.group(1)), float(m.group(2)), m.group(3), m.group(4)
        if call == "execve" and program is None and rest.rstrip().endswith("= 0"):
            argv = rest.split("[", 1)[1].split("]", 1)[0]
            if argv.count('"') == 4 and pid != first_pid(path):
                program = pid
                threads = {pid}
            continue
        if call in ("clone", "clone3") and pid in threads:
            child = rest.rsplit("=", 1)[-1].strip().split()[0]
            if child.isdigit():
                threads.add(int(child))
            continue
        if call in ("write", "writev") and pid in threads and rest.startswith(tuple("0123456789")):
            fd_part = rest.split(">", 1)[0]
            if PIPE not in fd_part:
                continue
            c = CODE.search(rest)
            code = int.from_bytes(bytes(int(h, 16) for h in c.group(1).split("\\x")[1:]), "little") if c else -1
            requests.append((time, code))
    return program, requests


_first = {}


def first_pid(path):
    if path not in _first:
        with open(path, errors="replace") as f:
            m = LINE.match(f.readline())
            _first[path] = int(m.group(1)) if m else -1
    return _first[path]


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    program, requests = parse(sys.argv[1])
    if program is None:
        print("count_requests: no program started in the trace", file=sys.stderr)
        return 1
    if "--bursts" in sys.argv:
        sizes, last, size = collections.Counter(), None, 0
        for t, _ in requests:
            if last is not None and t - last > 0.1:
                sizes[size] += 1
                size = 0
            size += 1
            last = t
        if size:
            sizes[size] += 1
        print("bursts=" + ", ".join(f"{n}x{s}" for s, n in sorted(sizes.items())))
        return 0
    print(f"program_pid={program}")
    print(f"requests={len(requests)}")
    for code, n in sorted(collections.Counter(c for _, c in requests).items()):
        print(f"code_{code}={n}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
