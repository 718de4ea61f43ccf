"""Runs the real Karvo as a user meets it and drives it from outside.

A private X server, the session bus the caller runs us on (dbus-run-session), an unlocked
keyring on that bus, the demo service on loopback and Karvo in a private home. Karvo is driven
through its accessibility tree (AT-SPI): widgets are found by role and accessible name, buttons
are pressed through their actions, text is typed into the focused field. Every wait polls an
observable effect with a deadline; nothing sleeps for a fixed time to let the application catch up.
"""

import collections
import concurrent.futures
import contextlib
import glob
import html
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import urllib.request

# Generous: CI builds and tests run beside us on the same cores.
DEFAULT_TIMEOUT = 30.0

KEYRING_PASSWORD = b"karvo-e2e"


class StepFailed(Exception):
    pass


def log(text):
    print(f"[e2e {time.strftime('%H:%M:%S')}] {text}", flush=True)


# The X server of this run once it is up: nothing can appear on a display that went away, so a
# wait fails at once, with the reason, when it ends.
_display_server = None


def wait_until(predicate, what, timeout=DEFAULT_TIMEOUT, interval=0.2):
    """Polls `predicate` until it returns something true, and returns that; fails with `what`."""
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        if _display_server is not None and _display_server.poll() is not None:
            raise StepFailed(f"the X server ended (code {_display_server.returncode}) while waiting for {what}")
        try:
            value = predicate()
            if value:
                return value
        except StepFailed:
            raise
        except Exception as error:  # the tree changes under us while we read it
            last_error = error
        if time.monotonic() > deadline:
            detail = f" (last error: {last_error!r})" if last_error else ""
            raise StepFailed(f"timed out waiting for {what}{detail}")
        time.sleep(interval)


def read_text(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()
    except OSError:
        return ""


def read_json(path):
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError):
        return None


def process_state(pid):
    """The process state letter from /proc, or None when it is gone."""
    try:
        with open(f"/proc/{pid}/stat", encoding="utf-8", errors="replace") as f:
            text = f.read()
    except OSError:
        return None
    fields = text[text.rfind(")") + 2:].split()
    return fields[0] if fields else None


