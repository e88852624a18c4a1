"""The graphics back ends, read from the table the build reads (platform/backends.tsv)."""
import collections
import os

Backend = collections.namedtuple("Backend", "token driver name report windows_only browser windows_dll program")

TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "platform", "backends.tsv")


def read_backends(path=TABLE):
    """Every row, in the table's order; windows_dll is None for an API loaded at run time (or none)."""
    rows = []
    with open(path, encoding="utf-8") as f:
        for line in f.read().splitlines():
            if not line or line.startswith("#"):
                continue
            token, driver, name, report, system, dll = line.split("\t")
            rows.append(Backend(token, driver, name, report, system == "windows", system == "browser",
                                None if dll == "-" else dll, f"spritebench-{token}"))
    return rows


BACKENDS = read_backends()
# The programs a desktop build makes and its tools run (a browser program is a web page).
DESKTOP_BACKENDS = [backend for backend in BACKENDS if not backend.browser]
