"""What the benchmarks that start Karvo as karvo_bench_footprint does share.

Copied beside them into the binaries' folder, where each finds it as a module of its own folder.
"""

import importlib.machinery
import os
import types


def load_footprint(bin_dir):
    """karvo_bench_footprint in `bin_dir` as a module: its runs, readings and settings.

    It is a script without the .py suffix (configured into the binaries' folder), so it is
    loaded from its path rather than imported by name.
    """
    path = os.path.join(bin_dir, "karvo_bench_footprint")
    loader = importlib.machinery.SourceFileLoader("karvo_bench_footprint", path)
    module = types.ModuleType(loader.name)
    module.__file__ = path
    loader.exec_module(module)
    return module
