#!/usr/bin/python3
"""Takes the callgrind dumps that order_from_callgrind.py reads, without a hand on the keyboard.

Usage: take_dumps.py BIN_DIR OUT_DIR
then:  order_from_callgrind.py BIN_DIR/../lib/libApp.so OUT_DIR/karvo.cg.1 OUT_DIR/first.cg.1 \
           OUT_DIR/karvo.cg.2 OUT_DIR/karvo.cg.3 --then app/startup_order.txt > /tmp/order.txt

Runs Karvo under callgrind as the footprint benchmark runs it (private X server, demo service,
demo settings, 1280x800) and dumps at the sign-in page, on the still dashboard after signing in
and after every main page was visited; then a first start with the built-in settings, dumped
once its service check has failed (the failure and the retry countdown). Everything runs some
fifty times slower under valgrind: the waits are long, about ten minutes in all.
"""

import os
import subprocess
import sys
import time
from importlib.machinery import SourceFileLoader


def main():
    bin_dir, out = (os.path.abspath(p) for p in sys.argv[1:3])
    footprint = SourceFileLoader("footprint", os.path.join(bin_dir, "karvo_bench_footprint")).load_module()
    run = footprint.Run(bin_dir)

    def under_callgrind(name, log_name, env=None):
        argv = ["valgrind", "--tool=callgrind", "--dump-instr=no", f"--callgrind-out-file={out}/{name}.cg",
                os.path.join(bin_dir, "Karvo")]
        process = run.spawn(argv, log_name, env=env)
        window = footprint.wait_until(lambda: run.xdotool("search", "--onlyvisible", "--name", "^Karvo$").split(),
                                      "the window", 600)[0]
        time.sleep(10)
        run.xdotool("windowmove", "--sync", window, "0", "0", "windowsize", "--sync", window,
                    str(footprint.WIDTH), str(footprint.HEIGHT))
        return process, window

    def dump(process, settle=60):
        time.sleep(settle)
        subprocess.run(["callgrind_control", "-d", str(process.pid)], check=True, stdout=subprocess.DEVNULL)

    try:
        run.start_display()
        run.start_service()
        karvo, window = under_callgrind("karvo", "karvo.log")
        footprint.wait_until(lambda: run.log_has("setup ===>"), "the sign-in page's service check", 600)
        dump(karvo)
        run.xdotool("windowfocus", "--sync", window)
        run.xdotool("mousemove", "--window", window, "896", "346", "click", "1")
        time.sleep(5)
        run.xdotool("type", "--delay", "150", run.email)
        run.xdotool("key", "Return")
        time.sleep(3)
        run.xdotool("type", "--delay", "150", run.password)
        run.xdotool("key", "Return")
        footprint.wait_until(lambda: run.log_has("节点延迟测试完成"), "the subscription check", 900)
        time.sleep(30)
        run.xdotool("key", "Escape")
        dump(karvo)
        for number in range(2, 10):
            run.xdotool("key", f"ctrl+{number}")
            time.sleep(40)
        run.xdotool("key", "ctrl+1")
        dump(karvo, 40)
        karvo.terminate()
        karvo.wait(120)

        first_log = os.path.join(run.root, "first-start.log")
        first, _ = under_callgrind("first", "first-start.log", run.first_start_env())
        footprint.wait_until(lambda: run.log_has("remote configuration unavailable", first_log),
                             "the first start's service check", 900)
        dump(first)
    finally:
        run.close()


if __name__ == "__main__":
    main()
