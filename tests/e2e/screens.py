#!/usr/bin/python3
"""Screenshots of Karvo's pages in every theme and language that matter, for people to look at.

Usage (on a private session bus):
    dbus-run-session -- tests/e2e/screens.py --bin build/ci/bin --out build/e2e-screens \
        --screens build/screens [--walk build/e2e/walk]

Signs in once with the demo account (auto sign-in on), then for each theme and language quits
Karvo, sets them in its settings file as the user's choice, starts it again, and at 1280x800 and
600 px wide visits each navigation destination (Ctrl+1...), the tools sheet and the notice centre.
Writes <screens>/<locale>-<theme>-<width>/<page>.png and <screens>/index.html.

--locale takes the pictures of one language only: CI runs one such run per language at the
same time, each with its own X server, bus and home.
"""

import argparse
import json
import os
import re
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from karvo_e2e import (SCREEN_LOCALES, SCREEN_THEMES, SCREEN_WIDTHS, StepFailed, log, main_guard,  # noqa: E402
                       read_text, wait_until, write_screens_index)
from walkthrough import SOURCE, Walk, unnamed_controls  # noqa: E402

SIZES = tuple((width, 800) for width in SCREEN_WIDTHS)
# The close buttons' name, which comes with the widget kit's texts rather than the catalogs.
CLOSE = {"en": "Close", "zh_CN": "关闭", "ru": "Закрыть"}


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
        self.locales = [arguments.locale] if arguments.locale else list(SCREEN_LOCALES)
        self.pictures = 0
        self.unnamed = []
        self.english = catalog("en")

    def set_look(self, locale, theme):
        """Quits Karvo and stores the language and theme as the user's choices."""
        self.stack.stop_karvo()
        path = self.stack.app_file("shared_preferences.json")
        with open(path, encoding="utf-8") as f:
            store = json.load(f)
        config = json.loads(store.get("config") or "{}")
        config.setdefault("appSettingProps", {})["locale"] = locale
        config.setdefault("themeProps", {})["themeMode"] = theme
        store["config"] = json.dumps(config, ensure_ascii=False)
        with open(path, "w", encoding="utf-8") as f:
            json.dump(store, f, ensure_ascii=False)

    def settle(self):
        # A page switch or a new size is drawn a moment after the tree tells of it.
        self.ui.still()

    def capture(self, locale, theme, width, page):
        folder = f"{locale}-{theme}-{width}"
        path = os.path.join(self.screens, folder, f"{page}.png")
        self.ui.screenshot(path, still=True)
        self.pictures += 1
        self.check_language(f"{folder} {page}", locale)

    def sign_in_pictures(self):
        """The sign-in page in this run's languages, light and dark; in Russian also a sign-in
        that fails on the network, whose message must be Russian through and through. Ends on
        the English sign-in page, where the signing in starts."""
        for locale in self.locales:
            texts = catalog(locale)
            for theme in SCREEN_THEMES:
                self.set_look(locale, theme)
                self.stack.start_karvo({"KARVO_CORE_FAULTS": self.core_seed})
                wait_until(self.ui.app, "Karvo in the accessibility tree")
                self.ui.find("text", texts["email"], what=f"the sign-in page in {locale}", timeout=60)
                self.ui.resize(*SIZES[0])
                self.settle()
                self.capture(locale, theme, SIZES[0][0], "00-sign-in")
            if locale == "ru":
                self.failed_sign_in(locale, texts)
        self.set_look("en", SCREEN_THEMES[0])
        self.stack.start_karvo({"KARVO_CORE_FAULTS": self.core_seed})
        wait_until(self.ui.app, "Karvo in the accessibility tree")
        self.ui.find("text", "Email", what="the sign-in page in English", timeout=60)
        self.ui.resize(*SIZES[0])

    def failed_sign_in(self, locale, texts):
        # The service hangs up on the sign-in request, as a broken network does.
        self.stack.admin("rules", {"method": "POST", "path": "/api/v1/passport/auth/login", "drop": True})
        self.ui.type_into(self.ui.find("text", texts["email"]), self.stack.demo_email)
        self.ui.type_into(self.ui.find("password text", texts["password"]), self.stack.demo_password)
        self.ui.press(self.ui.find("push button", texts["login"]))
        # Said as the sign-in words a failed connection, or as the transfer's own failure.
        said = re.compile(".*(" + "|".join(re.escape(texts[key]) for key in (
            "cannotConnectToServer", "connectionClosedByServer", "networkRequestFailed")) + ")")
        message = self.ui.find(name=said, what="the sign-in's network failure in the user's words", timeout=60)
        words = self.language_check(locale).english_words(message.name)
        if words:
            self.misworded.append(f"{locale} failed sign-in: {words} in '{message.name}'")
        self.capture(locale, SCREEN_THEMES[-1], SIZES[0][0], "00-sign-in-failed")
        # Gone before the service answers again, so that no retry signs this run in.
        self.stack.stop_karvo()
        self.stack.admin("reset", {})

    def check_names(self, where, texts):
        """Every control on screen has a name, and in the interface language: an English text
        whose translation differs is a name left untranslated (only phrases: a single word may
        be a proxy's or a plan's own name)."""
        foreign = frozenset(text for key, text in self.english.items()
                            if " " in text and texts.get(key) and texts[key] != text)
        top = self.ui.overlay() or self.ui.frame()
        self.unnamed += [f"{where}: {fault}" for fault in unnamed_controls(self.ui, top, foreign)]

    def tour(self, locale, theme, width, texts):
        self.ui.close_overlays()
        # Each destination by its shortcut.
        destinations = self.ui.destinations(texts["selected"])
        names = [node.name for node in destinations]

        def selected():
            return next((node.name for node in destinations if node.description == texts["selected"]), None)
        for number, name in enumerate(names, start=1):
            self.ui.key(f"ctrl+{number}")
            wait_until(lambda: selected() == name, f"destination {number} ({name})")
            self.capture(locale, theme, width, f"{number}-{re.sub(r'[^A-Za-z]+', '', name or '') or 'page'}")
            if theme == SCREEN_THEMES[0]:
                self.check_names(f"{locale} {width} {name}", texts)
        self.ui.key("ctrl+1")
        wait_until(lambda: selected() == names[0], "the dashboard again")
        # The page is drawn a moment after the selection changes: a click before can miss.
        self.settle()
        # The notice centre over the dashboard, and the tools sheet.
        notices = self.ui.find_all("push button", texts["noticeCenter"])
        if notices:
            self.ui.press(notices[-1])
            # A sheet beside a wide window, a page of its own in a narrow one. On a busy machine
            # a click can still land before the window takes it: then the user clicks again.
            try:
                self.ui.find("label", texts["noticeCenter"], what="the notice centre", timeout=10)
            except StepFailed:
                log("the notice centre did not open: pressing its button again")
                self.ui.press(self.ui.top("push button", texts["noticeCenter"]))
                self.ui.find("label", texts["noticeCenter"], what="the notice centre")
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
            self.capture(locale, theme, width, "tools")
            if theme == SCREEN_THEMES[0]:
                self.check_names(f"{locale} {width} tools", texts)
            self.ui.close_overlays()

    def run(self):
        # Only this run's folders: the other languages' runs write beside it at the same time.
        for theme in SCREEN_THEMES:
            for locale in self.locales:
                for width, _ in SIZES:
                    shutil.rmtree(os.path.join(self.screens, f"{locale}-{theme}-{width}"), ignore_errors=True)
        try:
            for step in (self.start, self.sign_in_pictures, self.sign_in, self.subscription_applied):
                self.step_name = step.__name__
                step()
            for theme in SCREEN_THEMES:
                for locale in self.locales:
                    self.step_name = f"{locale}-{theme}"
                    log(f"pictures in {locale}, {theme}")
                    self.set_look(locale, theme)
                    fetched = len(self.requests("/user/notice/fetch", "GET"))
                    self.stack.start_karvo({"KARVO_CORE_FAULTS": self.core_seed})
                    wait_until(self.ui.app, "Karvo in the accessibility tree")
                    texts = catalog(locale)
                    self.ui.find(name=re.compile("^" + re.escape(texts["nodeSelection"]) + ": "),
                                 what="the signed-in dashboard", timeout=60)
                    # Sized once the dashboard is there: until then, start-up gives the window
                    # its stored size and place again, over a size given before.
                    self.ui.resize(*SIZES[0])
                    # The day's notice pops up on every start, once its list has come; it gets its
                    # own picture. Waited for: on a busy machine it can come seconds later, and
                    # then it would cover the pages of the tour.
                    self.wait_request("/user/notice/fetch", "GET", after=fetched, what="the notices to be fetched")
                    close = self.ui.find("push button", CLOSE[locale], what="the notice pop-up")
                    self.capture(locale, theme, SIZES[0][0], "0-notice-popup")
                    self.ui.press(close)
                    wait_until(lambda: not self.ui.exists("push button", CLOSE[locale]),
                               "the notice pop-up to close")
                    for width, height in SIZES:
                        self.ui.resize(width, height)
                        self.settle()
                        self.tour(locale, theme, width, texts)
            self.stack.stop_karvo()
            self.ui.pictures_written()
            write_screens_index(self.screens, self.args.walk)
            log(f"{self.pictures} pictures in {self.screens}/index.html")
            self.report_misworded()
            if self.unnamed:
                raise StepFailed("controls a screen reader cannot name in the interface language:\n  "
                                 + "\n  ".join(dict.fromkeys(self.unnamed)))
        except StepFailed:
            self.leave_evidence()
            raise
        finally:
            self.stack.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    parser.add_argument("--out", required=True, help="folder for logs")
    parser.add_argument("--screens", required=True, help="folder for the pictures and index.html")
    parser.add_argument("--walk", help="the walkthrough's step pictures, shown first in the index")
    parser.add_argument("--locale", choices=SCREEN_LOCALES, help="only this language (default: all)")
    main_guard(Screens(parser.parse_args()).run)


if __name__ == "__main__":
    main()
