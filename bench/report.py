#!/usr/bin/env python3
"""Reads the raw results of one benchmark run and prints the one table.

    bench/report.py RESULTS-DIR [--markdown] [--summary FILE]

RESULTS-DIR holds what scripts/bench.sh collected: native.json (Google
Benchmark), the key=value outputs of pelbench and identity_cost under Wine,
and NAME.load for every latency and burst run (the load it started with).
A run measures every program in two halves, WHAT-KIND-I.txt and
WHAT-KIND-I-b.txt; their latency samples are pooled, their burst rates
combined (all windows over all time) and their window counts added.
--summary FILE also writes one tab-separated line per target: id, value,
unit, comparison and target, yes or no. Every row of the table starts with
the same id.
"""
import glob
import json
import math
import os
import re
import statistics
import sys

# A latency or burst figure is the median of at least this many runs that
# started with a load average at most the limit.
MIN_RUNS = 3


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


def fmt_ratio(r):
    return "—" if r is None else (f"{r:.3f}×" if r < 10 else f"{r:.0f}×")


class Table:
    header = ["id", "figure", "pelnora median", "p95", "baseline median", "ratio", "target", "met?"]

    def __init__(self):
        self.rows = []
        self.targets = []  # (id, value, unit, target, met)
        self.misses = 0

    def add(self, rid, figure, median, p95v, base, ratio=None, digits=1):
        """A row without a target."""
        if ratio is None and isinstance(median, (int, float)) and isinstance(base, (int, float)) and base:
            ratio = median / base
        self.rows.append([rid, figure, fmt(median, digits), fmt(p95v, digits), fmt(base, digits),
                          fmt_ratio(ratio), "—", "—"])

    def target(self, rid, figure, median, p95v, base, value, unit, op, limit, ratio=None, digits=1):
        """A row with a target: value (None when missing) compared by op
        ("<=", ">=" or "=") with limit; unit is that of value and limit ("x"
        for a ratio, "" for a yes/no check)."""
        ops = {"<=": lambda a, b: a <= b, ">=": lambda a, b: a >= b, "=": lambda a, b: a == b,
               "<": lambda a, b: a < b}
        met = value is not None and ops[op](value, limit)
        self.misses += 0 if met else 1
        symbol = {"<=": "≤ ", ">=": "≥ ", "=": "", "<": "< "}[op]
        shown_unit = "×" if unit == "x" else f" {unit}" if unit else ""
        self.rows.append([rid, figure, fmt(median, digits), fmt(p95v, digits), fmt(base, digits),
                          fmt_ratio(ratio), f"{symbol}{fmt_plain(limit)}{shown_unit}", "yes" if met else "NO"])
        tight = unit in ("x", "KB", "")
        self.targets.append((rid, "n/a" if value is None else fmt_plain(value), unit or "-",
                             f"{op}{fmt_plain(limit)}{unit if tight else ' ' + unit}", "yes" if met else "no"))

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

    def write_summary(self, path):
        with open(path, "w", encoding="utf-8") as f:
            for t in self.targets:
                f.write("\t".join(t) + "\n")


def fmt_plain(x):
    """A value or limit as summary.tsv shows it."""
    if isinstance(x, str):
        return x
    if isinstance(x, float) and not x.is_integer():
        return f"{x:.3f}".rstrip("0")
    return str(int(x))


