#!/usr/bin/python3
"""Karvo's footprint at rest: memory and idle CPU as a user leaves it, measured from outside.

Usage (builds what it needs with the target of the same name):
    cmake --build --preset ci --target karvo_bench_footprint && build/ci/bin/karvo_bench_footprint

Starts a private X server (Xvfb, 1280x800), the demo service on loopback and Karvo in a fresh
private home with the demo settings (scripts/demo-home: auto-run on, so the dashboard shows a
connection with its running timer), without a session bus, as scripts/demo does. Signs in
through the sign-in page by keyboard, as scripts/demo-driver does, then reads /proc:
  - VmRSS at the sign-in page, signed in on the still dashboard, and after every navigation
    destination has been visited (back on the dashboard);
  - CPU used over 10 s with no input on the still dashboard, on the still account page and with
    the window hidden in the tray;
and the same memory for a minimal Qt Widgets window in the same X server, as the floor.
Prints a table and exits with 1 when a target is missed.
"""

import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SOURCE = "@KARVO_SOURCE_DIR@"
WIDTH, HEIGHT = 1280, 800
SETTLE = 5.0  # seconds a page is left alone before it is measured
IDLE = 10.0  # seconds of CPU sampling

TARGETS_MB = {"sign-in page, built-in settings": 50, "sign-in page": 50, "dashboard, signed in": 75, "every main page visited": 90}
TARGET_CPU = {"still dashboard": 1.0, "still account page": 1.0, "window hidden": 0.1}


def log(text):
    print(f"[footprint {time.strftime('%H:%M:%S')}] {text}", file=sys.stderr, flush=True)


def wait_until(predicate, what, timeout=60.0):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise SystemExit(f"karvo_bench_footprint: timed out waiting for {what}")
        time.sleep(0.1)


def rss_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        kb = int(re.search(r"^VmRSS:\s+(\d+)", f.read(), re.M).group(1))
    return kb / 1024


def thread_cpu_ns(pid):
    """Time each live thread has run, in nanoseconds, as the scheduler counts it (exact; the
    clock-tick counts of /proc/PID/stat charge whole ticks and overstate a process that wakes
    briefly on a busy machine)."""
    times = {}
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                times[task] = int(f.read().split()[0])
        except OSError:
            pass  # the thread ended
    return times


PROBE = None  # a command run beside each CPU sample (--probe)


def idle_cpu_percent(pid, state="floor"):
    probe = None
    if PROBE:
        command = PROBE.replace("{pid}", str(pid)).replace("{state}", state.replace(" ", "-"))
        probe = subprocess.Popen(command, shell=True)
    before = thread_cpu_ns(pid)
    time.sleep(IDLE)
    after = thread_cpu_ns(pid)
    if probe:
        probe.wait()
    used = sum(ns - before.get(task, 0) for task, ns in after.items())
    return used / 1e9 / IDLE * 100


ENGINE_NAMES = ("libQt6WebEngine", "libLLVM", "_dri.so", "libgallium", "libGLX_mesa", "libEGL_mesa", "KarvoChat")
# The override scripts' JavaScript engine: loaded by the first script, never at the sign-in page.
SCRIPT_NAMES = ("libQt6Qml", "KarvoScript")
# The TLS backend: needed only once an https host has been found.
TLS_NAMES = ("libssl", "libcrypto", "libqopensslbackend")


def engine_libraries(pid, names=ENGINE_NAMES):
    """What of the given libraries is mapped: by default the web engine and OpenGL drivers,
    which none should be without a chat."""
    with open(f"/proc/{pid}/maps") as f:
        paths = {line.split()[-1] for line in f if "/" in line}
    return sorted(os.path.basename(p) for p in paths if any(n in os.path.basename(p) for n in names))


