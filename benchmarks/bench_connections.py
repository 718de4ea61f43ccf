#!/usr/bin/python3
"""Karvo's connections page against a busy core: memory, CPU and pace, measured from outside.

Usage (builds what it needs with the target of the same name):
    cmake --build --preset ci --target karvo_bench_connections && build/ci/bin/karvo_bench_connections

For each load (10,000 connections with 2,000 replaced a second, then 2,000 with 400 replaced a
second; 1,000 log lines a second in both) it starts, as karvo_bench_footprint does, a private X
server, the demo service and Karvo in a fresh home, with the stand-in core in its churn mode, and
signs in. Then it reads /proc:
  - the dashboard: RSS and CPU over --window seconds, a minute at most (a long run is for the page);
  - the connections page (opened from the tools, as a user does): after --warmup seconds, RSS
    every 5 s and CPU over --window seconds, and how many polls the core answered a second;
  - RSS a minute after leaving the page for the dashboard.
Prints a table and exits with 1 when a budget is missed. Report the machine's load (uptime)
beside the figures: the CPU figures are shares of one core on a shared machine.
"""

import argparse
import json
import os
import statistics
import sys
import time

from bench_shared import load_footprint

HERE = os.path.dirname(os.path.abspath(__file__))


# Connections held, replaced a second; budgets: RSS on the page (MB), CPU on the page (% of a
# core), polls answered a second.
LOADS = [
    {"name": "10,000", "connections": 10000, "replaced": 2000, "rss": 150, "cpu": 15.0, "polls": 0.95},
    {"name": "2,000", "connections": 2000, "replaced": 400, "rss": 100, "cpu": 5.0, "polls": 0.95},
]
LOG_LINES = 1000
AFTER_LEAVING_MB = 10  # RSS a minute after leaving, above the dashboard's


def cpu_percent(fp, pid, seconds):
    before = fp.thread_cpu_ns(pid)
    time.sleep(seconds)
    after = fp.thread_cpu_ns(pid)
    return sum(ns - before.get(task, 0) for task, ns in after.items()) / 1e9 / seconds * 100


def reports(status):
    try:
        with open(status) as f:
            return json.load(f)["connectionReports"]
    except (OSError, ValueError, KeyError):
        return None


def measure(fp, args, load):
    run = fp.Run(args.bin)
    status = os.path.join(run.root, "core-status.json")
    with open(run.env["KARVO_CORE_FAULTS"], "w") as f:
        json.dump({"churn": {"connections": load["connections"], "replacedPerSecond": load["replaced"],
                             "logLinesPerSecond": LOG_LINES, "statusFile": status}}, f)
    out = {}
    try:
        run.start_display()
        run.start_service()
        karvo = run.spawn([os.path.join(run.bin, "Karvo")], "karvo.log")
        window = run.window("Karvo")
        time.sleep(fp.SETTLE)
        run.xdotool("windowfocus", "--sync", window)
        run.sign_in(window)
        fp.wait_until(lambda: reports(status) is not None, "the stand-in core's status", 30)
        time.sleep(fp.SETTLE)
        out["dashboard cpu"] = cpu_percent(fp, karvo.pid, min(args.window, 60))
        out["dashboard rss"] = fp.rss_mb(karvo.pid)
        fp.log(f"{load['name']}: dashboard {out['dashboard rss']:.1f} MB, {out['dashboard cpu']:.2f} % CPU")

        # The tools, behind the button at the foot of the sidebar, and from them the connections.
        run.xdotool("mousemove", "44", str(fp.HEIGHT - 36), "click", "1")
        time.sleep(2)
        run.xdotool("mousemove", "1100", "208", "click", "1")
        first = reports(status)
        fp.wait_until(lambda: (reports(status) or 0) > first + 2, "the connections page's polls", 60)
        time.sleep(args.warmup)
        samples = []
        polls_before, t0 = reports(status), time.monotonic()
        cpu_before = fp.thread_cpu_ns(karvo.pid)
        while time.monotonic() - t0 < args.window:
            samples.append(fp.rss_mb(karvo.pid))
            time.sleep(5)
        cpu_after = fp.thread_cpu_ns(karvo.pid)
        elapsed = time.monotonic() - t0
        polls_after = reports(status)
        out["page cpu"] = sum(ns - cpu_before.get(t, 0) for t, ns in cpu_after.items()) / 1e9 / elapsed * 100
        out["page rss"] = statistics.median(samples)
        out["page rss max"] = max(samples)
        half = len(samples) // 2
        out["page rss drift"] = statistics.median(samples[half:]) - statistics.median(samples[:half]) if half else 0.0
        out["polls"] = (polls_after - polls_before) / elapsed
        fp.log(f"{load['name']}: page {out['page rss']:.1f} MB (max {out['page rss max']:.1f}), "
               f"{out['page cpu']:.2f} % CPU, {out['polls']:.2f} polls/s")

        # Back out of the page, to the dashboard.
        run.xdotool("key", "Escape")
        time.sleep(1)
        run.xdotool("key", "ctrl+1")
        left = reports(status)
        time.sleep(60)
        out["after leaving"] = fp.rss_mb(karvo.pid)
        out["polls after leaving"] = (reports(status) or 0) - (left or 0)
        fp.log(f"{load['name']}: a minute after leaving {out['after leaving']:.1f} MB")
    except BaseException:
        fp.log("failed; logs and a picture of the screen kept in " + run.keep_evidence())
        raise
    finally:
        run.close()
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bin", default=HERE)
    parser.add_argument("--warmup", type=float, default=60, help="seconds on the page before measuring")
    parser.add_argument("--window", type=float, default=120, help="seconds measured on the page")
    parser.add_argument("--only", choices=[load["name"] for load in LOADS], help="one load only")
    args = parser.parse_args()
    fp = load_footprint(args.bin)
    with open("/proc/loadavg") as f:
        load_before = f.read().split()[:3]

    results = [(load, measure(fp, args, load)) for load in LOADS if not args.only or load["name"] == args.only]

    with open("/proc/loadavg") as f:
        load_after = f.read().split()[:3]
    missed = False
    print(f"load average before {' '.join(load_before)}, after {' '.join(load_after)}; "
          f"{args.warmup:.0f} s warm-up, {args.window:.0f} s measured")
    for load, out in results:
        checks = [
            (f"RSS on the page (median, max {out['page rss max']:.1f}, drift {out['page rss drift']:+.1f})",
             out["page rss"], "MB", "<", load["rss"]),
            ("CPU on the page", out["page cpu"], "%", "<", load["cpu"]),
            ("polls answered a second", out["polls"], "/s", ">=", load["polls"]),
            ("RSS a minute after leaving", out["after leaving"], "MB", "<", out["dashboard rss"] + AFTER_LEAVING_MB),
        ]
        print(f"{load['name']} connections, {load['replaced']:,} replaced a second, {LOG_LINES:,} log lines a second")
        print(f"  {'dashboard (before the page)':58}{out['dashboard rss']:8.1f} MB, {out['dashboard cpu']:.2f} % CPU")
        for name, value, unit, op, target in checks:
            ok = value < target if op == "<" else value >= target
            missed |= not ok
            print(f"  {name:58}{value:8.2f} {unit:3}{op:>3} {target:7.2f}  {'met' if ok else 'MISSED'}")
        if out["polls after leaving"] > 1:
            missed = True
            print(f"  polls after leaving: {out['polls after leaving']}  MISSED (none expected)")
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
