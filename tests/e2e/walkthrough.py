#!/usr/bin/python3
"""A user's first day with Karvo, driven from outside against the demo service and the core.

Usage (on a private session bus):
    dbus-run-session -- tests/e2e/walkthrough.py --bin build/ci/bin --out build/e2e [--only-sign-in]

Each step acts as a user would and then waits for what the user's action must have changed:
files in the private home, requests the demo service received, the desktop's proxy settings,
the processes that run. A failed step leaves its tree and a screenshot in the output folder.
"""

import argparse
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from karvo_e2e import Stack, StepFailed, Ui, log, main_guard, wait_until  # noqa: E402


# Navigation items by their English titles.
NAV = {
    "dashboard": re.compile(r"^(Home|dashboard)$"),
    "proxies": re.compile(r"^(Proxies|proxies)$"),
    "plans": re.compile(r"^(Plans|plans)$"),
    "profile": re.compile(r"^(My Profile|profileDesc)$"),
}


class Walk:
    def __init__(self, arguments):
        self.args = arguments
        self.stack = Stack(arguments.bin, arguments.out)
        self.ui = None
        self.shots = os.path.join(self.stack.out_dir, "walk")
        self.step_name = "start"

    # ---- helpers ----

    def shot(self, name):
        path = self.ui.screenshot(os.path.join(self.shots, f"{name}.png"))
        log(f"screenshot {os.path.relpath(path, self.stack.out_dir)}")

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
        self.stack.start_karvo()
        self.ui = Ui(self.stack)
        wait_until(self.ui.app, "Karvo in the accessibility tree")
        self.ui.resize(1280, 800)

    def sign_in_page(self):
        # A first start in an empty home shows the sign-in page with empty fields.
        email = self.ui.find("text", "Email", what="the e-mail field of the sign-in page")
        self.ui.find("password text", "Password")
        self.ui.find("push button", "Login")
        if self.ui.text_of(email):
            raise StepFailed("the e-mail field of a first start is not empty")
        self.shot("01-sign-in")

    def sign_in(self):
        self.ui.type_into(self.ui.find("text", "Email"), self.stack.demo_email)
        self.ui.type_into(self.ui.find("password text", "Password"), self.stack.demo_password)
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

    def quit(self):
        code = self.stack.stop_karvo()
        if code != 0:
            raise StepFailed(f"Karvo ended with {code}")

    # ---- running ----

    def steps(self):
        steps = [self.start, self.sign_in_page, self.sign_in, self.subscription_applied, self.dashboard]
        steps.append(self.quit)
        return steps

    def run(self):
        try:
            for step in self.steps():
                self.step_name = step.__name__
                log(f"step {self.step_name}")
                step()
            log("walkthrough passed")
        except StepFailed:
            self.leave_evidence()
            raise
        finally:
            self.stack.close()

    def leave_evidence(self):
        if self.ui is None or not self.stack.karvo_running():
            return
        try:
            self.ui.dump(os.path.join(self.stack.out_dir, f"failed-{self.step_name}.tree.txt"))
            self.ui.screenshot(os.path.join(self.stack.out_dir, f"failed-{self.step_name}.png"))
        except Exception as error:  # evidence is a courtesy; the failure itself is reported
            log(f"no evidence of the failure: {error!r}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True, help="folder of Karvo, KarvoCore and karvo-demo-service")
    parser.add_argument("--out", required=True, help="folder for logs and screenshots")
    arguments = parser.parse_args()
    main_guard(Walk(arguments).run)


if __name__ == "__main__":
    main()
