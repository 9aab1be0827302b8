#!/usr/bin/env python3
"""Reads the raw results of one benchmark run and prints the one table.

    bench/report.py RESULTS-DIR [--markdown]

RESULTS-DIR holds what scripts/bench.sh collected: native.json (Google
Benchmark), and the key=value outputs of pelbench and identity_cost under Wine.
"""
import glob
import json
import math
import os
import statistics
import sys


def read_kv(path):
    """key=value lines; repeated keys collect into lists."""
    values = {}
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            for line in f:
                line = line.strip()
                if "=" not in line:
                    continue
                key, _, value = line.partition("=")
                try:
                    number = float(value)
                except ValueError:
                    number = value
                values.setdefault(key, []).append(number)
    except OSError:
        pass
    return values


def first(kv, key, default=None):
    v = kv.get(key)
    return v[0] if v else default


def p95(values):
    s = sorted(values)
    return s[max(1, math.ceil(0.95 * len(s))) - 1]


def fmt(x, digits=1):
    if x is None:
        return "—"
    if isinstance(x, str):
        return x
    if abs(x) >= 100:
        return f"{x:.0f}"
    return f"{x:.{digits}f}"


class Table:
    header = ["figure", "pelnora median", "p95", "baseline median", "ratio", "target", "met?"]

    def __init__(self):
        self.rows = []
        self.misses = 0

    def add(self, figure, median, p95v, base, target=None, check=None, ratio=None, digits=1):
        if ratio is None and isinstance(median, (int, float)) and isinstance(base, (int, float)) and base:
            ratio = median / base
        met = "—"
        if check is not None:
            ok = check(ratio if ratio is not None else median)
            met = "yes" if ok else "NO"
            self.misses += 0 if ok else 1
        self.rows.append([figure, fmt(median, digits), fmt(p95v, digits), fmt(base, digits),
                          "—" if ratio is None else (f"{ratio:.3f}×" if ratio < 10 else f"{ratio:.0f}×"), target or "—", met])

    def print(self, markdown):
        if markdown:
            print("| " + " | ".join(self.header) + " |")
            print("|" + "|".join("---" for _ in self.header) + "|")
            for r in self.rows:
                print("| " + " | ".join(r) + " |")
            return
        widths = [max(len(str(r[i])) for r in self.rows + [self.header]) for i in range(len(self.header))]
        line = "  ".join(h.ljust(w) for h, w in zip(self.header, widths))
        print(line)
        print("-" * len(line))
        for r in self.rows:
            print("  ".join(str(c).ljust(w) for c, w in zip(r, widths)))


def native_rows(t, results):
    path = os.path.join(results, "native.json")
    try:
        with open(path, encoding="utf-8") as f:
            data = json.load(f)
    except (OSError, ValueError):
        t.add("native: (no results)", None, None, None)
        return
    agg = {}
    for b in data.get("benchmarks", []):
        if b.get("run_type") != "aggregate":
            continue
        agg.setdefault(b["run_name"], {})[b["aggregate_name"]] = b["cpu_time"]
    base = agg.get("BM_Baseline_EmptyCallback", {}).get("median")
    names = [
        ("BM_WinEventProc_IgnoredEvent", "native ns: WinEventProc, event that does not act"),
        ("BM_WinEventProc_CreateWhileStopped", "native ns: WinEventProc, create while stopped"),
        ("BM_IsTargetWindow_FailsStep6", "native ns: IsTargetWindow, fails step 6"),
        ("BM_IsTargetWindow_ReachesIdentity", "native ns: IsTargetWindow, reaches identity"),
        ("BM_CreateHandler_NewWindow/0", "native ns: create handler, new window"),
        ("BM_CreateHandler_NewWindow/1", "native ns: create handler, new window, custom size"),
        ("BM_CreateHandler_ChildOfHandledWindow", "native ns: create handler, control of a handled window"),
        ("BM_CreateHandler_HiddenWindow", "native ns: create handler, still hidden window"),
    ]
    t.add("native ns: empty callback (the baseline)", base, agg.get("BM_Baseline_EmptyCallback", {}).get("p95"),
          base, digits=2)
    for run, label in names:
        a = agg.get(run, {})
        t.add(label, a.get("median"), a.get("p95"), base, digits=2)