def native_rows(t, results):
    path = os.path.join(results, "native.json")
    try:
        with open(path, encoding="utf-8") as f:
            data = json.load(f)
    except (OSError, ValueError):
        t.add("native", "native: (no results)", None, None, None)
        return
    agg = {}
    for b in data.get("benchmarks", []):
        if b.get("run_type") != "aggregate":
            continue
        ns = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}.get(b.get("time_unit", "ns"), 1)
        agg.setdefault(b["run_name"], {})[b["aggregate_name"]] = b["cpu_time"] * ns
    base = agg.get("BM_Baseline_EmptyCallback", {}).get("median")
    names = [
        ("BM_WinEventProc_IgnoredEvent", "native_ignored_event", "native ns: WinEventProc, event that does not act"),
        ("BM_WinEventProc_CreateWhileStopped", "native_create_stopped", "native ns: WinEventProc, create while stopped"),
        ("BM_IsTargetWindow_FailsStep6", "native_target_fails_step6", "native ns: IsTargetWindow, fails step 6"),
        ("BM_IsTargetWindow_ReachesIdentity", "native_target_identity", "native ns: IsTargetWindow, reaches identity"),
        ("BM_CreateHandler_NewWindow/0", "native_create_new", "native ns: create handler, new window"),
        ("BM_CreateHandler_NewWindow/1", "native_create_new_custom", "native ns: create handler, new window, custom size"),
        ("BM_CreateHandler_ChildOfHandledWindow", "native_create_child", "native ns: create handler, control of a handled window"),
        ("BM_CreateHandler_HiddenWindow", "native_create_hidden", "native ns: create handler, still hidden window"),
    ]
    t.add("native_empty_callback", "native ns: empty callback (the baseline)", base,
          agg.get("BM_Baseline_EmptyCallback", {}).get("p95"), base, digits=2)
    for run, rid, label in names:
        a = agg.get(run, {})
        t.add(rid, label, a.get("median"), a.get("p95"), base, digits=2)
    # Reading the rules: the time per rule of a file of 100,000 against that
    # of a file of 1,000, read in the same run. Linear reading keeps them
    # alike; reading each rule from the first (as before) made it 100x.
    def per_rule_us(run, n):
        v = agg.get(run, {}).get("median")
        return None if v is None else v / n / 1e3
    small = per_rule_us("BM_ReadRules/1000", 1000)
    large = per_rule_us("BM_ReadRules/100000", 100000)
    ratio = large / small if small and large is not None else None
    t.target("native_read_rules", "native µs per rule: reading a rules file of 100,000 rules, vs 1,000",
             large, None, small, ratio, "x", "<=", 3, ratio=ratio, digits=2)


def halves(results, what, kind, i):
    """The key=value outputs of both halves of one program's share of a run
    (one, for results taken before runs had halves)."""
    found = []
    for suffix in ("", "-b"):
        kv = read_kv(os.path.join(results, f"{what}-{kind}-{i}{suffix}.txt"))
        if kv:
            found.append(kv)
    return found


def run_numbers(results, what):
    """The run numbers of a latency or burst series, with their load and
    whether they count."""
    runs = []
    for f in glob.glob(os.path.join(results, f"{what}-*.load")):
        m = re.search(rf"{what}-(\d+)\.load$", f)
        if not m:
            continue
        kv = read_kv(f)
        runs.append((int(m.group(1)), first(kv, "load"), first(kv, "loaded", 1) == 0))
    return sorted(runs)


def median_ratio(pelnora, baseline):
    """The median of the runs' ratios: each ratio is taken side by side in
    one run, so a run slower as a whole moves both of its figures."""
    ratios = [p / b for p, b in zip(pelnora, baseline) if b]
    return statistics.median(ratios) if ratios else None


def run_label(load, counted):
    load_text = "?" if load is None else f"{load:.2f}"
    return f"load {load_text}" + ("" if counted else ", loaded: not counted")


