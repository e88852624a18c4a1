"""Reads a spritebench report and checks its shape: 56 CR LF lines, the fixed lines in place, and the
numbers of both passes' tables."""

RULE = "|" + "-" * 74 + "|"
SIZE_ROWS = ["16->32 ", "16->64 ", "16->128", "16->256"]


class ReportError(Exception):
    pass


def parse_report(data: bytes):
    """Returns {pass: {"size": {(group, fps): [5 counts]}, "collision": {fps: [4 counts]}}}."""
    if not data.endswith(b"\r\n"):
        raise ReportError("report does not end with CR LF")
    lines = data[:-2].split(b"\r\n")
    if len(lines) != 56:
        raise ReportError(f"report has {len(lines)} lines, expected 56")
    if any(b"\n" in line or b"\r" in line for line in lines):
        raise ReportError("stray line ending inside a line")
    text = [line.decode("ascii") for line in lines]
    if text[1] != RULE or "Morvelli's Tarnwick Speed/Stress Tests" not in text[2]:
        raise ReportError("title block missing")
    if "Test One : Graphics" not in text[7] or "Test Two : Graphics with really big loop" not in text[33]:
        raise ReportError("pass headers missing")
    passes = {}
    for number, start in ((1, 9), (2, 35)):
        table = text[start:start + 21]
        for line in table:
            if not line.startswith("\t") or len(line) != 77:
                raise ReportError(f"table line of wrong shape: {line!r}")
        result = {"size": {}, "collision": {}}
        for group_index, group in enumerate(SIZE_ROWS):
            for offset, fps in ((1, 50), (2, 30)):
                line = table[2 + 3 * group_index + offset]
                if not line.startswith(f"\t|{group} | {fps} fps   | "):
                    raise ReportError(f"unexpected row {line!r}")
                cells = line[22:-2].split(" | ")
                result["size"][(group.strip(), fps)] = [int(c) for c in cells]
        for offset, fps in ((18, 50), (19, 30)):
            line = table[offset]
            if not line.startswith(f"\t| {fps} fps            | "):
                raise ReportError(f"unexpected collision row {line!r}")
            cells = line[22:-13].split(" | ")
            result["collision"][fps] = [int(c) for c in cells]
        passes[number] = result
    return passes