def children_named(parent_pid, name):
    """The live processes that `parent_pid` started whose program is `name`."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", encoding="utf-8", errors="replace") as f:
                text = f.read()
            with open(f"/proc/{entry}/cmdline", "rb") as f:
                command = f.read().split(b"\0")[0].decode(errors="replace")
        except OSError:
            continue
        fields = text[text.rfind(")") + 2:].split()
        if len(fields) > 1 and int(fields[1]) == parent_pid and fields[0] != "Z" and command.endswith("/" + name):
            found.append(int(entry))
    return found


def listening_socket_inodes(name):
    """The inodes of the listening Unix sockets bound to `name` ("@..." for an abstract name)."""
    inodes = set()
    try:
        with open("/proc/net/unix", encoding="utf-8", errors="replace") as f:
            lines = f.read().splitlines()[1:]
    except OSError:
        return inodes
    for line in lines:
        # Num RefCount Protocol Flags Type St Inode Path; flag 0x10000 marks a listening socket.
        fields = line.split()
        if len(fields) >= 8 and fields[7] == name and int(fields[3], 16) & 0x10000:
            inodes.add(fields[6])
    return inodes


def socket_inodes_of(pid):
    inodes = set()
    with contextlib.suppress(OSError):
        for fd in os.listdir(f"/proc/{pid}/fd"):
            with contextlib.suppress(OSError):
                target = os.readlink(f"/proc/{pid}/fd/{fd}")
                if target.startswith("socket:["):
                    inodes.add(target[len("socket:["):-1])
    return inodes


def holds_display(process, number):
    """Whether `process` runs and listens on the socket of display `number` itself."""
    if process.poll() is not None:
        return False
    names = (f"@/tmp/.X11-unix/X{number}", f"/tmp/.X11-unix/X{number}")
    listening = set().union(*(listening_socket_inodes(name) for name in names))
    return bool(listening & socket_inodes_of(process.pid))


class Stack:
    """The processes of one walk: X server, keyring, demo service and Karvo runs."""

    def __init__(self, bin_dir, out_dir, width=1280, height=800):
        self.bin_dir = os.path.abspath(bin_dir)
        self.out_dir = os.path.abspath(out_dir)
        self.width, self.height = width, height
        self.started = []  # (name, Popen) we end ourselves, newest last
        self.karvo = None
        self.service_url = None
        self.demo_email = self.demo_password = None
        # What an earlier walk left here would be mistaken for this one's.
        os.makedirs(self.out_dir, exist_ok=True)
        for entry in os.listdir(self.out_dir):
            if entry.endswith(".log") or entry.startswith("failed-"):
                os.remove(os.path.join(self.out_dir, entry))
        shutil.rmtree(os.path.join(self.out_dir, "walk"), ignore_errors=True)
        self.root = tempfile.mkdtemp(prefix="karvo-e2e-")
        self.home = os.path.join(self.root, "home")
        self.runtime = os.path.join(self.root, "runtime")
        for path in (self.home, self.runtime):
            os.makedirs(path, mode=0o700)
        self.env = dict(os.environ)
        self.env.update({
            "HOME": self.home,
            "XDG_DATA_HOME": os.path.join(self.home, ".local/share"),
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "XDG_RUNTIME_DIR": self.runtime,
            "TZ": "UTC",
            "LANG": "C.UTF-8",
            "LC_ALL": "C.UTF-8",
            # The desktop's proxy settings live in a file of the private home, which the
            # application (through gsettings) and this driver both read.
            "GSETTINGS_BACKEND": "keyfile",
            "QT_QPA_PLATFORM": "xcb",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_ACCESSIBILITY": "1",
            "QTWEBENGINE_DISABLE_SANDBOX": "1",
            "NO_AT_BRIDGE": "0",
            # Every motion ends on its next frame: a picture or a click never lands mid-slide.
            "KARVO_ANIMATIONS": "off",
        })
        for name in ("KARVO_QUIT_AFTER_MS", "WAYLAND_DISPLAY", "QT_SCALE_FACTOR"):
            self.env.pop(name, None)
        if not self.env.get("DBUS_SESSION_BUS_ADDRESS"):
            raise StepFailed("no session bus: run under dbus-run-session")

    # Paths in the private home.
    @property
    def app_home(self):
        return os.path.join(self.home, ".local/share/Karvo/Karvo")

    def app_file(self, *parts):
        return os.path.join(self.app_home, *parts)

    def preferences(self):
        return read_json(self.app_file("shared_preferences.json")) or {}

    def config(self):
        """The settings document the application keeps inside its preferences."""
        raw = self.preferences().get("config")
        try:
            return json.loads(raw) if isinstance(raw, str) else (raw or {})
        except ValueError:
            return {}

    def _spawn(self, name, argv, **kwargs):
        log_file = open(os.path.join(self.out_dir, f"{name}.log"), "ab")
        process = subprocess.Popen(argv, env=self.env, stdout=log_file, stderr=subprocess.STDOUT,
                                   stdin=kwargs.pop("stdin", subprocess.DEVNULL), **kwargs)
        self.started.append((name, process))
        return process

    def start_display(self):
        global _display_server
        # Xvfb picks the first display number whose socket it can bind. The number counts only
        # once our own server holds that display's socket and answers there: then no other
        # server (another test's, or one that xvfb-run started) can be the one behind it.
        for attempt in range(5):
            read_end, write_end = os.pipe()
            process = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{self.width}x{self.height}x24",
                 "-nolisten", "tcp", "-noreset"],
                pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                stderr=open(os.path.join(self.out_dir, "xvfb.log"), "ab"))
            os.close(write_end)
            with os.fdopen(read_end) as pipe:
                number = pipe.readline().strip()
            env = dict(self.env, DISPLAY=f":{number}")
            if number.isdigit() and holds_display(process, number) and subprocess.run(
                    ["xdotool", "getdisplaygeometry"], env=env, capture_output=True).returncode == 0 \
                    and holds_display(process, number):
                self.started.append(("Xvfb", process))
                _display_server = process
                break
            log(f"X server on :{number or '?'} is not ours (attempt {attempt + 1}): starting another")
            process.terminate()
            process.wait()
        else:
            raise StepFailed("no X server would start")
        self.env["DISPLAY"] = f":{number}"
        os.environ["DISPLAY"] = self.env["DISPLAY"]
        # Services the bus starts on demand (the accessibility bus) see the same display and home.
        subprocess.run(["dbus-update-activation-environment", "DISPLAY", "HOME", "XDG_RUNTIME_DIR",
                        "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"],
                       env=self.env, check=True)
        log(f"X server on {self.env['DISPLAY']}")

    def start_accessibility(self):
        # Qt joins the accessibility bus only when it is already there when the window opens.
        subprocess.run(["dbus-send", "--session", "--dest=org.a11y.Bus", "--print-reply", "/org/a11y/bus",
                        "org.a11y.Bus.GetAddress"], env=self.env, check=True, stdout=subprocess.DEVNULL)

    def start_keyring(self):
        """An unlocked keyring in the private home that serves the Secret Service on our bus."""
        keyring = self._spawn("keyring", ["gnome-keyring-daemon", "--foreground", "--unlock",
                                          "--components=secrets"], stdin=subprocess.PIPE)
        keyring.stdin.write(KEYRING_PASSWORD)
        keyring.stdin.close()
        wait_until(lambda: subprocess.run(
            ["dbus-send", "--session", "--dest=org.freedesktop.DBus", "--print-reply", "/org/freedesktop/DBus",
             "org.freedesktop.DBus.NameHasOwner", "string:org.freedesktop.secrets"],
            env=self.env, capture_output=True, text=True).stdout.strip().endswith("true"),
            "the keyring on the session bus")

    def start_service(self):
        service = self._spawn("demo-service", [os.path.join(self.bin_dir, "karvo-demo-service")])
        log_path = os.path.join(self.out_dir, "demo-service.log")

        def listening():
            match = re.search(r"listening on (\S+)", read_text(log_path))
            if service.poll() is not None:
                raise StepFailed("the demo service ended at start")
            return match and match.group(1)

        self.service_url = wait_until(listening, "the demo service to listen")
        account = re.search(r"demo account:\s+(\S+) / (\S+)", read_text(log_path))
        self.demo_email, self.demo_password = account.group(1), account.group(2)
        self.env["KARVO_SERVICE_URL"] = self.service_url
        log(f"demo service at {self.service_url}, account {self.demo_email}")

    def service_requests(self):
        """What the demo service received so far, oldest first."""
        with urllib.request.urlopen(self.service_url + "/__admin/requests", timeout=10) as reply:
            data = json.load(reply)
        return data if isinstance(data, list) else data.get("requests", [])

    def admin(self, action, body):
        """Scripts the demo service: "rules" adds an answer rule, "reset" drops them all."""
        request = urllib.request.Request(self.service_url + "/__admin/" + action, method="POST",
                                         data=json.dumps(body).encode(), headers={"Content-Type": "application/json"})
        with urllib.request.urlopen(request, timeout=10) as reply:
            return json.load(reply)

    def requests_to(self, path_suffix, method=None):
        return [r for r in self.service_requests()
                if str(r.get("path", "")).endswith(path_suffix) and (method is None or r.get("method") == method)]

    def start_karvo(self, extra_env=None):
        env_backup = dict(self.env)
        if extra_env:
            self.env.update(extra_env)
        self.karvo = self._spawn("karvo", [os.path.join(self.bin_dir, "Karvo")])
        self.env = env_backup
        log(f"Karvo started (pid {self.karvo.pid})")
        return self.karvo

    def karvo_running(self):
        return self.karvo is not None and self.karvo.poll() is None

    def cores(self):
        return children_named(self.karvo.pid, "KarvoCore") if self.karvo_running() else []

    def stop_karvo(self, timeout=30):
        """Asks Karvo to quit as the system would and waits for it (and its core) to end."""
        if not self.karvo_running():
            return self.karvo.returncode if self.karvo else None
        cores = self.cores()
        self.karvo.send_signal(signal.SIGTERM)
        try:
            code = self.karvo.wait(timeout)
        except subprocess.TimeoutExpired:
            raise StepFailed("Karvo did not end within 30 s of a quit request")
        wait_until(lambda: all(process_state(pid) in (None, "Z") for pid in cores), "the core to end", 10)
        return code

    def gsettings(self, schema, key):
        result = subprocess.run(["gsettings", "get", schema, key], env=self.env, capture_output=True, text=True)
        return result.stdout.strip()

    def secret_search(self, service):
        """The keychain's entries of a service (their attributes only; secrets are not read)."""
        result = subprocess.run(["secret-tool", "search", "--all", "server", service], env=self.env,
                                capture_output=True, text=True)
        return [line for line in result.stdout.splitlines() + result.stderr.splitlines()
                if line.startswith("attribute.user")]

    def report_ended(self):
        """Logs the processes of the stack that ended before their time: a vanished X server or
        service explains a step that waited in vain."""
        for name, process in self.started:
            if process.poll() is not None and (name != "karvo" or process is self.karvo):
                log(f"{name} (pid {process.pid}) ended with code {process.returncode}")
                tail = read_text(os.path.join(self.out_dir, "xvfb.log" if name == "Xvfb" else f"{name}.log"))
                for line in tail.splitlines()[-8:]:
                    log(f"  {name}: {line}")

    def close(self):
        global _display_server
        _display_server = None
        for name, process in reversed(self.started):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        self.started.clear()
        shutil.rmtree(self.root, ignore_errors=True)


