#!/usr/bin/python3
"""Karvo signed in while the service's newest notice is hostile: whether the window answers and
how much memory Karvo takes, measured from outside.

Usage (builds what it needs with the target of the same name):
    cmake --build --preset ci --target karvo_bench_hostile_notice && build/ci/bin/karvo_bench_hostile_notice

Starts a private X server, the demo service and Karvo as karvo_bench_footprint does (and with its
script), and has the demo service answer the notices with one dashboard notice whose body is 4 KB
of table cells that each span 65,535 columns. Signs in by keyboard; the dashboard shows the newest
notice in its window at once. For 20 s from the sign-in it reads every 20 ms how long the
interface thread has run (the scheduler's exact count) and Karvo's memory: the longest stretch in
which the interface thread ran without a pause is the longest the window could not answer.
Prints it and the largest memory, and exits with 1 when the stretch reached 100 ms, or Karvo
passed 200 MB.
"""

import argparse
import json
import os
import sys
import time
import urllib.request

from bench_shared import load_footprint

TARGET_MS = 100.0
TARGET_MB = 200.0
WATCH = 20.0


def hostile_notices():
    body = "<table>" + "<td colspan=65535>x</td>" * 170 + "</table>"
    notice = {"id": 1, "title": "Hostile", "content": body, "show": 1, "tags": ["RozeVidad"],
              "created_at": int(time.time()), "img_url": ""}
    return json.dumps({"data": [notice]})


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bin", default=os.path.dirname(os.path.abspath(__file__)))
    args = parser.parse_args()
    footprint = load_footprint(args.bin)
    run = footprint.Run(args.bin)
    try:
        run.start_display()
        run.start_service()
        body = hostile_notices()
        footprint.log(f"notice body: {len(json.loads(body)['data'][0]['content'])} bytes")
        rule = {"method": "GET", "path": "/api/v1/user/notice/fetch", "status": 200, "body": body,
                "contentType": "application/json"}
        request = urllib.request.Request(run.env["KARVO_SERVICE_URL"] + "/__admin/rules",
                                         data=json.dumps(rule).encode(), method="POST",
                                         headers={"Content-Type": "application/json"})
        urllib.request.urlopen(request, timeout=10).read()

        karvo = run.spawn([os.path.join(run.bin, "Karvo")], "karvo.log")
        window = run.window("Karvo")
        time.sleep(footprint.SETTLE)
        run.xdotool("windowfocus", "--sync", window)
        run.enter_credentials(window)
        largest = 0.0
        longest_ms = 0.0
        stretch_ms = 0.0
        main = str(karvo.pid)
        last_ran = footprint.thread_cpu_ns(karvo.pid).get(main, 0)
        last = time.monotonic()
        deadline = last + WATCH
        while time.monotonic() < deadline and karvo.poll() is None:
            time.sleep(0.02)
            now = time.monotonic()
            ran = footprint.thread_cpu_ns(karvo.pid).get(main, last_ran)
            # Ran for at least 90 % of the interval: no pause in which to answer.
            if ran - last_ran >= 0.9 * (now - last) * 1e9:
                stretch_ms += (now - last) * 1000
                longest_ms = max(longest_ms, stretch_ms)
            else:
                stretch_ms = 0.0
            last, last_ran = now, ran
            largest = max(largest, footprint.rss_mb(karvo.pid))
        shown = run.log_has("节点延迟测试完成")
        kept = run.keep_evidence()
    except BaseException:
        footprint.log("failed; logs and a picture of the screen kept in " + run.keep_evidence())
        raise
    finally:
        run.close()

    ok_ms = longest_ms < TARGET_MS
    ok_mb = largest < TARGET_MB
    print(f"longest the interface thread ran without a pause, 20 s from sign-in: {longest_ms:.0f} ms "
          f"(< {TARGET_MS:.0f} ms) {'met' if ok_ms else 'MISSED'}")
    print(f"Karvo's largest memory: {largest:.1f} MB (< {TARGET_MB:.0f} MB) {'met' if ok_mb else 'MISSED'}")
    print(f"signed in to the end of the subscription check: {'yes' if shown else 'no'}; screen kept in {kept}")
    return 0 if ok_ms and ok_mb else 1


if __name__ == "__main__":
    sys.exit(main())