class Run:
    def __init__(self, bin_dir):
        self.bin = os.path.abspath(bin_dir)
        self.root = tempfile.mkdtemp(prefix="karvo-footprint-")
        self.processes = []
        home = os.path.join(self.root, "home")
        runtime = os.path.join(self.root, "runtime")
        os.makedirs(runtime, mode=0o700)
        data = os.path.join(home, ".local/share/Karvo/Karvo")
        shutil.copytree(os.path.join(SOURCE, "scripts/demo-home"), data)
        self.env = dict(os.environ)
        for name in ("DBUS_SESSION_BUS_ADDRESS", "KARVO_QUIT_AFTER_MS", "WAYLAND_DISPLAY", "QT_SCALE_FACTOR",
                     "QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "QT_ACCESSIBILITY"):
            self.env.pop(name, None)
        self.env.update({
            "HOME": home, "XDG_DATA_HOME": os.path.join(home, ".local/share"),
            "XDG_CONFIG_HOME": os.path.join(home, ".config"), "XDG_CACHE_HOME": os.path.join(home, ".cache"),
            "XDG_RUNTIME_DIR": runtime, "GSETTINGS_BACKEND": "keyfile", "QT_QPA_PLATFORM": "xcb",
            "TZ": "UTC", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8",
        })
        now = time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime())
        faults = os.path.join(self.root, "demo-core.json")
        with open(os.path.join(SOURCE, "scripts/demo-core.json")) as src, open(faults, "w") as dst:
            dst.write(src.read().replace("{{now}}", now))
        self.env["KARVO_CORE_FAULTS"] = faults
        self.karvo_log = os.path.join(self.root, "karvo.log")

    def first_start_env(self):
        """The environment of a first start with the built-in settings: a fresh home and runtime
        folder of its own, no demo service, the shipped https service hosts."""
        home = os.path.join(self.root, "first-home")
        runtime = os.path.join(self.root, "first-runtime")
        os.makedirs(home)
        os.makedirs(runtime, mode=0o700)
        env = dict(self.env)
        for name in ("KARVO_SERVICE_URL", "KARVO_CORE_FAULTS"):
            env.pop(name, None)
        env.update({
            "HOME": home, "XDG_DATA_HOME": os.path.join(home, ".local/share"),
            "XDG_CONFIG_HOME": os.path.join(home, ".config"), "XDG_CACHE_HOME": os.path.join(home, ".cache"),
            "XDG_RUNTIME_DIR": runtime,
        })
        return env

    def spawn(self, argv, log_name=None, env=None, **kwargs):
        out = open(os.path.join(self.root, log_name), "ab") if log_name else subprocess.DEVNULL
        process = subprocess.Popen(argv, env=env or self.env, stdout=out, stderr=subprocess.STDOUT,
                                   stdin=subprocess.DEVNULL, **kwargs)
        self.processes.append(process)
        return process

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True).stdout.strip()

    def start_display(self):
        read_end, write_end = os.pipe()
        self.spawn(["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{WIDTH}x{HEIGHT}x24", "-nolisten", "tcp"],
                   pass_fds=(write_end,))
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            self.env["DISPLAY"] = ":" + pipe.readline().strip()

    def start_service(self):
        self.spawn([os.path.join(self.bin, "karvo-demo-service")], "demo-service.log")
        path = os.path.join(self.root, "demo-service.log")

        def account():
            with open(path, errors="replace") as f:
                text = f.read()
            url = re.search(r"listening on (\S+)", text)
            user = re.search(r"demo account:\s+(\S+) / (\S+)", text)
            return url and user and (url.group(1), user.group(1), user.group(2))

        url, self.email, self.password = wait_until(account, "the demo service")
        self.env["KARVO_SERVICE_URL"] = url

    def window(self, name):
        """The shown top-level window of that title, placed to fill the screen (no window manager)."""
        window = wait_until(lambda: self.xdotool("search", "--onlyvisible", "--name", f"^{name}$").split(),
                            f"the {name} window")[0]
        time.sleep(1)
        self.xdotool("windowmove", "--sync", window, "0", "0", "windowsize", "--sync", window, str(WIDTH), str(HEIGHT))
        return window

    def enter_credentials(self, window):
        """The demo account typed into the sign-in page and sent, as scripts/demo-driver does."""
        # The e-mail field (where scripts/demo-driver clicks it), Enter to the password, Enter.
        self.xdotool("mousemove", "--window", window, "896", "346", "click", "1")
        time.sleep(0.5)
        self.xdotool("type", "--delay", "15", self.email)
        self.xdotool("key", "Return")
        self.xdotool("type", "--delay", "15", self.password)
        self.xdotool("key", "Return")

    def sign_in(self, window):
        """Through the sign-in page by keyboard, as scripts/demo-driver does, to the dashboard."""
        self.enter_credentials(window)
        # Signed in: the subscription check ends with a latency test of the nodes.
        wait_until(lambda: self.log_has("节点延迟测试完成"), "the subscription check after signing in", 90)
        time.sleep(2)
        # Today's notice, when the service has one, opens over the dashboard: closed as a user would.
        self.xdotool("key", "Escape")

    def log_has(self, text, path=None):
        with open(path or self.karvo_log, errors="replace") as f:
            return text in f.read()

    def keep_evidence(self):
        """After a failure: the logs and a picture of the screen, kept for a look."""
        kept = tempfile.mkdtemp(prefix="karvo-footprint-failed-")
        if "DISPLAY" in self.env:
            subprocess.run(["import", "-window", "root", os.path.join(kept, "screen.png")], env=self.env,
                           capture_output=True)
        for name in os.listdir(self.root):
            if name.endswith(".log"):
                shutil.copy(os.path.join(self.root, name), kept)
        return kept

    def close(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(30)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        shutil.rmtree(self.root, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bin", default=os.path.dirname(os.path.abspath(__file__)))
    parser.add_argument("--probe", metavar="COMMAND",
                        help="run beside each 10 s CPU sample, {pid} and {state} replaced (a profiler, say: "
                             "'perf record -g -p {pid} -o /tmp/{state}.data -- sleep 10'); it adds its own cost")
    args = parser.parse_args()
    global PROBE
    PROBE = args.probe
    memory, cpu = {}, {}
    run = Run(args.bin)
    try:
        run.start_display()
        run.start_service()

        floor = run.spawn([os.path.join(run.bin, "karvo_bench_footprint_floor")])
        run.window("karvo-floor")
        time.sleep(SETTLE)
        floor_mb = rss_mb(floor.pid)
        floor_cpu = idle_cpu_percent(floor.pid)
        floor.send_signal(signal.SIGTERM)
        floor.wait(30)

        # A stand-in system tray, so that closing the window hides it as on a desktop; Karvo
        # looks for a tray once, at start.
        tray = run.spawn([os.path.join(run.bin, "karvo_bench_footprint_floor"), "--tray"], "tray.log")
        wait_until(lambda: tray.poll() is None and "tray ready" in open(os.path.join(run.root, "tray.log")).read(),
                   "the stand-in tray")
        # A first start with the built-in settings: the sign-in page looks for the service's hosts
        # over https (none can be found here) and shows its retry countdown.
        first_log = os.path.join(run.root, "first-start.log")
        first = run.spawn([os.path.join(run.bin, "Karvo")], "first-start.log", env=run.first_start_env())
        run.window("Karvo")
        wait_until(lambda: run.log_has("remote configuration unavailable", first_log),
                   "the first start's service check", 90)
        time.sleep(SETTLE)
        memory["sign-in page, built-in settings"] = rss_mb(first.pid)
        first_tls = engine_libraries(first.pid, TLS_NAMES)
        log(f"sign-in page, built-in settings: {memory['sign-in page, built-in settings']:.1f} MB")
        first.send_signal(signal.SIGTERM)
        first.wait(30)

        karvo = run.spawn([os.path.join(run.bin, "Karvo")], "karvo.log")
        window = run.window("Karvo")
        time.sleep(SETTLE)
        run.xdotool("windowfocus", "--sync", window)
        memory["sign-in page"] = rss_mb(karvo.pid)
        early = engine_libraries(karvo.pid, ENGINE_NAMES + SCRIPT_NAMES)
        log(f"sign-in page: {memory['sign-in page']:.1f} MB")

        run.sign_in(window)
        time.sleep(SETTLE)
        memory["dashboard, signed in"] = rss_mb(karvo.pid)
        cpu["still dashboard"] = idle_cpu_percent(karvo.pid, "dashboard")
        log(f"dashboard: {memory['dashboard, signed in']:.1f} MB, {cpu['still dashboard']:.2f} % CPU")

        # Every destination by its shortcut; the account page is the last one.
        destinations = 0
        for number in range(2, 10):
            run.xdotool("key", f"ctrl+{number}")
            time.sleep(2)
            destinations = number
        time.sleep(SETTLE)
        cpu["still account page"] = idle_cpu_percent(karvo.pid, "account")
        log(f"last destination (account): {cpu['still account page']:.2f} % CPU")
        run.xdotool("key", "ctrl+1")
        time.sleep(SETTLE)
        memory["every main page visited"] = rss_mb(karvo.pid)
        log(f"after {destinations} shortcuts: {memory['every main page visited']:.1f} MB")

        # Closing the window hides it in the tray (the default setting). Asked of the window shown
        # now: Qt makes a new native window when a top-level's flags change, and a close sent to
        # the first one's id would go nowhere.
        shown = run.xdotool("search", "--onlyvisible", "--name", "^Karvo$").split()
        if shown and shown[0] != window:
            log(f"the window's id changed from {window} to {shown[0]}")
            window = shown[0]
        subprocess.run([os.path.join(run.bin, "karvo_bench_footprint_floor"), "--close", window], env=run.env,
                       check=True)
        wait_until(lambda: not run.xdotool("search", "--onlyvisible", "--name", "^Karvo$"), "the window to hide", 20)
        time.sleep(SETTLE)
        cpu["window hidden"] = idle_cpu_percent(karvo.pid, "hidden")
        engine = engine_libraries(karvo.pid)
    except BaseException:
        log("failed; logs and a picture of the screen kept in " + run.keep_evidence())
        raise
    finally:
        run.close()

    missed = False
    print(f"{'':28}{'Karvo':>10}{'target':>10}")
    for name, value in memory.items():
        ok = value < TARGETS_MB[name]
        missed |= not ok
        print(f"{'RSS ' + name:28}{value:8.1f} MB{'< ' + str(TARGETS_MB[name]):>8} MB  {'met' if ok else 'MISSED'}")
    for name, value in cpu.items():
        ok = value < TARGET_CPU[name]
        missed |= not ok
        print(f"{'CPU ' + name:28}{value:8.2f} % {'< ' + str(TARGET_CPU[name]):>8} %   {'met' if ok else 'MISSED'}")
    print(f"{'floor: minimal Qt window':28}{floor_mb:8.1f} MB, {floor_cpu:.2f} % CPU")
    print("web engine or OpenGL driver loaded without a chat: " + (", ".join(engine) if engine else "none"))
    print("web engine, OpenGL or script engine loaded at the sign-in page: " + (", ".join(early) if early else "none"))
    print("TLS library loaded at the sign-in page with the built-in settings (no host found): "
          + (", ".join(first_tls) if first_tls else "none"))
    missed |= bool(engine) or bool(early)
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