def latency_rows(t, results):
    runs = run_numbers(results, "latency")

    def samples(kind, i):
        return [float(x) for kv in halves(results, "latency", kind, i) for x in kv.get("latency.sample_ms", [])]

    def missed(kind):
        return sum(int(first(read_kv(f), "latency.missed", 0))
                   for f in glob.glob(os.path.join(results, f"latency-{kind}-*.txt")))

    per_run = {"pelnora": [], "ideal": [], "hook": []}
    # pelnora's build doing only the ideal baseline's work, beside it.
    work, work_ratios = [], []
    for i, load, counted in runs:
        s = {k: samples(k, i) for k in per_run}
        med = {k: statistics.median(v) if v else None for k, v in s.items()}
        w = samples("ideal-work", i)
        if counted and w and med["ideal"]:
            work.append(statistics.median(w))
            work_ratios.append(work[-1] / med["ideal"])
        t.add(f"latency_run{i}", f"latency ms, run {i} ({run_label(load, counted)}), vs ideal",
              med["pelnora"], p95(s["pelnora"]) if s["pelnora"] else None, med["ideal"])
        t.add(f"latency_run{i}_hook", f"latency ms, run {i}, vs bare hook (reference)",
              med["pelnora"], None, med["hook"])
        if counted and all(v is not None for v in med.values()):
            for k in per_run:
                per_run[k].append(med[k])
    n = len(per_run["pelnora"])
    t.target("latency_runs", "latency: runs counted (load ≤ 1.0 at start)", n, None, None,
             n, "runs", ">=", MIN_RUNS, digits=0)
    pel = statistics.median(per_run["pelnora"]) if n else None
    ideal = statistics.median(per_run["ideal"]) if n else None
    hook = statistics.median(per_run["hook"]) if n else None
    ratio = median_ratio(per_run["pelnora"], per_run["ideal"])
    t.target("latency_vs_ideal", "latency ms: create to maximized, median of the counted runs; ratio: of the runs' ratios, vs ideal",
             pel, None, ideal, ratio if n >= MIN_RUNS else None, "x", "<=", 1.05, ratio=ratio)
    t.add("latency_vs_ideal_of_medians", "latency: the median run of each program, vs ideal (info)", pel, None, ideal)
    t.add("latency_vs_hook", "latency ms: the same, vs bare hook (reference)", pel, None, hook,
          ratio=median_ratio(per_run["pelnora"], per_run["hook"]))
    if work:
        t.add("latency_ideal_work_vs_ideal",
              "latency ms: pelnora's build with only the ideal baseline's work (no tray icon, no editor, "
              "no qualification beyond the ideal's tests), vs ideal (info)",
              statistics.median(work), None, ideal, ratio=statistics.median(work_ratios))
    m = missed("pelnora")
    t.target("latency_missed", "latency: windows never maximized (all runs)", m, None, missed("ideal"),
             m if runs else None, "windows", "=", 0, digits=0)


def burst_rows(t, results):
    runs = run_numbers(results, "burst")

    per_run = {"pelnora": [], "ideal": [], "hook": []}
    # pelnora's build doing only the ideal baseline's work: its rate and the
    # baselines' in the same runs.
    work = {"work": [], "ideal": [], "hook": []}
    count = once = 0
    for i, load, counted in runs:
        w = [first(r, "burst.windows_per_s") for r in halves(results, "burst", "ideal-work", i)]
        rate = {}
        for k in per_run:
            parts = halves(results, "burst", k, i)
            rates = [first(r, "burst.windows_per_s") for r in parts]
            # Equal halves: all windows over all time is the harmonic mean.
            rate[k] = statistics.harmonic_mean(rates) if rates and None not in rates else None
            if k == "pelnora":
                count += sum(int(first(r, "burst.count", 0)) for r in parts)
                once += sum(int(first(r, "burst.maximized_once", 0)) for r in parts)
        t.add(f"burst_run{i}", f"burst windows/s, run {i} ({run_label(load, counted)}), vs ideal",
              rate["pelnora"], None, rate["ideal"])
        t.add(f"burst_run{i}_hook", f"burst windows/s, run {i}, vs bare hook", rate["pelnora"], None, rate["hook"])
        if counted and all(v is not None for v in rate.values()):
            for k in per_run:
                per_run[k].append(rate[k])
            if w and None not in w:
                work["work"].append(statistics.harmonic_mean(w))
                work["ideal"].append(rate["ideal"])
                work["hook"].append(rate["hook"])
    n = len(per_run["pelnora"])
    t.target("burst_runs", "burst: runs counted (load ≤ 1.0 at start)", n, None, None,
             n, "runs", ">=", MIN_RUNS, digits=0)
    med = {k: statistics.median(v) if v else None for k, v in per_run.items()}
    slowest = min(per_run["pelnora"]) if n else None
    for base, rid, label, limit in (("ideal", "burst_vs_ideal", "vs ideal", 0.95),
                                    ("hook", "burst_vs_hook", "vs bare hook", 1.0)):
        ratio = median_ratio(per_run["pelnora"], per_run[base])
        t.target(rid, f"burst windows/s, median of the counted runs (p95: slowest); ratio: of the runs' ratios, {label}",
                 med["pelnora"], slowest, med[base], ratio if n >= MIN_RUNS else None, "x", ">=", limit,
                 ratio=ratio)
        t.add(f"{rid}_of_medians", f"burst: the median run of each program, {label} (info)", med["pelnora"], None,
              med[base])
    # The ideal baseline has the specified hook range and posted call form
    # and does less than pelnora: whether it keeps up with the bare hook.
    t.add("burst_ideal_vs_hook", "burst windows/s: the ideal baseline, vs bare hook (info)", med["ideal"], None,
          med["hook"], ratio=median_ratio(per_run["ideal"], per_run["hook"]))
    if work["work"]:
        for base in ("ideal", "hook"):
            t.add(f"burst_ideal_work_vs_{base}",
                  f"burst windows/s: pelnora's build with only the ideal baseline's work, vs {base} (info)",
                  statistics.median(work["work"]), None, statistics.median(work[base]),
                  ratio=median_ratio(work["work"], work[base]))
    t.target("burst_once", "burst: windows maximized exactly once (all runs)", once, None, None,
             once if count else None, "windows", "=", count, digits=0)


