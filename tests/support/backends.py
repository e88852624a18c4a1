"""The graphics back ends, read from the table the build reads (platform/backends.tsv)."""
import collections
import os

Backend = collections.namedtuple("Backend", "token driver name report windows_only windows_dll program")

TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "platform", "backends.tsv")


def read_backends(path=TABLE):
    """Every row, in the table's order; windows_dll is None for an API loaded at run time."""
    rows = []
    with open(path, encoding="utf-8") as f:
        for line in f.read().splitlines():
            if not line or line.startswith("#"):
                continue
            token, driver, name, report, windows_only, dll = line.split("\t")
            rows.append(Backend(token, driver, name, report, windows_only == "yes", None if dll == "-" else dll,
                                f"spritebench-{token}"))
    return rows


BACKENDS = read_backends()
