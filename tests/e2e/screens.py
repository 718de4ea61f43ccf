#!/usr/bin/python3
"""Screenshots of Karvo's pages in every theme and language that matter, for people to look at.

Usage (on a private session bus):
    dbus-run-session -- tests/e2e/screens.py --bin build/ci/bin --out build/e2e-screens \
        --screens build/screens [--walk build/e2e/walk]

Signs in once with the demo account (auto sign-in on), then for each theme and language quits
Karvo, sets them in its settings file as the user's choice, starts it again, and at 1280x800 and
600 px wide visits each navigation destination (Ctrl+1...), the tools sheet and the notice centre.
Writes <out>/<locale>-<theme>-<width>/<page>.png and <out>/index.html.
"""

import argparse
import html
import json
import os
import re
import shutil
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from karvo_e2e import StepFailed, log, main_guard, read_text, wait_until  # noqa: E402
from walkthrough import SOURCE, Walk  # noqa: E402

THEMES = ("light", "dark")
LOCALES = ("en", "zh_CN", "ru")
SIZES = ((1280, 800), (600, 800))


def catalog(locale):
    texts = {}
    for line in read_text(os.path.join(SOURCE, "app/l10n/catalogs", f"{locale}.tsv")).splitlines():
        key, _, text = line.partition("\t")
        texts[key] = text
    return texts


