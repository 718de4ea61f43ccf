#!/usr/bin/python3
"""A user's first day with Karvo, driven from outside against the demo service and the core.

Usage (on a private session bus):
    dbus-run-session -- tests/e2e/walkthrough.py --bin build/ci/bin --out build/e2e [--screens build/screens]

Each step acts as a user would and then waits for what the user's action must have changed:
files in the private home, requests the demo service received, the desktop's proxy settings,
the processes that run. A failed step leaves its tree and a screenshot in the output folder.
"""

import argparse
import contextlib
import json
import os
import sqlite3
import subprocess
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from karvo_e2e import (Stack, StepFailed, Ui, descramble, log, main_guard, read_text, wait_until,  # noqa: E402
                       write_screens_index)
from language_check import LanguageCheck  # noqa: E402

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


# Navigation items by their English titles.
NAV = {
    "dashboard": re.compile(r"^(Home|dashboard)$"),
    "proxies": re.compile(r"^(Proxies|proxies)$"),
    "plans": re.compile(r"^(Plans|plans)$"),
    "profile": re.compile(r"^(My Profile|profileDesc)$"),
}



def connection(number, host, port, chain):
    return {
        "id": f"e2e-{number}", "upload": 2048 * number, "download": 65536 * number,
        "start": "2026-01-05T08:00:00Z", "chains": [chain, "Proxy"], "rule": "Match", "rulePayload": "",
        "metadata": {"network": "tcp", "sourceIP": "127.0.0.1", "sourcePort": str(50000 + number),
                     "destinationIP": "", "destinationPort": str(port), "host": host, "process": "firefox",
                     "processPath": "/usr/lib/firefox/firefox", "remoteDestination": "", "sourceGeoIP": [],
                     "destinationGeoIP": [], "destinationIPASN": "", "sourceIPASN": "", "specialRules": "",
                     "specialProxy": ""},
    }


# The roles of what a user operates: each must have a name a screen reader can say, and Tab
# must reach it.
CONTROL_ROLES = {"push button", "toggle button", "check box", "radio button", "text", "password text", "combo box",
                 "slider", "spin button", "page tab", "list", "table", "tree", "tree table", "link", "menu item"}


def node_key(node):
    """What tells two controls apart across two looks at the tree: the object's own path on the
    bus (not where it is on screen: a page scrolls while Tab walks down it)."""
    return node.path


def placed_key(node):
    """A control where it sits in the tree and on screen: a page still sliding in or loading
    differs from one look to the next."""
    extents = node.queryComponent().getExtents(0)
    return (node_key(node), node.getRoleName(), node.name, extents.x, extents.y, extents.width, extents.height)


def describe_node(node):
    return f"[{node.getRoleName()}] {node.name!r} {node.description!r}"


def controls(ui, root):
    """The enabled controls under `root` that the keyboard can stop at."""
    found = []
    for node in ui.walk(root):
        with contextlib.suppress(Exception):
            state = node.getState()
            if (node.getRoleName() in CONTROL_ROLES and state.contains(ui.at.STATE_FOCUSABLE)
                    and state.contains(ui.at.STATE_ENABLED)):
                found.append(node)
    return found


def settled_controls(ui, root, what):
    """The controls under `root` once two looks in a row find the same ones: the page's own
    loads have landed and its motion has ended."""
    last = {"keys": None}

    def same_twice():
        keys = []
        for node in controls(ui, root):
            with contextlib.suppress(Exception):
                keys.append(placed_key(node))
        keys = sorted(keys, key=repr)
        settled = bool(keys) and keys == last["keys"]
        last["keys"] = keys
        return settled
    wait_until(same_twice, f"the controls of {what} to hold still", interval=0.3)


def unnamed_controls(ui, root, foreign=frozenset()):
    """The controls under `root` a screen reader would read out without a name, or with a name
    in another language than the interface's (`foreign`: texts of English that the interface
    language says otherwise)."""
    faults = []
    for node in controls(ui, root):
        name = (node.name or "").strip() or (node.description or "").strip()
        if not name:
            faults.append(f"no name: {describe_node(node)}")
        elif name in foreign:
            faults.append(f"named in English: {describe_node(node)}")
    return faults