def footprint_rows(t, results):
    pel = read_kv(os.path.join(results, "footprint-pelnora.txt"))
    plat = read_kv(os.path.join(results, "footprint-tray-platform.txt"))
    tray = read_kv(os.path.join(results, "footprint-tray.txt"))
    bursts = int(first(pel, "footprint.bursts", 0))
    # The comparison after 10 bursts (fewer in a short run).
    at = min(10, bursts) if bursts else 10
    limits = {"working_set_kb": ("working set", "ws", 1.1), "private_kb": ("private bytes", "pb", 1.2)}
    for stage, label, sid in (("start", "after start", "start"), (f"burst{at}", f"after {at} bursts", "bursts")):
        for key, (name, kid, limit) in limits.items():
            p = first(pel, f"footprint.{stage}.{key}")
            b = first(plat, f"footprint.{stage}.{key}")
            ok = p is not None and b is not None and p >= 0 and b > 0
            ratio = p / b if ok else None
            t.target(f"footprint_{kid}_{sid}", f"footprint MB: {name} {label}, vs tray with COM + CC6",
                     p / 1024 if ok else None, None, b / 1024 if ok else None, ratio, "x", "<=", limit,
                     ratio=ratio)
    # pelnora's own build without the editor window: what the editor costs.
    bare = read_kv(os.path.join(results, "footprint-without-editor.txt"))
    for stage, label, sid in (("start", "after start", "start"), (f"burst{at}", f"after {at} bursts", "bursts")):
        for key, (name, kid, _) in limits.items():
            p = first(bare, f"footprint.{stage}.{key}")
            b = first(plat, f"footprint.{stage}.{key}")
            if p is not None and b is not None and p >= 0 and b > 0:
                t.add(f"footprint_{kid}_{sid}_without_editor",
                      f"footprint MB: {name} {label}, build without the editor window (info)",
                      p / 1024, None, b / 1024)
    # The bare tray program, for information: what COM and CC6 cost.
    for key, (name, kid, _) in limits.items():
        p = first(pel, f"footprint.burst{at}.{key}")
        b = first(tray, f"footprint.burst{at}.{key}")
        if p is not None and b is not None and p >= 0 and b > 0:
            t.add(f"footprint_{kid}_vs_bare_tray", f"footprint MB: {name} after {at} bursts, vs bare tray (info)",
                  p / 1024, None, b / 1024)
    # Every burst repeats the same work, so a leak shows as a rise after
    # (nearly) every one; a heap reaching its high-water mark rises a few
    # times and then stays. Burst 1 is compared with the reading after start.
    series = [first(pel, f"footprint.{s}.private_kb") for s in ["start"] + [f"burst{i}" for i in range(1, bursts + 1)]]
    have = bursts > 0 and all(v is not None and v >= 0 for v in series)
    rose = [i for i in range(1, bursts + 1) if have and series[i] > series[i - 1]]
    last = min(10, max(bursts - 1, 0))
    rose_last = [i for i in rose if i > bursts - last]
    t.target("footprint_pb_rises", f"bursts after which private bytes rose (of {bursts}): {', '.join(map(str, rose)) or 'none'}",
             len(rose), None, None, len(rose) if have else None, "bursts", "<=", 3, digits=0)
    t.target("footprint_pb_rises_last", f"of them among the last {last}", len(rose_last), None, None,
             len(rose_last) if have else None, "bursts", "=", 0, digits=0)
    if have:
        t.add("footprint_pb_growth", f"growth bursts 1→{bursts}: KB private bytes",
              series[-1] - series[1], None, None, digits=0)
    for key, name in (("handles", "handles"), ("windows", "windows")):
        g = first(pel, f"footprint.growth.{key}")
        f1 = first(pel, f"footprint.burst1.{key}")
        if f1 is not None and f1 < 0:
            t.add(f"footprint_{key}_growth", f"growth bursts 1→{bursts}: {name}", "n/a (Wine)", None, None)
            continue
        t.target(f"footprint_{key}_growth", f"growth bursts 1→{bursts}: {name}", g, None,
                 first(plat, f"footprint.growth.{key}"), g, name, "<=", 0, digits=0)
    alive = first(pel, "footprint.alive")
    t.target("footprint_alive", "footprint: pelnora alive after the bursts", "yes" if alive == 1 else "NO",
             None, None, "yes" if alive == 1 else "no", "", "=", "yes")


