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


def check_full_report(passes):
    """What a full run's report must hold, whatever the driver: every ramp of pass 1 measured, counts
    in steps of 100, and no 50 fps count above its 30 fps one."""
    # A ramp always ends by recording its 30 fps count; its 50 fps cell stays 0 only when the average
    # fell from 50 or more straight below 30, which a slow mode on a loaded machine can do.
    for (group, fps), cells in passes[1]["size"].items():
        if fps == 30 and 0 in cells:
            raise ReportError(f"pass 1 row {group} {fps} fps has an empty cell: {cells}")
    if passes[1]["size"][("16->32", 50)][0] == 0:
        raise ReportError("pass 1 recorded no 50 fps count for the lightest stage")
    if 0 in passes[1]["collision"][30]:
        raise ReportError(f"pass 1 collision 30 fps row has an empty cell: {passes[1]['collision'][30]}")
    for number, result in passes.items():
        for group in ("16->32", "16->64", "16->128", "16->256"):
            for c50, c30 in zip(result["size"][(group, 50)], result["size"][(group, 30)]):
                if c50 and c30 and c50 > c30:
                    raise ReportError(f"pass {number} {group}: 50 fps count {c50} above 30 fps count {c30}")
                if c30 % 100 or c50 % 100:
                    raise ReportError(f"pass {number} {group}: counts not multiples of 100")


def check_escape_report(passes):
    """What a run ended by Escape held into pass 2 must hold: neither pass reached its last stage."""
    # Held into pass 2, the key ends it after its first frame; a press repeated because an earlier one
    # missed the window may end it a little later. Either way neither pass reaches its last stage.
    for number in (1, 2):
        if passes[number]["collision"][30][3] != 0:
            raise ReportError(f"pass {number} reached its last stage despite Escape")