class Ui:
    """Karvo's accessibility tree, seen from outside."""

    def __init__(self, stack):
        # Imported late: the library joins the buses named in the environment at import time.
        import pyatspi
        self.at = pyatspi
        self.stack = stack
        # Karvo's node in the tree and its window, for the run of Karvo they belong to (its pid).
        self._app = self._window = (None, None)
        self._converter = concurrent.futures.ThreadPoolExecutor(max_workers=2)
        self._pictures = []

    def app(self):
        pid = self.stack.karvo.pid
        if self._app[0] == pid:
            return self._app[1]
        desktop = self.at.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            candidate = desktop.getChildAtIndex(index)
            if candidate is None:
                continue
            with contextlib.suppress(Exception):
                if candidate.get_process_id() == pid:
                    self._app = (pid, candidate)
                    return candidate
        return None

    def _showing(self, node):
        try:
            return node.getState().contains(self.at.STATE_SHOWING)
        except Exception:
            return False

    def walk(self, root=None, limit_children=400):
        """The showing nodes under `root` (the application), breadth first."""
        for node, _ in self.walk_with_parents(root, limit_children):
            yield node

    def walk_with_parents(self, root=None, limit_children=400):
        """The showing nodes under `root` as walk() gives them, each with the position of its
        parent in that order (None for `root`)."""
        root = root or self.app()
        if root is None:
            return
        queue = collections.deque([(root, None)])
        position = 0
        while queue:
            node, parent = queue.popleft()
            yield node, parent
            try:
                count = min(node.childCount, limit_children)
            except Exception:
                position += 1
                continue
            for index in range(count):
                try:
                    child = node.getChildAtIndex(index)
                except Exception:
                    continue
                if child is not None and self._showing(child):
                    queue.append((child, position))
            position += 1

    @staticmethod
    def _matches(value, wanted):
        if wanted is None:
            return True
        if isinstance(wanted, re.Pattern):
            return bool(wanted.search(value or ""))
        return (value or "") == wanted

    def find_all(self, role=None, name=None, description=None, root=None):
        found = []
        for node in self.walk(root):
            try:
                if (self._matches(node.getRoleName(), role) and self._matches(node.name, name)
                        and self._matches(node.description, description)):
                    found.append(node)
            except Exception:
                continue
        return found

    def find(self, role=None, name=None, description=None, root=None, timeout=DEFAULT_TIMEOUT, what=None):
        what = what or f"{role or 'widget'} '{name or description}'"
        return wait_until(lambda: next(iter(self.find_all(role, name, description, root)), None), what, timeout)

    def find_several(self, role, count, root=None, timeout=DEFAULT_TIMEOUT, what=None):
        """The first `count` matches, once there are that many: a dialog's fields reach the
        accessibility tree a moment after its frame does."""
        def enough():
            found = self.find_all(role, root=root)
            return found[:count] if len(found) >= count else None
        return wait_until(enough, what or f"{count} {role} widgets", timeout)

    def exists(self, role=None, name=None, description=None, root=None):
        return bool(self.find_all(role, name, description, root))

    def dump(self, path, root=None):
        """Writes the showing tree to a file: what a failed step saw."""
        lines = []

        def visit(node, depth):
            try:
                lines.append(f"{'  ' * depth}[{node.getRoleName()}] {node.name!r} {node.description!r}")
                count = min(node.childCount, 400)
            except Exception:
                return
            for index in range(count):
                with contextlib.suppress(Exception):
                    child = node.getChildAtIndex(index)
                    if child is not None and self._showing(child):
                        visit(child, depth + 1)

        root = root or self.app()
        if root is not None:
            visit(root, 0)
        with open(path, "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")

    def near(self, label, role, what=None):
        """The widget of `role` in the same row as the label `label` (a switch beside its title)."""
        def lookup():
            node = self.find_all("label", label)
            if not node:
                return None
            node = node[-1]
            for _ in range(4):
                node = node.parent
                if node is None:
                    return None
                found = self.find_all(role, root=node)
                if found:
                    return found[0]
            return None
        return wait_until(lookup, what or f"the {role} of '{label}'")

    def destinations(self, selected):
        """The navigation's destinations in their order: the buttons beside the one described
        as `selected` (the interface's word for it)."""
        chosen = self.find("push button", description=selected, what="the selected destination")
        bar = chosen.parent
        buttons = [bar.getChildAtIndex(i) for i in range(bar.childCount)]
        return [b for b in buttons if b is not None and b.getRoleName() == "push button" and self._showing(b)]

    def checked(self, node):
        return node.getState().contains(self.at.STATE_CHECKED)

    def frame(self):
        return self.app().getChildAtIndex(0)

    def overlay(self):
        """The sheet, side sheet or dialog on top of the window, if one is open."""
        frame = self.frame()
        layers = [frame.getChildAtIndex(i) for i in range(frame.childCount)]
        layers = [layer for layer in layers if layer is not None and self._showing(layer)]
        return layers[-1] if len(layers) > 1 else None

    def focus_in(self, root):
        """Puts the keyboard in `root` (its first focusable widget), as a click inside it would."""
        for node in self.walk(root):
            state = node.getState()
            if state.contains(self.at.STATE_FOCUSED):
                return True
        for node in self.walk(root):
            if node.getState().contains(self.at.STATE_FOCUSABLE) and node.getRoleName() != "scroll bar":
                node.queryComponent().grabFocus()
                return True
        return False

    def escape(self):
        """Escape in the top layer: pops its page, or closes it."""
        overlay = self.overlay()
        if overlay is not None:
            self.focus_in(overlay)
        self.key("Escape")

    def close_overlays(self):
        """Closes every sheet and dialog with Escape; where Escape does nothing, with the back arrow."""
        tries = {"escape": 0}

        def closed():
            overlay = self.overlay()
            if overlay is None:
                return True
            before = self.top_layer()
            tries["escape"] += 1
            if tries["escape"] % 4 == 0:
                back = [n for n in self.walk(overlay) if n.getRoleName() == "push button"
                        and not n.name and n.description in ("", "Back")]
                if back:
                    log("Escape did not close the sheet: pressing its back arrow")
                    self.click(back[0])
            else:
                self.escape()
            # The next key goes to what is on top once this one has acted: the layer, or the
            # page shown in it, changes. One that does nothing gets the next try.
            with contextlib.suppress(StepFailed):
                wait_until(lambda: self.top_layer() != before, "the top layer to change", timeout=2, interval=0.05)
            return False
        wait_until(closed, "the open sheets to close", interval=0.05)

    def top_layer(self):
        """What tells the top layer and the page it shows apart from the next: the layers and
        the texts of the top one."""
        frame = self.frame()
        layers = [frame.getChildAtIndex(i) for i in range(frame.childCount)]
        layers = [layer for layer in layers if layer is not None and self._showing(layer)]
        if len(layers) < 2:
            return len(layers)
        texts = [n.name for n in self.walk(layers[-1]) if n.getRoleName() == "label"]
        return len(layers), tuple(texts[:40])

    def top(self, role=None, name=None, timeout=DEFAULT_TIMEOUT, what=None):
        """The last match in tree order: the one on the page pushed last."""
        return wait_until(lambda: (self.find_all(role, name) or [None])[-1],
                          what or f"{role or 'widget'} '{name}'", timeout)

    def centre(self, node):
        extents = node.queryComponent().getExtents(self.at.DESKTOP_COORDS)
        return extents.x + extents.width // 2, extents.y + extents.height // 2

    def press(self, node):
        """Clicks a widget as a user would; one scrolled out of sight is pressed through its action."""
        # A toggle's action flips it without the click its owner listens to, and some buttons act
        # on the mouse only: a click is what a user does.
        if self.on_screen(node) or node.getRoleName() in ("check box", "toggle button", "radio button"):
            self.click(node)
            return
        with contextlib.suppress(NotImplementedError, Exception):
            action = node.queryAction()
            for index in range(action.nActions):
                if action.getName(index) in ("press", "Press", "click", "activate", "Toggle", "toggle"):
                    action.doAction(index)
                    return
        self.click(node)

    def on_screen(self, node):
        """Whether the widget's centre is inside the window and inside every scrolled area above it."""
        try:
            x, y = self.centre(node)
            parent = node.parent
            while parent is not None:
                extents = parent.queryComponent().getExtents(self.at.DESKTOP_COORDS)
                if extents.width > 0 and extents.height > 0 and not (
                        extents.x <= x < extents.x + extents.width and extents.y <= y < extents.y + extents.height):
                    return False
                parent = parent.parent
                if parent is not None and parent.getRoleName() == "application":
                    break
            return True
        except Exception:
            return False

    def click(self, node):
        x, y = self.centre(node)
        self.click_at(x, y)

    def click_at(self, x, y, *click):
        """Moves the pointer to a point of the screen and clicks there (`click`: xdotool's click arguments)."""
        click = click or ("1",)
        # "mousemove --sync" waits for the pointer to leave where it was: to the point it is
        # already on, it waits out its own limit of 15 seconds.
        if self.pointer() == (x, y):
            self.xdotool("click", *click)
        else:
            self.xdotool("mousemove", "--sync", str(x), str(y), "click", *click)

    def pointer(self):
        result = subprocess.run(["xdotool", "getmouselocation", "--shell"], env=self.stack.env, capture_output=True,
                                text=True, check=True)
        values = dict(line.split("=", 1) for line in result.stdout.split() if "=" in line)
        return int(values.get("X", -1)), int(values.get("Y", -1))

    def type_into(self, node, text):
        """Focuses a text field, replaces its text by typing as a user does."""
        self.click(node)
        wait_until(lambda: node.getState().contains(self.at.STATE_FOCUSED), f"focus in '{node.name}'", 10)
        self.xdotool("key", "--clearmodifiers", "ctrl+a", "BackSpace")
        self.xdotool("type", "--delay", "8", "--", text)
        wait_until(lambda: self.text_of(node) == text or node.getRoleName() == "password text",
                   f"'{text}' in '{node.name}'", 10)

    def text_of(self, node):
        text = node.queryText()
        return text.getText(0, text.characterCount)

    def key(self, *keys):
        self.xdotool("key", "--clearmodifiers", *keys)

    def xdotool(self, *arguments):
        subprocess.run(["xdotool", *arguments], env=self.stack.env, check=True)

    def window_id(self):
        """The X window of Karvo's main window: looked up once for each run of Karvo, which keeps it."""
        pid = self.stack.karvo.pid
        if self._window[0] == pid:
            return self._window[1]

        def lookup():
            result = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.stack.karvo.pid)],
                                    env=self.stack.env, capture_output=True, text=True)
            windows = [w for w in result.stdout.split() if w]
            best, best_area = None, 0
            for window in windows:
                geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], env=self.stack.env,
                                          capture_output=True, text=True).stdout
                values = dict(line.split("=", 1) for line in geometry.split() if "=" in line)
                area = int(values.get("WIDTH", 0)) * int(values.get("HEIGHT", 0))
                if area > best_area:
                    best, best_area = window, area
            return best
        self._window = (pid, wait_until(lookup, "Karvo's window on screen"))
        return self._window[1]

    def frame_size(self):
        frame = self.app().getChildAtIndex(0)
        extents = frame.queryComponent().getExtents(self.at.DESKTOP_COORDS)
        return extents.width, extents.height

    def resize(self, width, height):
        """Gives the window a size as a user dragging its edges would (there is no window manager)."""
        # The window may still restore its saved geometry after it is shown: ask again until it holds.
        def sized():
            if self.frame_size() == (width, height):
                return True
            window = self.window_id()
            self.xdotool("windowmove", window, "0", "0")
            self.xdotool("windowsize", window, str(width), str(height))
            return False

        wait_until(sized, f"the window at {width}x{height}", 15, interval=0.5)

    def grab(self):
        """The window's picture as the X server holds it (xwd's format)."""
        for attempt in range(2):
            result = subprocess.run(["xwd", "-silent", "-id", self.window_id()], env=self.stack.env,
                                    capture_output=True)
            if result.returncode == 0:
                return result.stdout
            # A window that is gone is looked up again.
            self._window = (None, None)
        raise StepFailed(f"no picture of Karvo's window: {result.stderr.decode(errors='replace').strip()}")

    def still(self, what="the window to hold still"):
        """The window's picture once two grabs in a row are the same: nothing moves and no
        repaint is pending. Karvo runs with its animations off, so that is at once after a
        change, but for a clock that ticks or a list that is still loading."""
        last = {"dump": None}

        def same_twice():
            dump = self.grab()
            same = dump == last["dump"]
            last["dump"] = dump
            return dump if same else None
        return wait_until(same_twice, what, interval=0.05)

    def screenshot(self, path, still=False, wait=False):
        """Saves Karvo's window as a PNG; with `still`, once the picture holds still. The grab is
        taken at once; the PNG is written beside the next steps, and is there after
        pictures_written() (or at once, with `wait`)."""
        os.makedirs(os.path.dirname(path), exist_ok=True)
        dump = self.still(f"the window to hold still for {os.path.basename(path)}") if still else self.grab()
        self._pictures.append((path, self._converter.submit(
            subprocess.run, ["/usr/bin/convert", "xwd:-", path], input=dump, env=self.stack.env,
            capture_output=True)))
        if wait:
            self.pictures_written()
        return path

    def pictures_written(self):
        """Waits for the screenshots taken so far to be on disk."""
        pictures, self._pictures = self._pictures, []
        for path, job in pictures:
            result = job.result()
            if result.returncode != 0:
                raise StepFailed(f"{path} not written: {result.stderr.decode(errors='replace').strip()}")