def size_rows(t, results):
    sizes = read_kv(os.path.join(results, "sizes.txt"))
    p, b = first(sizes, "pelnora_bytes"), first(sizes, "tray_bytes")
    kb = p / 1024 if p else None
    t.target("exe_size", "executable KB (Release: static, stripped)", kb, None, b / 1024 if b else None,
             round(kb) if kb else None, "KB", "<=", 900, digits=0)


def always_rows(t, results):
    kv = read_kv(os.path.join(results, "always-pelnora.txt"))
    on, idle = first(kv, "always.on_cpu_ms"), first(kv, "always.idle_cpu_ms")
    secs = int(first(kv, "always.seconds", 0))
    # An idle stretch can cost next to nothing; the ratio is then taken against 1 ms.
    ratio = on / max(idle, 1.0) if on is not None and idle is not None else None
    t.target("always_cpu", f"always mode: CPU ms over {secs} s, vs the same stretch idle", on, None, idle,
             ratio, "x", "<=", 1.3, ratio=ratio)
    # pelnora's own build whose tick stops after the switches: what the
    # tick's tests and move cost.
    bare = read_kv(os.path.join(results, "always-without-tick-work.txt"))
    b_on, b_idle = first(bare, "always.on_cpu_ms"), first(bare, "always.idle_cpu_ms")
    if b_on is not None and b_idle is not None:
        t.add("always_cpu_without_tick_work",
              f"always mode: the same, build whose tick stops after the switches (info)", b_on, None, b_idle,
              ratio=b_on / max(b_idle, 1.0))
    enforced = first(kv, "always.moved_to_slot") == 1 and first(kv, "always.zoomed") == 1
    t.target("always_at_slot", "always mode: window kept at its slot, still maximized",
             "yes" if enforced else "NO", None, None, "yes" if enforced else "no", "", "=", "yes")


def flood_rows(t, results):
    kv = read_kv(os.path.join(results, "flood-pelnora.txt"))
    waiting = int(first(kv, "flood.waiting", 0))
    tick, idle = first(kv, "flood.waiting_cpu_per_tick_ms"), first(kv, "flood.idle_cpu_per_tick_ms")
    t.target("flood_tick_cpu", f"late windows: CPU ms per tick with {waiting} waiting, vs none waiting",
             tick, None, idle, tick, "ms", "<", 5, digits=2)
    during, without = first(kv, "flood.latency_during_ms"), first(kv, "flood.latency_without_ms")
    ratio = during / without if during and without and during > 0 and without > 0 else None
    t.target("flood_latency", f"late windows: a new window's ms to maximized with {waiting} waiting, vs none",
             during, None, without, ratio, "x", "<=", 1.5, ratio=ratio)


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
    args = sys.argv[1:]
    if not args or args[0].startswith("-"):
        print(__doc__, file=sys.stderr)
        return 2
    results = args[0]
    markdown = "--markdown" in args
    summary = args[args.index("--summary") + 1] if "--summary" in args[:-1] else None
    t = Table()
    native_rows(t, results)
    latency_rows(t, results)
    burst_rows(t, results)
    footprint_rows(t, results)
    size_rows(t, results)
    always_rows(t, results)
    flood_rows(t, results)
    t.print(markdown)
    sys.stdout.flush()
    if summary:
        t.write_summary(summary)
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
