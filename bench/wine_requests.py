#!/usr/bin/env python3
"""Counts the Wine server requests pelnora makes, from an strace log.

    strace -f --seccomp-bpf -ttt -y -s 4 -xx \
        -e trace=write,writev,execve,clone,clone3 -o TRACE wine pelbench.exe ...
    bench/wine_requests.py TRACE total     requests by name over pelnora's life
    bench/wine_requests.py TRACE bursts    requests grouped into bursts 100 ms apart

pelnora is the process that the child of pelbench's process forks (Wine
starts a process through a double fork). Each write or writev on one of its
pipes is one request; its first 4 bytes are the request's index in the
wineserver's table of request names. The names are read from that table in
the wineserver binary (WINESERVER, default /usr/lib/wine/wineserver64): the
array of pointers, through its relocations, since the order of the strings
themselves is not the table's.
"""
import collections
import os
import re
import subprocess
import sys


def request_names(server):
    data = open(server, "rb").read()
    sections = []
    for line in subprocess.run(["readelf", "-SW", server], capture_output=True,
                               text=True, check=True).stdout.splitlines():
        m = re.match(r"\s*\[\s*\d+\]\s+\S+\s+\S+\s+([0-9a-f]+)\s+([0-9a-f]+)\s+([0-9a-f]+)", line)
        if m and int(m.group(1), 16):
            sections.append(tuple(int(g, 16) for g in m.groups()))

    def to_address(offset):
        return next(va + offset - off for va, off, size in sections if off <= offset < off + size)

    def to_offset(address):
        return next(off + address - va for va, off, size in sections if va <= address < va + size)

    first = to_address(data.index(b"\0new_process\0") + 1)
    targets = {}
    for line in subprocess.run(["readelf", "-rW", server], capture_output=True,
                               text=True, check=True).stdout.splitlines():
        fields = line.split()
        if "RELATIVE" in line and len(fields) >= 4:
            targets[int(fields[0], 16)] = int(fields[-1], 16)
    slot = next(s for s, target in targets.items() if target == first)
    names = []
    while slot in targets:
        start = to_offset(targets[slot])
        name = data[start:data.index(b"\0", start)].decode("ascii", "replace")
        if not re.fullmatch(r"[a-z_0-9]+", name):
            break
        names.append(name)
        slot += 8
    return names


def unescape(text):
    return re.sub(r"\\x([0-9a-f]{2})", lambda m: chr(int(m.group(1), 16)), text)


def requests(trace, names):
    line_re = re.compile(r"^(\d+)\s+(\d+\.\d+)\s+(.*)$")
    fork_re = re.compile(r"clone\(child_stack=NULL, flags=[A-Z_|]*SIGCHLD.*=\s*(\d+)\s*$")
    thread_re = re.compile(r"(?:clone3?\(|<\.\.\. clone3? resumed>).*=\s*(\d+)\s*$")
    write_re = re.compile(r"writev?\(\d+<([^>]*)>,\s*(.*)")
    forks, pids, found = [], set(), []
    forking = set()  # pids whose fork strace shows as unfinished
    for raw in open(trace, errors="replace"):
        m = line_re.match(raw)
        if not m:
            continue
        pid, time, rest = int(m.group(1)), float(m.group(2)), m.group(3)
        if rest.startswith("clone(child_stack=NULL") and "SIGCHLD" in rest and "<unfinished" in rest:
            forking.add(pid)
            continue
        fork = fork_re.match(rest)
        if not fork and pid in forking and rest.startswith("<... clone resumed>"):
            forking.discard(pid)
            fork = re.match(r".*=\s*(\d+)\s*$", rest)
        if fork:
            forks.append((pid, int(fork.group(1))))
            if len(forks) == 2 and forks[1][0] == forks[0][1]:
                pids.add(forks[1][1])
            continue
        if pid not in pids:
            continue
        if thread := thread_re.match(rest):
            pids.add(int(thread.group(1)))
            continue
        write = write_re.match(rest)
        if not write or not unescape(write.group(1)).startswith("pipe:"):
            continue
        head = re.findall(r"\\x([0-9a-f]{2})", write.group(2))[:4]
        if len(head) < 4:
            continue
        index = int.from_bytes(bytes(int(b, 16) for b in head), "little")
        found.append((time, names[index] if index < len(names) else f"#{index}"))
    return found


def main():
    if len(sys.argv) != 3 or sys.argv[2] not in ("total", "bursts"):
        sys.exit(__doc__)
    names = request_names(os.environ.get("WINESERVER", "/usr/lib/wine/wineserver64"))
    found = requests(sys.argv[1], names)
    if sys.argv[2] == "total":
        print(len(found))
        for name, n in collections.Counter(name for _, name in found).most_common():
            print(f"{n:7d} {name}")
        return
    bursts = []
    for request in found:
        if bursts and request[0] - bursts[-1][-1][0] < 0.1:
            bursts[-1].append(request)
        else:
            bursts.append([request])
    start = found[0][0] if found else 0
    for burst in bursts:
        counts = collections.Counter(name for _, name in burst).most_common()
        print(f"{burst[0][0] - start:9.3f} {len(burst):5d}  " +
              ", ".join(f"{name} x{n}" if n > 1 else name for name, n in counts))


if __name__ == "__main__":
    main()
