#!/usr/bin/env bash
# Runs one of the end-to-end scripts on a private session bus.
# Usage: run.sh walkthrough.py|screens.py --bin BIN_DIR --out OUT_DIR [options]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

missing=()
for tool in Xvfb xdotool xwd /usr/bin/convert dbus-run-session dbus-send gnome-keyring-daemon secret-tool \
    gsettings /usr/libexec/at-spi-bus-launcher; do
    command -v "$tool" >/dev/null || missing+=("$tool")
done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || missing+=(python3-pyatspi)
if ((${#missing[@]})); then
    echo "missing: ${missing[*]} (scripts/install-deps installs them)"
    # CI must run the walk; elsewhere a machine without the tools skips it.
    if [[ -n "${CI:-}" ]]; then exit 1; fi
    exit 77
fi

exec dbus-run-session -- /usr/bin/python3 "$here/$1" "${@:2}"