def latency_rows(t, results):
    def samples(kind):
        out = []
        for f in sorted(glob.glob(os.path.join(results, f"latency-{kind}-*.txt"))):
            out += [float(x) for x in read_kv(f).get("latency.sample_ms", [])]
        return out

    def missed(kind):
        return sum(int(first(read_kv(f), "latency.missed", 0))
                   for f in glob.glob(os.path.join(results, f"latency-{kind}-*.txt")))

    pel, base = samples("pelnora"), samples("baseline")
    if not pel or not base:
        t.add("latency ms: create to maximized (no results)", None, None, None)
        return
    t.add(f"latency ms: create to maximized ({len(pel)} windows)", statistics.median(pel), p95(pel),
          statistics.median(base), "≤ 1.2×", lambda r: r <= 1.2)
    t.add("latency: windows never maximized", missed("pelnora"), None, missed("baseline"),
          "0", lambda v: v == 0, ratio=None, digits=0)


def burst_rows(t, results):
    def runs(kind):
        return [read_kv(f) for f in sorted(glob.glob(os.path.join(results, f"burst-{kind}-*.txt")))]

    pel, base = runs("pelnora"), runs("baseline")
    if not pel or not base:
        t.add("burst (no results)", None, None, None)
        return
    rate = lambda kv: first(kv, "burst.windows_per_s", 0.0)
    pr = [rate(kv) for kv in pel]
    br = [rate(kv) for kv in base]
    t.add(f"burst windows/s ({int(first(pel[0], 'burst.count', 0))} windows, {len(pr)} runs)",
          statistics.median(pr), min(pr), statistics.median(br), "≥ 0.8×", lambda r: r >= 0.8)
    count = sum(int(first(kv, "burst.count", 0)) for kv in pel)
    once = sum(int(first(kv, "burst.maximized_once", 0)) for kv in pel)
    bonce = sum(int(first(kv, "burst.maximized_once", 0)) for kv in base)
    t.add("burst: windows maximized exactly once", once, None, bonce, f"all {count}",
          lambda v: once == count, ratio=None, digits=0)