class Screens(Walk):
    def __init__(self, arguments):
        super().__init__(arguments)
        self.screens = os.path.abspath(arguments.screens)
        self.pictures = []  # (locale, theme, width, page, relative path)

    def set_look(self, locale, theme):
        """Quits Karvo and stores the language and theme as the user's choices."""
        self.stack.stop_karvo()
        path = self.stack.app_file("shared_preferences.json")
        with open(path, encoding="utf-8") as f:
            store = json.load(f)
        config = json.loads(store["config"])
        config.setdefault("appSettingProps", {})["locale"] = locale
        config.setdefault("themeProps", {})["themeMode"] = theme
        store["config"] = json.dumps(config, ensure_ascii=False)
        with open(path, "w", encoding="utf-8") as f:
            json.dump(store, f, ensure_ascii=False)

    def settle(self):
        # Page transitions and the sheet's slide run for a few hundred milliseconds; a picture
        # taken in the middle of one shows half of two pages.
        time.sleep(0.8)

    def capture(self, locale, theme, width, page):
        folder = f"{locale}-{theme}-{width}"
        path = os.path.join(self.screens, folder, f"{page}.png")
        self.ui.screenshot(path)
        self.pictures.append((locale, theme, width, page, os.path.relpath(path, self.screens)))

    def selected_destination(self):
        return next((n.name for n in self.ui.find_all("push button", description="selected")), None)

    def tour(self, locale, theme, width, texts):
        self.ui.close_overlays()
        # Each destination by its shortcut, until one selects nothing new.
        seen = []
        for number in range(1, 10):
            before = self.selected_destination()
            self.ui.key(f"ctrl+{number}")
            try:
                wait_until(lambda: self.selected_destination() not in seen + ([before] if number > 1 else []),
                           f"destination {number}", timeout=3)
            except StepFailed:
                break
            seen.append(self.selected_destination())
            self.settle()
            self.capture(locale, theme, width, f"{number}-{re.sub(r'[^A-Za-z]+', '', seen[-1] or '') or 'page'}")
        self.ui.key("ctrl+1")
        wait_until(lambda: self.selected_destination() == seen[0], "the dashboard again")
        # The notice centre over the dashboard, and the tools sheet.
        notices = self.ui.find_all("push button", texts["noticeCenter"])
        if notices:
            self.ui.press(notices[-1])
            # A sheet beside a wide window, a page of its own in a narrow one.
            self.ui.find("label", texts["noticeCenter"], what="the notice centre")
            self.settle()
            self.capture(locale, theme, width, "notices")
            if self.ui.overlay() is not None:
                self.ui.close_overlays()
            else:
                # The back arrow beside the page's title.
                title = self.ui.top("label", texts["noticeCenter"])
                back = next(n for n in self.ui.walk(title.parent) if n.getRoleName() == "push button")
                self.ui.click(back)
                wait_until(lambda: not self.ui.exists("label", texts["noticeCenter"]), "the notice centre closed")
        tools = self.ui.find_all("push button", description=texts["settings"]) or \
            self.ui.find_all("push button", texts["settings"])
        if tools:
            self.ui.press(tools[-1])
            self.ui.find("label", texts["tools"], what="the tools sheet")
            self.settle()
            self.capture(locale, theme, width, "tools")
            self.ui.close_overlays()

    def run(self):
        shutil.rmtree(self.screens, ignore_errors=True)
        try:
            for step in (self.start, self.sign_in, self.subscription_applied):
                self.step_name = step.__name__
                step()
            for theme in THEMES:
                for locale in LOCALES:
                    self.step_name = f"{locale}-{theme}"
                    log(f"pictures in {locale}, {theme}")
                    self.set_look(locale, theme)
                    self.stack.start_karvo({"KARVO_CORE_FAULTS": self.core_seed})
                    wait_until(self.ui.app, "Karvo in the accessibility tree")
                    texts = catalog(locale)
                    self.ui.resize(*SIZES[0])
                    self.ui.find(name=re.compile("^" + re.escape(texts["nodeSelection"]) + ": "),
                                 what="the signed-in dashboard", timeout=60)
                    # The day's notice pops up on every start; it gets its own picture.
                    try:
                        close = self.ui.find("push button", texts.get("close", "Close"), timeout=10)
                        self.settle()
                        self.capture(locale, theme, SIZES[0][0], "0-notice-popup")
                        self.ui.press(close)
                    except StepFailed:
                        pass
                    for width, height in SIZES:
                        self.ui.resize(width, height)
                        self.settle()
                        self.tour(locale, theme, width, texts)
            self.stack.stop_karvo()
            self.write_index()
            log(f"{len(self.pictures)} pictures in {self.screens}/index.html")
        except StepFailed:
            self.leave_evidence()
            raise
        finally:
            self.stack.close()

    def write_index(self):
        rows = []
        for theme in THEMES:
            for locale in LOCALES:
                for width, _ in SIZES:
                    shots = [p for p in self.pictures if p[:3] == (locale, theme, width)]
                    if not shots:
                        continue
                    cells = "".join(
                        f'<figure><a href="{html.escape(p[4])}"><img src="{html.escape(p[4])}" loading="lazy"></a>'
                        f"<figcaption>{html.escape(p[3])}</figcaption></figure>" for p in shots)
                    rows.append(f"<h2>{locale}, {theme}, {width} px</h2><div class=row>{cells}</div>")
        walk = self.args.walk
        if walk and os.path.isdir(walk):
            shutil.copytree(walk, os.path.join(self.screens, "walk"), dirs_exist_ok=True)
            cells = "".join(
                f'<figure><a href="walk/{name}"><img src="walk/{name}" loading="lazy"></a>'
                f"<figcaption>{html.escape(name[:-4])}</figcaption></figure>" for name in sorted(os.listdir(walk)))
            rows.insert(0, f"<h2>The first day, step by step (English, light)</h2><div class=row>{cells}</div>")
        page = ("<!doctype html><meta charset=utf-8><title>Karvo screenshots</title><style>"
                "body{font-family:sans-serif;margin:16px}figure{display:inline-block;margin:6px;vertical-align:top}"
                "img{max-width:320px;max-height:220px;border:1px solid #ccc}figcaption{font-size:12px}</style>"
                "<h1>Karvo screenshots</h1>" + "".join(rows))
        with open(os.path.join(self.screens, "index.html"), "w", encoding="utf-8") as f:
            f.write(page)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    parser.add_argument("--out", required=True, help="folder for logs")
    parser.add_argument("--screens", required=True, help="folder for the pictures and index.html")
    parser.add_argument("--walk", help="the walkthrough's step pictures, shown first in the index")
    main_guard(Screens(parser.parse_args()).run)


if __name__ == "__main__":
    main()