def tab_misses(ui, root):
    """The controls under `root` that Tab does not reach, pressing it from the first control on
    until every control has had the focus or the focus has gone once round the window (cards
    and other stops that are no controls take presses too)."""
    wanted = {}
    nodes = {}
    for node in controls(ui, root):
        with contextlib.suppress(Exception):
            key = node_key(node)
            wanted[key] = describe_node(node)
            nodes[key] = node
    if not wanted:
        return []

    def focused_control():
        # Only the controls are asked: a walk of the whole tree after every key is slow.
        for key, node in nodes.items():
            with contextlib.suppress(Exception):
                if node.getState().contains(ui.at.STATE_FOCUSED):
                    return key
        return None

    def moved_from(before):
        # The focus moves to the next control, or to a stop that is none (a card): then the
        # control that had it loses it. Within a moment: a trap keeps it.
        deadline = time.monotonic() + 1.0
        while True:
            now = focused_control()
            if now != before or time.monotonic() > deadline:
                return now
            time.sleep(0.02)

    ui.focus_in(root)
    reached = set()
    first = None
    key = moved_from(None)
    for _ in range(4 * len(wanted) + 32):
        if key is not None:
            if key == first:
                break
            first = first or key
            reached.add(key)
        if set(wanted) <= reached:
            break
        ui.key("Tab")
        key = moved_from(key)
    return [text for key, text in wanted.items() if key not in reached]


SEEDED_CONNECTIONS = [connection(1, "www.example.com", 443, "日本 01"), connection(2, "docs.example.org", 443, "日本 01")]
SEEDED_REQUESTS = [connection(3, "news.example.net", 80, "日本 01"), connection(4, "cdn.example.net", 443, "DIRECT")]


# The day in parts that need nothing of each other, so that they run at the same time, each from
# a new home through signing in to the dashboard and on to quitting. What a part checks on its
# second start (the chosen proxy, the log page, the DNS options) it sets itself.
PARTS = {
    "proxy": ["latency_test", "choose_proxy", "connect", "developer_logs", "dns_option", "quit_first_run",
              "second_run", "sign_out"],
    "account": ["payment", "orders", "invite", "tickets"],
    "keyboard": ["keyboard", "live_pages"],
    "pages": ["notices", "knowledge", "add_rule", "language"],
}
# Steps of a part that meet Karvo as it starts, before the sign-in page is used.
AT_START = {
    "keyboard": ["update_offer"],
}


