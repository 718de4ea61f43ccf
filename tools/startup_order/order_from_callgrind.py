#!/usr/bin/python3
"""Writes the start-up order of the application library's functions (app/startup_order.txt).

Usage: order_from_callgrind.py LIBAPP CALLGRIND_DUMP... > app/startup_order.txt

The linker lays App's functions out in that order (app/CMakeLists.txt), so that the code a start
runs sits together instead of across the whole library: the kernel maps a page's neighbours
with each page that is touched, so scattered start-up code made nearly all of the library
resident. Functions the first dump ran come first, then those the next one added, and so on.

tools/startup_order/take_dumps.py takes the dumps below on its own (private X server, demo service,
a first start with the built-in settings too). By hand (with the environment of scripts/demo, on a display):
    valgrind --tool=callgrind --dump-instr=no --callgrind-out-file=/tmp/karvo.cg build/ci/bin/Karvo
    callgrind_control -d     # the sign-in page is shown
    (sign in with the demo account; close today's notice)
    callgrind_control -d     # the dashboard is still
    (open every main page)
    callgrind_control -d
    tools/startup_order/order_from_callgrind.py build/ci/lib/libApp.so /tmp/karvo.cg.1 /tmp/karvo.cg.2 \
        /tmp/karvo.cg.3 > app/startup_order.txt
Names that no longer exist are passed over; new start-up code lands behind the listed code until
the list is taken again. Each stage's functions are followed by their cold parts (the code GCC
moves out of line: what throws and what handles errors), which callgrind does not name but a
start runs when something fails, as a first start's service checks do; the C runtime's code
that runs when the library is loaded comes first of all.

--then LIST puts the names of an earlier list after those of the dumps, in its order: a stage
retaken alone (the sign-in page, say) keeps the later stages of the earlier take:
    tools/startup_order/order_from_callgrind.py build/ci/lib/libApp.so /tmp/karvo.cg.1 \
        --then app/startup_order.txt > /tmp/order.txt && mv /tmp/order.txt app/startup_order.txt
Under valgrind everything runs some fifty times slower: wait for the sign-in page's service
check to end (its log line) before the first dump.
"""

import re
import subprocess
import sys


def library_functions(dump, library):
    """The names of the functions of `library` that ran in a callgrind dump."""
    names, objects = {}, {}
    current_object = None
    ran = set()
    with open(dump, errors="replace") as f:
        for line in f:
            m = re.match(r"^(c?ob)=\((\d+)\)(?: (.*))?$", line.rstrip("\n"))
            if m:
                kind, ident, path = m.groups()
                if path:
                    objects[ident] = path
                if kind == "ob":
                    current_object = objects.get(ident)
                continue
            m = re.match(r"^(c?fn)=\((\d+)\)(?: (.*))?$", line.rstrip("\n"))
            if m:
                kind, ident, name = m.groups()
                if name:
                    names[ident] = name
                if kind == "fn" and current_object and current_object.endswith(library):
                    ran.add(names.get(ident))
    ran.discard(None)
    return {re.sub(r"'\d+$", "", name) for name in ran}


# Code callgrind does not see run: the loader's calls when the library is loaded and unloaded
# (crtbegin), and what the core's process runs between its fork and its exec, sharing the
# application's memory.
UNSEEN_RUNS = ("deregister_tm_clones", "register_tm_clones", "__do_global_dtors_aux", "frame_dummy",
               "_ZNSt17_Function_handlerIFvvEZN5karvo11CoreProcess5startERK7QStringEUlvE_E9_M_invokeERKSt9_Any_data")


def symbols(library):
    """Demangled name to mangled names, in address order, of the library's functions (their
    cold parts left out)."""
    def nm(*flags):
        out = subprocess.run(["nm", "--defined-only", "-n", *flags, library], capture_output=True, text=True, check=True)
        return [line.split(" ", 2) for line in out.stdout.splitlines()]
    mangled, demangled = nm(), nm("-C")
    table = {}
    for (_, kind, raw), (_, _, pretty) in zip(mangled, demangled):
        if kind.lower() in ("t", "w") and not raw.endswith(".cold"):
            table.setdefault(pretty, []).append(raw)
            # Names the demangler gives up on stay as they are.
            if raw != pretty:
                table.setdefault(raw, []).append(raw)
    return table


def main():
    arguments = sys.argv[1:]
    earlier = []
    if "--then" in arguments:
        at = arguments.index("--then")
        with open(arguments[at + 1]) as f:
            earlier = [line.strip() for line in f if line.strip()]
        del arguments[at:at + 2]
    library, dumps = arguments[0], arguments[1:]
    table = symbols(library)
    address = {}
    for raws in table.values():
        for raw in raws:
            address.setdefault(raw, len(address))
    out = subprocess.run(["nm", "--defined-only", library], capture_output=True, text=True, check=True).stdout
    cold = {line.rsplit(" ", 1)[-1] for line in out.splitlines() if line.endswith(".cold")}
    written = set(UNSEEN_RUNS)
    for raw in UNSEEN_RUNS:
        print(raw)
    for dump in dumps:
        group = set()
        for name in library_functions(dump, library.rsplit("/", 1)[-1]):
            group.update(raw for raw in table.get(name, []) if raw not in written)
        ordered = sorted(group, key=address.get)
        for raw in ordered:
            print(raw)
        for raw in ordered:
            if raw + ".cold" in cold:
                print(raw + ".cold")
        written |= group
    for raw in earlier:
        if raw not in written:
            print(raw)
            written.add(raw)


if __name__ == "__main__":
    main()