def descramble(data, alphabet_header):
    """The text of a scrambled configuration file (Base64 over a substituted alphabet)."""
    import base64
    header = read_text(alphabet_header)
    plain = re.search(r'kBase64Alphabet\[\] = "([^"]+)"', header).group(1)
    scrambled = re.search(r'kConfigScrambleAlphabet\[\] = "([^"]+)"', header).group(1)
    table = bytes.maketrans(scrambled.encode(), plain.encode())
    return base64.b64decode(data.strip().translate(table)).decode("utf-8")


SCREEN_THEMES = ("light", "dark")
SCREEN_LOCALES = ("en", "zh_CN", "ru")
SCREEN_WIDTHS = (1280, 600)


def write_screens_index(screens, walk=None):
    """Writes <screens>/index.html from the pictures on disk.

    The screenshot runs (one per language) and the walkthrough's parts end in any order, each at
    the same time as the others: each rewrites the index from what is there when it ends, so the
    last one to finish leaves a complete index. `walk`: the folder of the walkthrough's output,
    whose step pictures are in <walk>/walk or, a folder per part, in <walk>/*/walk.
    """
    def figure(link, caption):
        return (f'<figure><a href="{html.escape(link)}"><img src="{html.escape(link)}" loading="lazy"></a>'
                f"<figcaption>{html.escape(caption)}</figcaption></figure>")

    def pictures_in(path):
        # Another run may be clearing a folder at this moment: what is gone is not listed.
        try:
            return sorted(name for name in os.listdir(path) if name.endswith(".png"))
        except OSError:
            return []

    os.makedirs(screens, exist_ok=True)
    rows = []
    if walk:
        # The steps every part begins with are pictured by each: one picture of each step.
        steps = {}
        folders = [os.path.join(walk, "walk")] + sorted(glob.glob(os.path.join(glob.escape(walk), "*", "walk")))
        for folder in folders:
            for name in pictures_in(folder):
                steps.setdefault(name, os.path.join(os.path.relpath(folder, screens), name))
        if steps:
            cells = "".join(figure(steps[name], name[:-4]) for name in sorted(steps))
            rows.append(f"<h2>The first day, step by step (English, light)</h2><div class=row>{cells}</div>")
    for theme in SCREEN_THEMES:
        for locale in SCREEN_LOCALES:
            for width in SCREEN_WIDTHS:
                folder = f"{locale}-{theme}-{width}"
                path = os.path.join(screens, folder)
                names = pictures_in(path)
                if names:
                    cells = "".join(figure(f"{folder}/{name}", name[:-4]) for name in names)
                    rows.append(f"<h2>{locale}, {theme}, {width} px</h2><div class=row>{cells}</div>")
    page = ("<!doctype html><meta charset=utf-8><title>Karvo screenshots</title><style>"
            "body{font-family:sans-serif;margin:16px}figure{display:inline-block;margin:6px;vertical-align:top}"
            "img{max-width:320px;max-height:220px;border:1px solid #ccc}figcaption{font-size:12px}</style>"
            "<h1>Karvo screenshots</h1>" + "".join(rows))
    # Written beside and renamed: a run ending at the same moment never leaves half a file.
    fd, temporary = tempfile.mkstemp(prefix=".index-", suffix=".html", dir=screens)
    with os.fdopen(fd, "w", encoding="utf-8") as f:
        f.write(page)
    os.chmod(temporary, 0o644)
    os.replace(temporary, os.path.join(screens, "index.html"))


def main_guard(run):
    """Runs a walk and turns a failed step into a clear message and exit code 1."""
    try:
        run()
    except StepFailed as failure:
        log(f"FAILED: {failure}")
        sys.exit(1)