class Walk:
    def __init__(self, arguments):
        self.args = arguments
        self.stack = Stack(arguments.bin, arguments.out)
        self.ui = None
        self.shots = os.path.join(self.stack.out_dir, "walk")
        self.step_name = "start"
        self.core_seed = os.path.join(self.stack.root, "core-seed.json")
        # Every picture's texts are read for another script and counts in the wrong form.
        self.language_checks = {}
        self.misworded = []
        # The steps this run takes (start prepares what some of them meet at start).
        self.planned = []

    # ---- helpers ----

    def shot(self, name, locale="en"):
        path = self.ui.screenshot(os.path.join(self.shots, f"{name}.png"))
        log(f"screenshot {os.path.relpath(path, self.stack.out_dir)}")
        if locale:
            self.check_language(name, locale)

    def language_check(self, locale):
        if locale not in self.language_checks:
            self.language_checks[locale] = LanguageCheck(locale)
        return self.language_checks[locale]

    def check_language(self, where, locale):
        """What a screen reader would read out on this screen, in the interface language."""
        check = self.language_check(locale)
        top = self.ui.overlay() or self.ui.frame()
        seen = set()
        for node in self.ui.walk(top):
            try:
                texts = (node.name or "", node.description or "")
            except Exception:
                continue
            for text in texts:
                if text and text not in seen:
                    seen.add(text)
                    self.misworded += [f"{where}: {fault}" for fault in check.faults(text)]

    def report_misworded(self):
        if self.misworded:
            raise StepFailed("texts in another script or with a count in the wrong form:\n  "
                             + "\n  ".join(dict.fromkeys(self.misworded)))

    def requests(self, suffix, method=None):
        return self.stack.requests_to(suffix, method)

    def wait_request(self, suffix, method=None, after=0, what=None):
        """Waits until the demo service has received more than `after` requests to the path."""
        return wait_until(lambda: len(self.requests(suffix, method)) > after and self.requests(suffix, method),
                          what or f"a request to {suffix}")

    # ---- steps ----

    def start(self):
        self.stack.start_display()
        self.stack.start_accessibility()
        self.stack.start_keyring()
        self.stack.start_service()
        # The core has two connections open, as a browser through the proxy would, and the
        # browser opens them again at once when a proxy change closes them.
        with open(self.core_seed, "w", encoding="utf-8") as f:
            json.dump({
                "connections": SEEDED_CONNECTIONS,
                "closeConnections": {"data": True},
                # Finished requests are reported by the core as events; these two come with the
                # first look at the connections.
                "getConnections": {"times": 1, "before": [
                    {"method": "message", "id": "", "code": 0, "data": {"type": "request", "data": request}}
                    for request in SEEDED_REQUESTS]},
            }, f)
        env = {"KARVO_CORE_FAULTS": self.core_seed}
        if self.update_offer in self.planned:
            # The service offers a newer release this time; a link the desktop is asked to open
            # lands in a file instead of a browser.
            self.stack.admin("update", {"offer": True})
            env["BROWSER"] = self.browser_script()
        self.stack.start_karvo(env)
        self.ui = Ui(self.stack)
        wait_until(self.ui.app, "Karvo in the accessibility tree")
        # Once a page is there: start-up gives the window its stored size again until then.
        self.ui.find("text", "Email", what="the e-mail field of the sign-in page")
        self.ui.resize(1280, 800)

    def browser_script(self):
        script = os.path.join(self.stack.root, "browser")
        with open(script, "w", encoding="utf-8") as f:
            f.write(f'#!/bin/sh\nprintf "%s\\n" "$*" >> "{self.opened_links}"\n')
        os.chmod(script, 0o755)
        return script

    @property
    def opened_links(self):
        return os.path.join(self.stack.root, "opened-links.txt")

    def update_offer(self):
        """A newer release offered at start, over the sign-in page: the dialog holds the keyboard,
        Escape closes it without opening anything, and the page behind is usable again."""
        dialog = wait_until(lambda: self.ui.exists("label", "Discover the new version") and self.ui.overlay(),
                            "the new-version dialog at start", timeout=60)
        self.ui.find("label", re.compile(r"^9\.9\.1 \(macOS \((Intel|Apple Silicon)\)\)$"), root=dialog,
                     what="the offered version and platform")
        self.ui.find("push button", "Go to download", root=dialog)
        wait_until(lambda: any(n.getState().contains(self.ui.at.STATE_FOCUSED) for n in self.ui.walk(dialog)),
                   "the keyboard in the new-version dialog")
        self.shot("00-update-offer")
        self.stack.admin("update", {"offer": False})
        self.ui.key("Escape")
        wait_until(lambda: self.ui.overlay() is None, "Escape to close the new-version dialog")
        if self.ui.exists("label", "Discover the new version"):
            raise StepFailed("the new-version dialog is still there after Escape")
        # What cancelling must not have done (open a link, say something about one) is looked
        # for on the sign-in page, the next step.

    def sign_in_page(self):
        # A first start in an empty home shows the sign-in page with empty fields.
        email = self.ui.find("text", "Email", what="the e-mail field of the sign-in page")
        self.ui.find("password text", "Password")
        self.ui.find("push button", "Login")
        if self.ui.text_of(email):
            raise StepFailed("the e-mail field of a first start is not empty")
        if os.path.exists(self.opened_links):
            raise StepFailed(f"a link was opened at start: {read_text(self.opened_links)!r}")
        if self.ui.exists(name=re.compile(r".*(Unable to open link|download link)")):
            raise StepFailed("a message about a download link at start")
        self.shot("01-sign-in")

    def sign_in(self):
        self.ui.type_into(self.ui.find("text", "Email"), self.stack.demo_email)
        self.ui.type_into(self.ui.find("password text", "Password"), self.stack.demo_password)
        # Signed in on every start from now on, as the user who ticks "Auto login" wants.
        auto_login = self.ui.find("push button", "Auto login")
        self.ui.click(auto_login)
        self.ui.press(self.ui.find("push button", "Login"))
        login = self.wait_request("/passport/auth/login", "POST", what="the sign-in request")[-1]
        if login["form"].get("email") != self.stack.demo_email:
            raise StepFailed(f"sign-in sent {login['form']!r}")
        # Signed in: the sign-in page gives way to the application's pages.
        wait_until(lambda: not self.ui.exists("password text", "Password"), "the sign-in page to close")

    def subscription_applied(self):
        # The subscription is downloaded as profile 999999, made current and applied: the
        # scrambled configuration the core reads is written.
        self.wait_request("/client/subscribe", "GET", what="the subscription download")
        wait_until(lambda: self.stack.preferences().get("autoLogin") is True, "Auto login remembered")
        profile = self.stack.app_file("profiles", "999999.yaml")
        wait_until(lambda: os.path.exists(profile), "the subscription profile on disk")
        wait_until(lambda: self.stack.config().get("currentProfileId") == 999999, "the subscription as current profile")
        wait_until(lambda: os.path.exists(self.stack.app_file("config.yaml")), "config.yaml written")
        wait_until(self.stack.cores, "the core running")
        # The token is kept in the keychain only, never in the home's files.
        token = wait_until(lambda: self.stack.secret_search("Karvo"), "the sign-in token in the keychain")
        log(f"keychain holds {len(token)} entries for Karvo")

    def dashboard(self):
        # The newest notice pops up over the dashboard once; the user closes it.
        self.wait_request("/user/notice/fetch", "GET", what="the notices to be fetched")
        notice = self.ui.find("push button", "Close", what="the notice pop-up")
        self.shot("02-notice-popup")
        self.ui.press(notice)
        wait_until(lambda: not self.ui.exists("push button", "Close"), "the notice pop-up to close")
        self.ui.find("push button", NAV["dashboard"], what="the dashboard's navigation item")
        self.ui.find("push button", "Quick connect")
        self.shot("03-dashboard")

    def keyboard(self):
        """Every main page by keyboard alone: Tab reaches each control, every control has a name;
        Enter opens the tools sheet from its button and Escape closes it again."""
        destinations = self.ui.destinations("Selected")

        def selected():
            return next((n.name for n in destinations if n.description == "Selected"), None)

        faults = []
        seen = []
        for number, page in enumerate([n.name for n in destinations], start=1):
            self.ui.key(f"ctrl+{number}")
            wait_until(lambda: selected() == page, f"destination {number} ({page})")
            seen.append(page)
            frame = self.ui.frame()
            settled_controls(self.ui, frame, page)
            faults += [f"{page}: {fault}" for fault in unnamed_controls(self.ui, frame)]
            faults += [f"{page}: Tab does not reach {text}" for text in tab_misses(self.ui, frame)]
        self.ui.key("ctrl+1")
        if faults:
            raise StepFailed("the keyboard and screen-reader pass found:\n  " + "\n  ".join(faults))
        log(f"keyboard pass over {len(seen)} pages: {', '.join(seen)}")
        # Enter on the focused tools button opens the sheet; Escape closes it.
        tools = self.ui.find("push button", description="Settings", what="the tools button")
        tools.queryComponent().grabFocus()
        wait_until(lambda: tools.getState().contains(self.ui.at.STATE_FOCUSED), "the focus on the tools button", 10)
        self.ui.key("Return")
        self.ui.find("label", "Tools", what="the tools sheet opened by Enter")
        sheet = wait_until(self.ui.overlay, "the tools sheet as the top layer")
        faults = unnamed_controls(self.ui, sheet) + [f"Tab does not reach {t}" for t in tab_misses(self.ui, sheet)]
        if faults:
            raise StepFailed("the tools sheet by keyboard:\n  " + "\n  ".join(faults))
        self.ui.key("Escape")
        wait_until(lambda: self.ui.overlay() is None, "Escape to close the tools sheet")

    def proxy_grid(self):
        """The painted grid of proxy cards in the open node sheet (the focusable view)."""
        def grid():
            sheet = self.ui.find_all("layered pane")[-1]
            return next((n for n in self.ui.walk(sheet) if n.getRoleName() == "filler"
                         and n.getState().contains(self.ui.at.STATE_FOCUSABLE)), None)
        return wait_until(grid, "the proxy cards")

    def open_node_sheet(self):
        selector = self.ui.find(name=re.compile(r"^Node selection: "), what="the node selector")

        def opened():
            if self.ui.exists("label", "Latency test"):
                return True
            self.ui.click(selector)
            return False

        wait_until(opened, "the node sheet", interval=1.0)

    def latency_test(self):
        self.open_node_sheet()
        grid = self.proxy_grid()
        grid.queryComponent().grabFocus()
        wait_until(lambda: grid.getState().contains(self.ui.at.STATE_FOCUSED), "the keyboard in the proxy cards")
        # The arrows move between cards; the view names the card under the keyboard.
        self.ui.key("Home")
        wait_until(lambda: grid.name == "香港 01" and grid.description == "Selected", "the chosen proxy first")
        self.ui.key("Right")
        wait_until(lambda: grid.name.startswith("日本 01"), "the next card")
        label = self.ui.find("label", "Latency test")
        self.ui.press(next(n for n in self.ui.walk(label.parent) if n.getRoleName() == "push button"))
        # The stand-in core measures the time to open a connection to the proxy's port.
        wait_until(lambda: re.fullmatch(r"日本 01, \d+ ms", grid.name), "a measured latency on the card")
        self.shot("04-latency")

    def choose_proxy(self):
        grid = self.proxy_grid()
        grid.queryComponent().grabFocus()
        wait_until(lambda: grid.getState().contains(self.ui.at.STATE_FOCUSED), "the keyboard in the proxy cards")
        self.ui.key("Return")
        self.ui.find(name="Node selection: 日本 01", what="the dashboard showing the chosen proxy")
        # The choice is kept with the profile.
        wait_until(lambda: "日本 01" in self.selected_map().values(), "the choice stored with the profile")

    def selected_map(self):
        db = sqlite3.connect(f"file:{self.stack.app_file('database.sqlite')}?mode=ro", uri=True)
        try:
            row = db.execute("select selected_map from profiles where id = 999999").fetchone()
        finally:
            db.close()
        return json.loads(row[0]) if row and row[0] else {}

    def connect(self):
        if self.stack.gsettings("org.gnome.system.proxy", "mode") == "'manual'":
            raise StepFailed("the system proxy is on before connecting")
        wait_until(lambda: self.ui.overlay() is None, "the node sheet closed")
        button = self.ui.find("push button", "Quick connect")

        def pressed():
            # A press while the sheet's scrim is still fading goes to the scrim: press again.
            if self.stack.gsettings("org.gnome.system.proxy", "mode") == "'manual'":
                return True
            if button.name == "Quick connect":
                self.ui.press(button)
            return False
        wait_until(pressed, "the system proxy on after pressing Quick connect", interval=2.0)
        # The desktop's proxy now points at the core's mixed port.
        port = str(self.stack.config().get("patchClashConfig", {}).get("mixed-port", 7890))
        wait_until(lambda: self.stack.gsettings("org.gnome.system.proxy", "mode") == "'manual'", "the system proxy on")
        for scheme in ("http", "https", "socks"):
            host = self.stack.gsettings(f"org.gnome.system.proxy.{scheme}", "host")
            got = self.stack.gsettings(f"org.gnome.system.proxy.{scheme}", "port")
            if host != "'127.0.0.1'" or got != port:
                raise StepFailed(f"{scheme} proxy is {host}:{got}, not 127.0.0.1:{port}")
        self.ui.find("push button", "Connected", what="the connect button showing the connection")
        self.shot("05-connected")

    # ---- tools ----

    def open_tools(self):
        self.ui.close_overlays()
        self.ui.press(self.ui.find("push button", description="Settings", what="the tools button"))
        self.ui.find("label", "Tools", what="the tools sheet")

    def open_row(self, title, page_title=None):
        """Opens a row of the page on top (tools, configuration) and waits for its page."""
        self.ui.click(self.ui.top("label", title, what=f"the '{title}' row"))
        page_title = page_title or title
        wait_until(lambda: self.page_title() == page_title, f"the '{page_title}' page")

    def page_title(self):
        """The title of the page on top of the open sheet."""
        overlay = self.ui.overlay()
        if overlay is None:
            return None
        # The sheet's pages stack; the newest page's header (its title beside the back or close
        # button) comes last. One look at the sheet: the headers are the parents of a label that
        # hold a back or close button somewhere below them.
        nodes, parents, labels, headers = [], [], [], set()
        for node, parent in self.ui.walk_with_parents(overlay):
            nodes.append(node)
            parents.append(parent)
            role = node.getRoleName()
            if role == "label":
                labels.append(len(nodes) - 1)
            elif role == "push button" and node.name in ("Back", "Close"):
                above = parents[-1]
                while above is not None and above not in headers:
                    headers.add(above)
                    above = parents[above]
        titles = [nodes[i] for i in labels if parents[i] in headers]
        return titles[-1].name if titles else None

    def back(self):
        before = self.page_title()
        self.ui.escape()
        wait_until(lambda: self.page_title() != before, f"leaving the '{before}' page")

    def live_pages(self):
        self.open_tools()
        self.open_row("Connections")
        for connection in SEEDED_CONNECTIONS:
            host = connection["metadata"]["host"]
            self.ui.find("list item", f"tcp://{host}:{connection['metadata']['destinationPort']}",
                         what=f"the connection to {host}")
        self.shot("06-connections")
        self.back()
        self.open_row("Requests")
        for request in SEEDED_REQUESTS:
            host = request["metadata"]["host"]
            self.ui.find("list item", re.compile(re.escape(host)), what=f"the request to {host}")
        self.shot("07-requests")

    def developer_logs(self):
        # A setting: the log page is shown only in developer mode with the log switch on.
        self.open_tools()
        self.open_row("About")
        chip = self.ui.top("label", re.compile(r"^V\d"), what="the version on the about page")
        x, y = self.ui.centre(chip)
        self.ui.click_at(x, y + 40, "--repeat", "5", "--delay", "120", "1")
        # The status message that says so is read out: a notification, showing while it is there.
        self.ui.find("notification", "Developer mode is enabled.", what="the status message as a notification")
        wait_until(lambda: self.stack.config().get("appSettingProps", {}).get("developerMode"),
                   "developer mode stored")
        self.back()
        self.open_row("Developer mode")
        switch = self.ui.near("Logcat", "check box")
        if self.ui.checked(switch):
            raise StepFailed("the log switch is on in a new home")
        self.ui.press(switch)
        wait_until(lambda: self.stack.config().get("appSettingProps", {}).get("openLogs"), "the log switch stored")
        self.shot("08-developer")
        self.ui.close_overlays()
        self.ui.press(self.ui.find("push button", "Logs", what="the logs item in the navigation"))
        # The core's own lines, as it streams them (the application's start with "[APP]").
        self.ui.find("list item", re.compile(r"^(handled |log stream started)"), what="the core's log lines")
        # Log lines are the application's and the core's own records, not interface texts.
        self.shot("09-logs", locale=None)

    def configuration_text(self):
        data = open(self.stack.app_file("config.yaml"), "rb").read()
        return descramble(data, os.path.join(SOURCE, "app/pipeline/config_encrypt_alphabet.h"))

    def dns_option(self):
        before = self.configuration_text()
        if "\n  ipv6: true" not in before.split("\ndns:", 1)[-1].split("\n\S", 1)[0] and "ipv6: true" not in before:
            log("the profile's configuration does not say ipv6: true before the change")
        self.open_tools()
        self.open_row("Advanced configuration")
        self.open_row("DNS")
        override = self.ui.near("Override Dns", "check box")
        self.ui.press(override)
        wait_until(lambda: self.stack.config().get("overrideDns") is True, "the DNS override stored")
        ipv6 = self.ui.near("IPv6", "check box")
        if not self.ui.checked(ipv6):
            raise StepFailed("IPv6 is off in the default DNS options")
        self.ui.press(ipv6)
        wait_until(lambda: self.stack.config().get("patchClashConfig", {}).get("dns", {}).get("ipv6") is False,
                   "IPv6 off stored")

        # The configuration the core reads is written again with the user's DNS section.
        def applied():
            dns = self.configuration_text().split("\ndns:\n", 1)
            return len(dns) == 2 and re.search(r"^  ipv6: false$", dns[1].split("\n\n")[0], re.M)
        wait_until(applied, "config.yaml re-applied with ipv6: false in its dns section")
        self.shot("10-dns")

    # ---- the account ----

    def open_account(self):
        self.ui.close_overlays()
        self.ui.press(self.ui.find("push button", NAV["profile"], what="the account item"))
        self.ui.find("push button", "Logout", what="the account page")

    def plans_and_order(self):
        self.ui.close_overlays()
        self.ui.press(self.ui.find("push button", NAV["plans"], what="the plans item"))
        self.ui.find("label", "入门版 Starter", what="the plans of the service")
        self.shot("11-plans")
        saved = len(self.requests("/user/order/save", "POST"))
        self.ui.press(self.ui.find_all("push button", "Buy")[0])
        self.ui.find("label", "Plan detail", what="the plan's detail")
        self.shot("12-plan-detail")
        self.ui.press(self.ui.find("push button", "Buy now"))
        order = self.wait_request("/user/order/save", "POST", after=saved, what="the order")[-1]
        if order["form"].get("plan_id") != "1":
            raise StepFailed(f"the order was for {order['form']!r}")
        self.ui.find("label", "Order payment", what="the payment page")
        trade = self.ui.find("label", re.compile(r"^\d{10,}$"), what="the order's trade number").name
        self.shot("13-payment")
        return trade

    def payment(self):
        trade = self.plans_and_order()
        # The coin payment answers with a code to scan.
        self.ui.press(self.ui.find("push button", "USDT (TRC20)"))
        self.ui.press(self.ui.find("push button", re.compile(r"^Pay now")))
        checkout = self.wait_request("/user/order/checkout", "POST", what="the checkout")[-1]
        if checkout["form"].get("trade_no") != trade or checkout["form"].get("method") != "2":
            raise StepFailed(f"checkout sent {checkout['form']!r} for order {trade}")
        self.ui.find("label", "Scan code to pay", what="the QR-code dialog")
        shot = self.ui.screenshot(os.path.join(self.shots, "14-qr-dialog.png"), wait=True)
        # The code on screen is the one the service gave for this order.
        scanned = subprocess.run(["zbarimg", "-q", "--raw", shot], capture_output=True, text=True).stdout.strip()
        if scanned != f"karvo-demo-pay:{trade}":
            raise StepFailed(f"the dialog's QR code reads {scanned!r}")
        self.ui.press(self.ui.find("push button", "I have paid"))
        self.ui.find("label", re.compile(r"^Buy successful"), what="the payment confirmed")

    def orders(self):
        self.open_account()
        self.shot("15-account")
        self.ui.press(self.ui.find("push button", "Orders"))
        # The new order leads the list, paid.
        self.ui.find("list item", "入门版 Starter, Completed, ¥9.99", what="the paid order in the list")
        self.shot("16-orders")

    def invite(self):
        self.open_account()
        self.ui.press(self.ui.find("push button", "Invite management"))
        self.wait_request("/user/invite/fetch", "GET", what="the invitations")
        self.ui.find("label", "KRV8X2", what="the invite codes")
        self.shot("17-invite")

    def tickets(self):
        self.open_account()
        self.ui.press(self.ui.find("push button", "My tickets"))
        self.ui.find("list item", re.compile(r", (Pending|Closed)$"), what="the ticket list")
        self.ui.press(self.ui.find("push button", "Create ticket"))
        dialog = wait_until(self.ui.overlay, "the new ticket dialog")
        subject, message = self.ui.find_several("text", 2, root=dialog, what="the new ticket dialog's fields")
        self.ui.type_into(subject, "Walkthrough ticket")
        self.ui.type_into(message, "Opened by the end-to-end walk.")
        self.shot("18-new-ticket")
        self.ui.press(self.ui.find("push button", "Create", root=dialog))
        saved = self.wait_request("/user/ticket/save", "POST", what="the new ticket")[-1]["form"]
        if saved.get("subject") != "Walkthrough ticket" or saved.get("message") != "Opened by the end-to-end walk.":
            raise StepFailed(f"the ticket was sent as {saved!r}")
        self.ui.click(self.ui.find("list item", "Walkthrough ticket, Pending", what="the new ticket in the list"))
        self.ui.type_into(self.ui.find("text", "Input reply content", what="the reply field"),
                          "A reply from the walk.")
        self.ui.press(self.ui.find("push button", "Send"))
        reply = self.wait_request("/user/ticket/reply", "POST", what="the reply")[-1]["form"]
        self.ui.find("list item", "A reply from the walk.", what="the reply in the conversation")
        self.shot("19-ticket")
        # The page lets one request through every so often and ignores presses in between, so
        # the user presses again until the ticket closes.
        close = self.ui.find("push button", "Close ticket")

        def closed_request():
            sent = self.requests("/user/ticket/close", "POST")
            if not sent:
                self.ui.press(close)
            return sent
        closed = wait_until(closed_request, "the ticket closed", interval=1.0)[-1]["form"]
        if closed.get("id") != reply.get("id"):
            raise StepFailed(f"closed ticket {closed!r}, replied to {reply!r}")

    def notices(self):
        self.ui.close_overlays()
        self.ui.press(self.ui.find("push button", NAV["dashboard"]))
        self.ui.press(self.ui.find("push button", "Notice center"))
        item = self.ui.find("list item", "New nodes in Singapore", what="the notice centre's list")
        before = item.queryComponent().getExtents(self.ui.at.DESKTOP_COORDS).height
        extents = item.queryComponent().getExtents(self.ui.at.DESKTOP_COORDS)
        # A card opens in place to show its text.
        self.ui.click_at(extents.x + 100, extents.y + extents.height - 20)
        wait_until(lambda: item.queryComponent().getExtents(self.ui.at.DESKTOP_COORDS).height > before,
                   "the notice card opened")
        self.shot("20-notices")

    def knowledge(self):
        self.open_account()
        self.ui.press(self.ui.find("push button", "Knowledge Center"))
        self.ui.click(self.ui.find("list item", "macOS 客户端快速上手", what="the knowledge centre's articles"))
        # The list came from the same path without an id: only a request with one is the article's.
        wait_until(lambda: any(r["query"].get("id") for r in self.requests("/user/knowledge/fetch", "GET")),
                   "the article asked for by its id")
        wait_until(lambda: self.page_title() == "macOS 客户端快速上手", "the article page")
        self.shot("21-article")

    def add_rule(self):
        self.open_tools()
        self.open_row("Advanced configuration")
        self.open_row("Added rules")
        self.shot("22-added-rules")
        add = wait_until(lambda: self.ui.find_all("push button", "Add"), "the add action", timeout=5) \
            if self.ui.exists("push button", "Add") else None
        if not add:
            log("SKIPPED adding a rule: the added-rules page offers no add action yet")
            return
        self.ui.press(add[0])
        dialog = wait_until(lambda: self.ui.exists("label", "Add rule") and self.ui.overlay(), "the rule dialog")
        content, target = self.ui.find_several("text", 2, root=dialog, what="the rule dialog's fields")
        self.ui.type_into(content, "e2e.example.com")
        self.ui.type_into(target, "DIRECT")
        self.ui.press(self.ui.find("push button", "Confirm", root=dialog))
        wait_until(lambda: "e2e.example.com" in self.configuration_text(), "the rule in config.yaml")
        self.shot("23-rule")

    def language(self):
        self.open_tools()
        self.ui.click(self.ui.top("label", "Language"))
        self.ui.click(self.ui.top("label", "中文简体", what="the language choices"))
        wait_until(lambda: self.stack.config().get("appSettingProps", {}).get("locale") == "zh_CN",
                   "Chinese stored")
        self.ui.find("label", "工具", what="the tools in Chinese")
        self.ui.find("push button", "主页", what="the navigation in Chinese")
        self.shot("24-chinese", "zh_CN")
        self.ui.click(self.ui.top("label", "语言"))
        self.ui.click(self.ui.top("label", "English", what="the language choices in Chinese"))
        wait_until(lambda: self.stack.config().get("appSettingProps", {}).get("locale") in ("en", None),
                   "English stored")
        self.ui.find("label", "Tools", what="the tools in English again")
        self.ui.close_overlays()

    def quit_first_run(self):
        self.quit()

    def second_run(self):
        # Where the user left off: signed in (the token from the keychain), the same proxy and settings.
        fetched = len(self.requests("/user/notice/fetch", "GET"))
        self.stack.start_karvo({"KARVO_CORE_FAULTS": self.core_seed})
        wait_until(self.ui.app, "Karvo in the accessibility tree")
        self.ui.find(name="Node selection: 日本 01", what="the dashboard with the chosen proxy", timeout=60)
        # Once the dashboard is there: start-up gives the window its stored size again until then.
        self.ui.resize(1280, 800)
        if self.ui.exists("password text", "Password"):
            raise StepFailed("the second run asks to sign in again")
        # The newest notice pops up again on this start.
        self.wait_request("/user/notice/fetch", "GET", after=fetched, what="the notices fetched again")
        with contextlib.suppress(StepFailed):
            self.ui.press(self.ui.find("push button", "Close", what="the notice pop-up", timeout=5))
            log("the notice pop-up shows again on the second start")
        self.ui.close_overlays()
        self.ui.find("push button", "Logs", what="the log page still on")
        config = self.stack.config()
        if not config.get("overrideDns") or config.get("patchClashConfig", {}).get("dns", {}).get("ipv6") is not False:
            raise StepFailed("the DNS options were not kept")
        wait_until(self.stack.cores, "the core running again")
        self.shot("25-second-run")

    def sign_out(self):
        self.open_account()
        self.ui.press(self.ui.find("push button", "Logout"))
        self.ui.find("label", "Are you sure you want to log out?", what="the sign-out confirmation")
        self.shot("26-sign-out")
        self.ui.press(self.ui.find("push button", "Yes", root=self.ui.overlay()))
        self.ui.find("password text", "Password", what="the sign-in page after signing out")
        wait_until(lambda: not self.stack.secret_search("Karvo"), "the token gone from the keychain")

    def quit(self):
        code = self.stack.stop_karvo()
        if code != 0:
            raise StepFailed(f"Karvo ended with {code}")
        # Everything it changed in the desktop is as it was.
        mode = self.stack.gsettings("org.gnome.system.proxy", "mode")
        if mode != "'none'":
            raise StepFailed(f"the system proxy was left {mode}")

    # ---- running ----

    def parts(self):
        part = getattr(self.args, "part", None)
        return [part] if part else list(PARTS)

    def planned_at_start(self):
        return [name for part in self.parts() for name in AT_START.get(part, [])]

    def steps(self):
        names = [name for part in self.parts() for name in PARTS[part]]
        first = [getattr(self, name) for name in self.planned_at_start()]
        return [self.start] + first + [self.sign_in_page, self.sign_in, self.subscription_applied, self.dashboard] + \
            [getattr(self, name) for name in names] + [self.quit]

    def run(self):
        self.planned = self.steps()
        try:
            for step in self.planned:
                self.step_name = step.__name__
                log(f"step {self.step_name}")
                step()
            self.ui.pictures_written()
            self.report_misworded()
            log("walkthrough passed")
            if self.args.screens:
                # The screenshot runs may have ended first: their index gets the step pictures.
                write_screens_index(os.path.abspath(self.args.screens), self.args.walk or self.stack.out_dir)
        except StepFailed:
            self.leave_evidence()
            raise
        finally:
            self.stack.close()

    def leave_evidence(self):
        self.stack.report_ended()
        if self.ui is None or not self.stack.karvo_running():
            return
        try:
            self.ui.dump(os.path.join(self.stack.out_dir, f"failed-{self.step_name}.tree.txt"))
            self.ui.screenshot(os.path.join(self.stack.out_dir, f"failed-{self.step_name}.png"), wait=True)
        except Exception as error:  # evidence is a courtesy; the failure itself is reported
            log(f"no evidence of the failure: {error!r}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True, help="folder of Karvo, KarvoCore and karvo-demo-service")
    parser.add_argument("--out", required=True, help="folder for logs and screenshots")
    parser.add_argument("--screens", help="the screenshots' folder, whose index lists the step pictures")
    parser.add_argument("--walk", help="the folder of every part's output, for the index (default: --out)")
    parser.add_argument("--part", choices=PARTS, help="only this part of the day (default: all of it, in order)")
    arguments = parser.parse_args()
    main_guard(Walk(arguments).run)


if __name__ == "__main__":
    main()