def footprint_rows(t, results):
    pel = read_kv(os.path.join(results, "footprint-pelnora.txt"))
    tray = read_kv(os.path.join(results, "footprint-tray.txt"))
    if not pel or not tray:
        t.add("footprint (no results)", None, None, None)
        return
    bursts = int(first(pel, "footprint.bursts", 0))
    last = f"burst{bursts}"
    for stage, label in (("start", "after start"), (last, f"after {bursts} bursts")):
        for key, name in (("working_set_kb", "working set"), ("private_kb", "private bytes")):
            p = first(pel, f"footprint.{stage}.{key}")
            b = first(tray, f"footprint.{stage}.{key}")
            if p is None or b is None or p < 0 or b < 0:
                t.add(f"footprint MB: {name} {label}", None, None, None)
                continue
            t.add(f"footprint MB: {name} {label}", p / 1024, None, b / 1024, "≤ 1.3×", lambda r: r <= 1.3)
    growth = [("private_kb", "KB private bytes"), ("working_set_kb", "KB working set"),
              ("handles", "handles"), ("gdi_objects", "GDI objects"), ("user_objects", "USER objects"),
              ("windows", "windows")]
    for key, name in growth:
        g = first(pel, f"footprint.growth.{key}")
        bg = first(tray, f"footprint.growth.{key}")
        first_value = first(pel, f"footprint.burst1.{key}")
        if first_value is not None and first_value < 0:
            t.add(f"growth bursts 1→{bursts}: {name}", "n/a (Wine)", None, None)
            continue
        if key == "working_set_kb":
            # Resident pages come and go with the system; reported, not judged.
            t.add(f"growth bursts 1→{bursts}: {name}", g, None, bg, digits=0)
        elif key == "private_kb":
            # Reported; the judgement is the row below.
            t.add(f"growth bursts 1→{bursts}: {name}", g, None, bg, digits=0)
            # Every burst repeats the same work, so a leak shows as a rise
            # after (nearly) every one; a heap reaching its high-water mark
            # rises a few times and then stays.
            def rises(kv):
                v = [first(kv, f"footprint.burst{i}.private_kb") for i in range(1, bursts + 1)]
                v = [x for x in v if x is not None]
                return sum(1 for a, b in zip(v, v[1:]) if b > a), max(len(v) - 1, 0)
            r, n = rises(pel)
            br, _ = rises(tray)
            t.add(f"bursts after which private bytes rose (of {n})", r, None, br, "≤ 2: no steady climb",
                  lambda v: r <= 2, digits=0)
        else:
            t.add(f"growth bursts 1→{bursts}: {name}", g, None, bg, "0", lambda v: g <= 0, digits=0)
    alive = first(pel, "footprint.alive")
    # The same tray program with COM and the Common Controls 6 manifest that
    # pelnora's start-up needs: what is left is pelnora's own.
    plat = read_kv(os.path.join(results, "footprint-tray-platform.txt"))
    for key, name in (("working_set_kb", "working set"), ("private_kb", "private bytes")):
        p = first(pel, f"footprint.{last}.{key}")
        b = first(plat, f"footprint.{last}.{key}")
        if p is not None and b is not None and p >= 0 and b > 0:
            t.add(f"footprint MB: {name} vs tray with COM + CC6 (info)", p / 1024, None, b / 1024)
    t.add("footprint: pelnora alive after the bursts", "yes" if alive == 1 else "NO", None, None, "yes",
          lambda v: alive == 1)


def size_rows(t, results):
    sizes = read_kv(os.path.join(results, "sizes.txt"))
    p, b = first(sizes, "pelnora_bytes"), first(sizes, "tray_bytes")
    if p and b:
        t.add("executable KB (Release: static, stripped)", p / 1024, None, b / 1024, digits=0)


def always_rows(t, results):
    kv = read_kv(os.path.join(results, "always-pelnora.txt"))
    on, idle = first(kv, "always.on_cpu_ms"), first(kv, "always.idle_cpu_ms")
    secs = int(first(kv, "always.seconds", 0))
    if on is None or idle is None:
        t.add("always mode CPU (no results)", None, None, None)
        return
    # An idle minute can cost next to nothing; the ratio is then shown against 1 ms.
    t.add(f"always mode: CPU ms per {secs} s (baseline: idle)", on, None, idle, ratio=on / max(idle, 1.0))
    enforced = first(kv, "always.moved_to_slot") == 1 and first(kv, "always.zoomed") == 1
    t.add("always mode: window kept at its slot, still maximized", "yes" if enforced else "NO", None, None,
          "yes", lambda v: enforced)


def breakdown(results):
    kv = read_kv(os.path.join(results, "identity-cost.txt"))
    if not kv:
        return []
    lines = []
    for key, values in kv.items():
        if key.endswith(".median_us"):
            lines.append(f"  {key[:-len('.median_us')]:<40} {values[0]:>10.1f} µs")
    return lines


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    results = sys.argv[1]
    markdown = "--markdown" in sys.argv[2:]
    t = Table()
    native_rows(t, results)
    latency_rows(t, results)
    burst_rows(t, results)
    footprint_rows(t, results)
    size_rows(t, results)
    always_rows(t, results)
    t.print(markdown)
    sys.stdout.flush()
    lines = breakdown(results)
    if lines and not markdown:
        print()
        print("Where a create event's time goes inside pelnora under Wine (median per call):")
        print("\n".join(lines))
    if t.misses:
        print(f"\n{t.misses} target(s) missed", file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
