#!/usr/bin/env python3
"""spritebench-results end to end, with the real programs and a real browser.

  results_e2e.py run TOOL PROGRAM [--wine RUNNER]  run --repeat 2 with Escape held in each run; checks the
                                                   progress lines, both records against their reports
                                                   (read by tests/e2e/report_check.py), both called cut
                                                   short, and compare
  results_e2e.py cut-short TOOL PROGRAM            run with Escape held from the first frame: every cell 0,
                                                   and run, show and compare call it cut short; run's exit
                                                   code is 1 (nothing measured)
  results_e2e.py failing TOOL                      run --repeat 2 of a program that writes half a report and
                                                   exits 3: both runs kept, marked failed, exit code 1
  results_e2e.py info TOOL [--wine RUNNER] [--api d3d9|d3d11]
                                                   info names llvmpipe and flags it as a software renderer
                                                   (Direct3D 9 under Wine: the adapter and the Wine version)
  results_e2e.py page TOOL                         compare --html of four inputs (one traced) in headless
                                                   Chromium: no console message, one bar per input per cell,
                                                   each traced cell's frames and the line a Theil-Sen fit of
                                                   this script's own draws through them, a screenshot that
                                                   is not blank
  results_e2e.py trace TOOL --api API [--wine RUNNER]
                                                   trace with Escape held after a few seconds: the report, the
                                                   record marked traced and every frame, whose counts are the
                                                   report's, with device times; show gives the cost model;
                                                   a report of the user's own beside the tool is left as it
                                                   was, and nothing is written there
  results_e2e.py trace-failing TOOL                trace from a folder without the sprite: the run is kept,
                                                   marked failed and named, the exit code is 1; a trace into
                                                   the tool's own folder is refused
"""
import argparse
import html
import html.parser
import json
import os
import queue
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
from backends import BACKENDS, DESKTOP_BACKENDS  # noqa: E402
from report_check import parse_report  # noqa: E402
from run_program import REPORTS, check_validation_log, find_window, hold_escape, validated_environment  # noqa: E402

SIZES = ["16->32", "16->64", "16->128", "16->256"]


class Failure(Exception):
    pass


def expect(condition, message):
    if not condition:
        raise Failure(message)


def command(tool, wine):
    return (shlex.split(wine) if wine else []) + [tool]


def host_path(path, wine):
    """Wine maps the host's root to drive Z:."""
    return "Z:" + path.replace("/", "\\") if wine else path


class Lines:
    """Collects a process's standard output line by line in the background."""

    def __init__(self, process):
        self.queue = queue.Queue()
        self.seen = []
        threading.Thread(target=self._read, args=(process.stdout,), daemon=True).start()

    def _read(self, stream):
        for line in stream:
            self.queue.put(line.rstrip("\r\n"))
        self.queue.put(None)

    def wait_for(self, pattern, timeout):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            try:
                line = self.queue.get(timeout=0.2)
            except queue.Empty:
                continue
            if line is None:
                raise Failure(f"output ended before {pattern!r}; seen: {self.seen}")
            self.seen.append(line)
            print(line)
            if re.search(pattern, line):
                return line
        raise Failure(f"no line matching {pattern!r} within {timeout} s; seen: {self.seen}")

    def drain(self):
        while True:
            try:
                line = self.queue.get(timeout=5)
            except queue.Empty:
                return
            if line is None:
                return
            self.seen.append(line)
            print(line)


def record_cells(sequence, fps):
    table = sequence[f"fps{fps}"]
    return {size: table[size] for size in SIZES}, table["collision"]


def check_record_against_report(record, report_path):
    with open(report_path, "rb") as f:
        passes = parse_report(f.read())
    expect(len(record["sequences"]) == 2, "record lacks a sequence")
    for number in (1, 2):
        sequence = record["sequences"][number - 1]
        for fps in (50, 30):
            sizes, collision = record_cells(sequence, fps)
            for size in SIZES:
                expect(sizes[size] == passes[number]["size"][(size, fps)],
                       f"sequence {number} {size} {fps} fps: record {sizes[size]}, report "
                       f"{passes[number]['size'][(size, fps)]}")
            expect(collision == passes[number]["collision"][fps], f"sequence {number} collision {fps} fps differs")


def report_cells(report_path):
    """Every count of both sequences of a report, by tests/e2e/report_check.py."""
    with open(report_path, "rb") as f:
        passes = parse_report(f.read())
    return {number: {fps: [c for size in SIZES for c in passes[number]["size"][(size, fps)]] +
                     passes[number]["collision"][fps] for fps in (50, 30)} for number in (1, 2)}


def program_in_scratch(program, prefix):
    """A copy of the program and its sprite in bin/ of a new scratch folder, and the folder's runs/ path
    for the records: (folder, the copied program, runs)."""
    folder = tempfile.mkdtemp(prefix=prefix)
    bin_dir = os.path.join(folder, "bin")
    os.mkdir(bin_dir)
    target = os.path.join(bin_dir, os.path.basename(program))
    shutil.copy2(program, target)
    shutil.copy2(os.path.join(os.path.dirname(program), "QPlatTrans.png"), bin_dir)
    return folder, target, os.path.join(folder, "runs")


def check_run(tool, program, wine):
    folder, target, out = program_in_scratch(program, "spritebench-results-e2e-")
    code, text, stderr = run_with_escape(
        command(tool, wine) + ["run", "--repeat", "2", "--out", host_path(out, wine), "--progress-every", "1",
                               host_path(target, wine)], None, 1.5, ["run 1 of 2", "run 2 of 2"])
    # Escape ended both runs before their last ramps: cut short, each, whatever they measured; the exit
    # code is 1 only when neither has a count anywhere in its report.
    cells = [report_cells(os.path.join(out, f"run-{run}.txt")) for run in (1, 2)]
    measured = any(c for run in cells for sequence in run.values() for table in sequence.values() for c in table)
    expect(code == (0 if measured else 1), f"exit code {code} (something measured: {measured}): {stderr}")
    for run in (1, 2):
        expect(re.search(rf"^run {run} of 2: sequence 1's tables reached the report after \d+:\d\d$", text, re.M),
               f"run {run}: no line for sequence 1's tables")
        expect(re.search(rf"^run {run} of 2: CUT SHORT \(.*sequence 1 measured .*\) after \d+:\d\d; record ", text,
                         re.M), f"run {run}: not called cut short")
    expect(re.search(r"^run 1 of 2: \d+:\d\d elapsed \(\d+:\d\d in all\), time left known once a run has finished$",
                     text, re.M), "no progress line for run 1")
    expect(re.search(r"^run 2 of 2: \d+:\d\d elapsed \(\d+:\d\d in all\), about \d+:\d\d left$", text, re.M),
           "no progress line with an estimate for run 2")
    expect(re.search(r"^2 runs, 0 complete, 2 cut short, 0 failed; records in ", text, re.M), "no summary line")
    expect(re.search(r"^warning: .*llvmpipe.* software renderer", text, re.M), "no software-renderer warning")

    for run in (1, 2):
        with open(os.path.join(out, f"run-{run}.json"), encoding="utf-8") as f:
            record = json.load(f)
        expect(record["format"] == "spritebench-run" and record["version"] == 1, "not a version 1 run record")
        expect(record["run"] == run and record["runCount"] == 2, "run numbers wrong")
        expect(record["failed"] is False and record["exitCode"] == 0 and record["failure"] == "", "run marked failed")
        expect(record["cutShort"] is True, "run not marked cut short")
        expect(record["program"] == os.path.basename(program), f"program {record['program']}")
        expect(record["driver"] == DRIVERS[os.path.basename(program).removesuffix(".exe")], f"driver {record['driver']}")
        expect(re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ", record["startedUtc"]), record["startedUtc"])
        expect(0 < record["durationSeconds"] < 600, f"duration {record['durationSeconds']}")
        expect(record["machine"]["logicalCores"] >= 1 and record["machine"]["memoryBytes"] > 0, "machine facts")
        expect(bool(record["machine"]["wineVersion"]) == bool(wine), "Wine version wrong")
        expect(record["renderer"] is not None and record["renderer"]["software"] is True,
               f"renderer {record['renderer']} {record['rendererError']}")
        expect(record["report"] == f"run-{run}.txt", "report name")
        check_record_against_report(record, os.path.join(out, record["report"]))
        # Escape held through both sequences: neither reached its last stage.
        expect(record["sequences"][0]["fps30"]["collision"][3] == 0, "sequence 1 ran to its end despite Escape")

    # The records compare as a folder of runs, on the native tool.
    native = tool if not wine else None
    if native:
        done = subprocess.run([native, "compare", out, os.path.join(out, "run-1.txt")], capture_output=True, text=True)
        expect(done.returncode == 0, f"compare failed: {done.stderr}")
        expect("2 runs of " + os.path.basename(program) in done.stdout, done.stdout[:400])
    shutil.rmtree(folder)
    print("run --repeat 2: two records, both complete and equal to their reports")


def check_cut_short(tool, program):
    folder, target, out = program_in_scratch(program, "spritebench-results-cut-")
    errors = tempfile.TemporaryFile(mode="w+")
    process = subprocess.Popen([tool, "run", "--repeat", "1", "--out", out, target], stdout=subprocess.PIPE,
                               stderr=errors, text=True, errors="replace")
    lines = Lines(process)
    try:
        lines.wait_for(r"^run 1 of 1: started ", 180)
        window = find_window("Tarnwick Application", 90)
        # Escape down from the first frame until the run ends: it ends sequence 1 at its first poll
        # and, still held, sequence 2 after its one frame. A press that missed the window is repeated.
        for _ in range(5):
            subprocess.run(["xdotool", "mousemove", "--window", window, "400", "300"], capture_output=True)
            subprocess.run(["xdotool", "windowfocus", "--sync", window], capture_output=True)
            subprocess.run(["xdotool", "keydown", "Escape"], check=True, capture_output=True)
            try:
                lines.wait_for(r"^run 1 of 1: (done|CUT SHORT|FAILED)", 3)
                break
            except Failure:
                continue
            finally:
                subprocess.run(["xdotool", "keyup", "Escape"], capture_output=True)
        else:
            raise Failure("the run did not end with Escape held")
        process.wait(timeout=60)
        lines.drain()
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    errors.seek(0)
    stderr = errors.read()
    text = "\n".join(lines.seen)

    cells = report_cells(os.path.join(out, "run-1.txt"))
    expect(all(c == 0 for sequence in cells.values() for table in sequence.values() for c in table),
           f"a count in a run ended at its first frame: {cells}")
    nothing = "nothing measured, every cell 0: sequence 1 measured no ramp; sequence 2 measured no ramp"
    expect(process.returncode == 1, f"exit code {process.returncode}, expected 1 (nothing measured)")
    expect(re.fullmatch(r"spritebench-results: nothing measured: every cell of the run is 0 .*\n", stderr),
           f"standard error: {stderr!r}")
    expect(re.search(rf"^run 1 of 1: CUT SHORT \({re.escape(nothing)}\) after \d+:\d\d; record ", text, re.M),
           "run not called cut short")
    expect(re.search(r"^1 run, 0 complete, 1 cut short, 0 failed; records in ", text, re.M), "summary wrong")
    expect(f"cut short: run 1 of 1: {nothing}" in text, "not named at the end")
    record_file = os.path.join(out, "run-1.json")
    with open(record_file, encoding="utf-8") as f:
        record = json.load(f)
    expect(record["cutShort"] is True and record["failed"] is False, "record not marked cut short")
    check_record_against_report(record, os.path.join(out, "run-1.txt"))

    done = subprocess.run([tool, "show", record_file], capture_output=True, text=True)
    expect(done.returncode == 0 and f"CUT SHORT: {nothing}" in done.stdout.splitlines()[0],
           f"show: {done.stdout[:400]} {done.stderr}")
    shown = json.loads(subprocess.run([tool, "show", record_file, "--json"], capture_output=True, text=True).stdout)
    expect(shown["reach"]["cutShort"] is True and shown["reach"]["nothingMeasured"] is True,
           f"show --json: {shown.get('reach')}")
    page = os.path.join(folder, "page.html")
    done = subprocess.run([tool, "compare", out, "--html", page], capture_output=True, text=True)
    expect(done.returncode == 0, f"compare: {done.stderr}")
    expect(f"1 run of {os.path.basename(program)} (cut short)" in done.stdout, f"compare: {done.stdout[:600]}")
    expect(f"cut short: {record_file}: {nothing}" in done.stdout, f"compare: {done.stdout[:600]}")
    with open(page, encoding="utf-8") as f:
        expect(f"cut short: {html.escape(record_file)}: {nothing}" in f.read(), "the page does not say it")
    compared = json.loads(subprocess.run([tool, "compare", out, "--json"], capture_output=True, text=True).stdout)
    cut = compared["inputs"][0]["cutShortRuns"]
    expect(len(cut) == 1 and cut[0]["source"] == record_file and cut[0]["nothingMeasured"] is True,
           f"compare --json: {cut}")
    shutil.rmtree(folder)
    print("a run ended by Escape at its first frame: cut short in run, show and compare; exit code 1")


FAKE_PROGRAM = """#!/usr/bin/env python3
import os, sys
os.chdir(os.path.dirname(os.path.abspath(__file__)))
rule = "|" + "-" * 74 + "|"
lines = ["", rule, "|  Morvelli's Tarnwick Speed/Stress Tests" + " " * 34 + "|", rule, "", "", rule,
         "|  Test One : Graphics" + " " * 53 + "|", rule]
row = lambda prefix, n, suffix: "\\t" + prefix + " | ".join(["     100"] * n) + suffix
table = ["\\t" + rule, "\\t| Size   | FPS Lock |  Masked  |  Masked* | Additive | Additive*| Add/Sub* |"]
for size in ["16->32 ", "16->64 ", "16->128", "16->256"]:
    table += ["\\t" + rule, row("|" + size + " | 50 fps   | ", 5, " |"), row("|" + size + " | 30 fps   | ", 5, " |")]
table += ["\\t" + rule, "\\t" + rule, "\\t| Collision Tests   |  16->32  |  16->64  |  16->128 |  16->256 |          |",
          "\\t" + rule, row("| 50 fps            | ", 4, " |          |"), row("| 30 fps            | ", 4, " |          |"),
          "\\t" + rule]
with open("TestData_OpenGL.txt", "wb") as f:
    f.write("".join(line + "\\r\\n" for line in lines + table + ["", ""]).encode())
sys.exit(3)
"""


def check_failing(tool):
    folder = tempfile.mkdtemp(prefix="spritebench-results-fail-")
    program = os.path.join(folder, "bin", "spritebench-gl")
    os.mkdir(os.path.dirname(program))
    with open(program, "w") as f:
        f.write(FAKE_PROGRAM)
    os.chmod(program, 0o755)
    out = os.path.join(folder, "runs")
    environment = dict(os.environ)
    environment.pop("DISPLAY", None)  # no renderer to ask: the runs go ahead and say so
    done = subprocess.run([tool, "run", "--repeat", "2", "--out", out, program], capture_output=True, text=True,
                          env=environment, timeout=120)
    print(done.stdout)
    expect(done.returncode == 1, f"exit code {done.returncode}, expected 1")
    expect("warning: renderer unknown:" in done.stdout, "no word on the missing renderer")
    expect("2 runs, 0 complete, 0 cut short, 2 failed" in done.stdout, "summary wrong")
    for run in (1, 2):
        expect(f"failed: run {run} of 2: exit code 3; report incomplete: run-{run}.txt: line 33:" in done.stdout,
               f"run {run}'s failure not said at the end")
        with open(os.path.join(out, f"run-{run}.json"), encoding="utf-8") as f:
            record = json.load(f)
        expect(record["failed"] is True and record["exitCode"] == 3, "not marked failed")
        expect(record["renderer"] is None and record["rendererError"], "renderer error not kept")
        expect(len(record["sequences"]) == 1, "a failed run keeps only its complete sequence")
        expect(record["sequences"][0]["fps50"]["16->128"] == [100] * 5, "sequence 1's cells lost")
        expect(os.path.exists(os.path.join(out, f"run-{run}.txt")), "report not kept")
    # A folder of failed runs compares as nothing: said, and refused.
    done = subprocess.run([tool, "compare", out], capture_output=True, text=True)
    expect(done.returncode == 1 and "no run that did not fail" in done.stderr, f"compare: {done.stderr}")
    shutil.rmtree(folder)
    print("failed runs kept, marked and named at the end")


DRIVERS = {backend.program: backend.name for backend in BACKENDS}
API_PROGRAMS = {backend.token: backend.program for backend in BACKENDS}
FRAMES_HEADER = ("sequence,stage,sprites,frame_rate,started_ns,submitted_ns,present_called_ns,present_returned_ns,"
                 "device_ns")


def read_frames(path):
    with open(path, encoding="ascii", newline="") as f:
        lines = f.read().split("\n")
    expect(lines[0] == FRAMES_HEADER and lines[-1] == "", f"{path}: not a frames file")
    frames = []
    for line in lines[1:-1]:
        fields = line.split(",")
        expect(len(fields) == 9, f"{path}: {line!r}")
        frames.append([int(v) for v in fields[:8]] + [int(fields[8]) if fields[8] else None])
    return frames


def check_frames_against_report(frames, record):
    """The frames are the body's own: each ramp's sprites grow by 100 from 0, and a ramp that reached its
    30 fps count ended in a frame that drew 100 fewer (the count is what the next frame would draw)."""
    expect(frames and frames[0][0] == 1 and frames[0][1] == 0 and frames[0][2] == 0, f"first frame {frames[:1]}")
    for before, after in zip(frames, frames[1:]):
        expect(after[4] >= before[7], f"frames overlap: {before} {after}")
        if after[0] == before[0] and after[1] == before[1] and after[1] % 2 == 0:
            expect(after[2] == before[2] + 100, f"a ramp's sprites did not grow by 100: {before} {after}")
    for frame in frames:
        expect(frame[4] <= frame[5] <= frame[6] <= frame[7] and 0 <= frame[3] <= 1000, f"frame {frame}")
    checked = 0
    for sequence in record["sequences"]:
        number = sequence["sequence"]
        for fps in (30, 50):
            table = sequence[f"fps{fps}"]
            counts = [c for size in SIZES for c in table[size]] + table["collision"]
            for cell, count in enumerate(counts):
                if count == 0:
                    continue
                ramp = [f for f in frames if f[0] == number and f[1] == 2 * cell]
                expect(ramp, f"sequence {number} cell {cell}: a count {count} without frames")
                if fps == 30:
                    expect(ramp[-1][2] + 100 == count, f"sequence {number} cell {cell}: the ramp's last frame drew "
                           f"{ramp[-1][2]} sprites, the report's 30 fps count is {count}")
                else:
                    expect(any(f[2] + 100 == count for f in ramp), f"sequence {number} cell {cell}: no frame for "
                           f"the 50 fps count {count}")
                checked += 1
    expect(checked > 0, "no ramp reached a count before Escape")
    return checked


def run_with_escape(command_line, environment, wait_seconds, run_labels):
    """Runs the tool and, for each run it starts ("run 1 of 2"), holds Escape `wait_seconds` after its
    window appears until the run ends. Returns the exit code, the lines printed and standard error."""
    # Standard error through a file: under Wine, Wine's own background processes inherit it and outlive
    # the program.
    errors = tempfile.TemporaryFile(mode="w+")
    process = subprocess.Popen(command_line, stdout=subprocess.PIPE, stderr=errors, text=True, errors="replace",
                               env=environment)
    lines = Lines(process)
    try:
        for run_label in run_labels:
            lines.wait_for(rf"^{run_label}: started ", 180)
            window = find_window("Tarnwick Application", 90)
            time.sleep(wait_seconds)
            for _ in range(8):
                hold_escape(window)
                try:
                    lines.wait_for(rf"^{run_label}: (done|CUT SHORT|FAILED)", 10)
                    break
                except Failure:
                    continue
            else:
                raise Failure(f"{run_label} did not end with Escape held")
        process.wait(timeout=120)
        lines.drain()
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    errors.seek(0)
    return process.returncode, "\n".join(lines.seen), errors.read()


def copy_tool(tool, folder):
    bin_dir = os.path.join(folder, "bin")
    os.mkdir(bin_dir)
    target = os.path.join(bin_dir, os.path.basename(tool))
    shutil.copy2(tool, target)
    return bin_dir, target


def folder_state(folder):
    """Every file of a folder with its bytes."""
    state = {}
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), "rb") as f:
            state[name] = f.read()
    return state


def check_trace(tool, api, wine):
    folder = tempfile.mkdtemp(prefix="spritebench-results-trace-")
    bin_dir, target = copy_tool(tool, folder)
    shutil.copy2(os.path.join(os.path.dirname(tool), "QPlatTrans.png"), bin_dir)
    # The user's own report of a direct run, under the name the traced program writes.
    with open(os.path.join(bin_dir, REPORTS[API_PROGRAMS[api]]), "wb") as f:
        f.write(b"a report of the user's own\r\n")
    beside_the_tool = folder_state(bin_dir)
    out = os.path.join(folder, "runs")
    environment, log = (validated_environment(folder) if api == "vulkan" else (None, None))
    code, text, stderr = run_with_escape(
        command(target, wine) + ["trace", "--api", api, "--repeat", "1", "--out", host_path(out, wine),
                                 "--progress-every", "1"], environment, 6, ["run 1 of 1"])
    expect(code == 0, f"exit code {code}: {stderr}")
    expect(re.search(r"^run 1 of 1: started spritebench-\w+(\.exe)? traced at ", text, re.M), "no start line")
    expect(re.search(r"^1 run, 0 complete, 1 cut short, 0 failed; records in ", text, re.M), "no summary line")
    if log:
        check_validation_log(log)
    program = API_PROGRAMS[api] + (".exe" if wine else "")
    with open(os.path.join(out, "run-1.json"), encoding="utf-8") as f:
        record = json.load(f)
    expect(record["traced"] is True and record["frames"] == "run-1.frames.csv", "not marked traced")
    expect(record["program"] == program and record["driver"] == DRIVERS[API_PROGRAMS[api]],
           f"program {record['program']}, driver {record['driver']}")
    expect(record["programPath"].endswith(os.path.basename(tool)), f"programPath {record['programPath']}")
    expect(record["failed"] is False and record["report"] == "run-1.txt", "run marked failed")
    expect(record["cutShort"] is True, "run ended by Escape not marked cut short")
    check_record_against_report(record, os.path.join(out, "run-1.txt"))
    frames = read_frames(os.path.join(out, "run-1.frames.csv"))
    checked = check_frames_against_report(frames, record)
    timed = sum(1 for frame in frames if frame[8] is not None)
    expect(timed >= 0.8 * len(frames), f"only {timed} of {len(frames)} frames have a device time")
    print(f"{len(frames)} frames, {timed} with a device time, {checked} counts found in the frames")
    # The trace ran in its output folder: beside the tool every file is as it was, the user's report too,
    # and the output folder keeps the run's files alone (no sprite or report left from the run).
    expect(folder_state(bin_dir) == beside_the_tool, f"the trace wrote beside the tool: {sorted(os.listdir(bin_dir))}")
    expect(sorted(os.listdir(out)) == ["run-1.frames.csv", "run-1.json", "run-1.txt"],
           f"the output folder holds {sorted(os.listdir(out))}")

    native = tool if not wine else None
    if native:
        done = subprocess.run([native, "show", os.path.join(out, "run-1.json")], capture_output=True, text=True)
        expect(done.returncode == 0 and "Cost model of traced runs" in done.stdout, f"show: {done.stderr}")
        done = subprocess.run([native, "show", os.path.join(out, "run-1.json"), "--json"], capture_output=True,
                              text=True)
        shown = json.loads(done.stdout)
        expect(len(shown["model"]["sequences"]) == 2 and shown["model"]["sequences"][0]["cells"],
               "show --json: no model")
    shutil.rmtree(folder)
    print("trace: report, traced record and every frame kept; the frames are the report's")


def check_trace_failing(tool):
    folder = tempfile.mkdtemp(prefix="spritebench-results-trace-fail-")
    bin_dir, target = copy_tool(tool, folder)  # no sprite beside it
    # Its report would land beside the programs: refused before any run.
    done = subprocess.run([target, "trace", "--api", "gl", "--out", bin_dir], capture_output=True, text=True,
                          timeout=300)
    expect(done.returncode == 1 and done.stderr.count("\n") == 1 and "the programs' folder" in done.stderr,
           f"a trace into the tool's folder: exit code {done.returncode}, {done.stderr!r}")
    expect(os.listdir(bin_dir) == [os.path.basename(target)], f"the refused trace left {os.listdir(bin_dir)}")
    out = os.path.join(folder, "runs")
    done = subprocess.run([target, "trace", "--api", "gl", "--repeat", "2", "--out", out], capture_output=True,
                          text=True, timeout=300)
    print(done.stdout, done.stderr)
    expect(done.returncode == 1, f"exit code {done.returncode}, expected 1")
    expect("2 runs, 0 complete, 0 cut short, 2 failed" in done.stdout, "summary wrong")
    expect('spritebench-gl: cannot load sprite image "QPlatTrans.png"' in done.stderr, "the fault not named")
    for run in (1, 2):
        expect(f"failed: run {run} of 2: exit code 1" in done.stdout, f"run {run}'s failure not said at the end")
        with open(os.path.join(out, f"run-{run}.json"), encoding="utf-8") as f:
            record = json.load(f)
        expect(record["failed"] is True and record["exitCode"] == 1 and record["traced"] is True, "not kept as failed")
        expect(read_frames(os.path.join(out, f"run-{run}.frames.csv")) == [], "frames of a run that drew none")
    shutil.rmtree(folder)
    print("a failed trace is kept, marked and named")


def check_info(tool, wine, api):
    done = subprocess.run(command(tool, wine) + ["info", "--api", api], capture_output=True, text=True, timeout=300)
    print(done.stdout)
    expect(done.returncode == 0, f"exit code {done.returncode}: {done.stderr}")
    expect(re.search(r"^  logical cores +[1-9]", done.stdout, re.M), "no core count")
    if api == "gl":
        expect(re.search(r"^  renderer +llvmpipe", done.stdout, re.M), "llvmpipe not named")
    elif api == "vulkan":
        # lavapipe: Mesa's Vulkan on the processor, the same in a Windows program (Wine hands it on).
        expect(re.search(r"^  device +llvmpipe", done.stdout, re.M), "lavapipe's device not named")
        expect(re.search(r"^  device type +CPU$", done.stdout, re.M), "the device's type not given")
        expect(re.search(r"^  API version +1\.\d+\.\d+$", done.stdout, re.M), "no API version")
        expect(re.search(r"^  driver +llvmpipe, Mesa ", done.stdout, re.M), "no driver name and information")
        expect(re.search(r"^  vendor id +0x10005$", done.stdout, re.M), "no vendor id")
        expect(re.search(r"^  presentation +immediate ", done.stdout, re.M), "no present mode")
    elif api == "d3d11":
        expect(re.search(r"^  adapter +\S", done.stdout, re.M), "no Direct3D 11 adapter")
        expect(re.search(r"^  vendor id +0x[0-9a-f]{4}", done.stdout, re.M), "no vendor id")
        expect(re.search(r"^  feature level +1[01]_[01]$", done.stdout, re.M), "no feature level of 10_0 or higher")
        # Wine's DXGI allows tearing (its factory says so); a flip-model swap chain either way.
        expect(re.search(r"^  presentation +flip (discard|sequential), (tearing allowed|no tearing) ", done.stdout,
                         re.M), "no swap effect and tearing")
        expect(re.search(r"^  drawn by Wine on +llvmpipe", done.stdout, re.M), "Wine's OpenGL renderer not named")
    elif api == "d3d12":
        expect(re.search(r"^  adapter +\S", done.stdout, re.M), "no Direct3D 12 adapter")
        expect(re.search(r"^  feature level +feature level 1[12]_[01], shader model 5\.\d$", done.stdout, re.M),
               "no feature level and shader model")
        expect(re.search(r"^  presentation +flip ", done.stdout, re.M), "no swap effect")
        # Wine's vkd3d draws through Vulkan: the host's Vulkan device underneath is named.
        expect(re.search(r"^  drawn by Wine on +llvmpipe .*\(Vulkan 1\.\d+\.\d+, llvmpipe", done.stdout, re.M),
               "the Vulkan device beneath not named")
    else:
        expect(re.search(r"^  adapter +\S", done.stdout, re.M), "no Direct3D 9 adapter")
        expect(re.search(r"^  vendor id +0x[0-9a-f]{4}", done.stdout, re.M), "no vendor id")
        # Wine makes up the adapter; what draws is the host's OpenGL renderer underneath.
        expect(re.search(r"^  drawn by Wine on +llvmpipe", done.stdout, re.M), "Wine's OpenGL renderer not named")
    expect(re.search(r"^warning: .*llvmpipe.* software renderer: the counts measure the processor, not a GPU\.$",
                     done.stdout, re.M), "llvmpipe not flagged as a software renderer")
    if wine:
        expect(re.search(r"^  under Wine +\d", done.stdout, re.M), "Wine version missing")
    done = subprocess.run(command(tool, wine) + ["info", "--api", api, "--json"], capture_output=True, text=True,
                          timeout=300)
    facts = json.loads(done.stdout)
    expect(facts["renderer"]["software"] is True, "JSON: not flagged as software")
    if api == "vulkan":
        expect(facts["renderer"]["api"] == "Vulkan" and facts["renderer"]["deviceType"] == "CPU",
               f"JSON: {facts['renderer']}")
    if api == "d3d11":
        expect(facts["renderer"]["api"] == "Direct3D 11" and facts["wineOpenGL"] is not None,
               f"JSON: {facts['renderer']}")
    print("info names the renderer and flags it")


def check_adapters(tool, wine):
    """info --adapters under Wine: DXGI's adapters, and for each of the five APIs the adapter it took or
    what it draws on instead."""
    done = subprocess.run(command(tool, wine) + ["info", "--adapters"], capture_output=True, text=True, timeout=600)
    print(done.stdout)
    expect(done.returncode == 0, f"exit code {done.returncode}: {done.stderr}")
    expect(re.search(r"^Adapters \(DXGI, the high-performance adapter first\)$", done.stdout, re.M), "no adapter list")
    adapters = re.findall(r"^  adapter (\d+) +(.+) \((hardware|software), vendor 0x[0-9a-f]{4}.*, device 0x[0-9a-f]{4}, "
                          r"LUID 0x[0-9a-f]{8}:[0-9a-f]{8}, \d+ MB\)$", done.stdout, re.M)
    expect(adapters and adapters[0][0] == "1", f"no adapter described: {adapters}")
    takers = [name.strip() for line in re.findall(r"^    taken by +(.+)$", done.stdout, re.M) for name in line.split(",")]
    names = [backend.name for backend in DESKTOP_BACKENDS]
    others = re.findall(r"^  (" + "|".join(map(re.escape, names)) + r"): +(.+)$", done.stdout, re.M)
    named = sorted(takers + [api for api, _ in others])
    expect(named == sorted(names),
           f"not every API said once which adapter it took: {named}")
    # Wine's Direct3D 9 and 11 are one wined3d adapter: both LUIDs name DXGI's first adapter.
    first = re.search(r"^  adapter 1 .*\n    taken by +(.+)$", done.stdout, re.M)
    expect(first and {"Direct3D 9", "Direct3D 11"} <= {n.strip() for n in first.group(1).split(",")},
           "Direct3D 9 and 11 did not take the first adapter")
    facts = json.loads(subprocess.run(command(tool, wine) + ["info", "--adapters", "--json"], capture_output=True,
                                      text=True, timeout=600).stdout)
    expect(len(facts["adapters"]) == len(adapters) and "Direct3D 11" in facts["adapters"][0]["takenBy"],
           f"JSON: {facts['adapters']}")
    print("info lists the adapters and which API took which")


def fake_record(tables, run, count, renderer):
    return {"format": "spritebench-run", "version": 1, "program": "spritebench-gl", "programPath": "/x/spritebench-gl",
            "driver": "OpenGL", "run": run, "runCount": count, "startedUtc": "2026-12-14T10:00:00Z",
            "durationSeconds": 150.0, "exitCode": 0, "failed": False, "failure": "", "report": "",
            "machine": {"os": "Linux", "osVersion": "6.1", "cpu": "Test CPU", "logicalCores": 2,
                        "memoryBytes": 8589934592, "wineVersion": ""},
            "renderer": {"api": "OpenGL", "vendor": "Mesa", "renderer": renderer, "version": "4.5", "driver": "",
                         "vendorId": 0, "deviceId": 0, "software": "llvmpipe" in renderer},
            "wineOpenGL": None, "rendererError": "", "sequences": tables}


def tables(scale):
    def table(fps):
        base = 8000 if fps == 30 else 5000
        out = {size: [int(base * scale / (i + 1)) // 100 * 100 + 100 * m for m in range(5)]
               for i, size in enumerate(SIZES)}
        out["collision"] = [int(base * scale / (i + 1)) // 100 * 100 for i in range(4)]
        return out
    return [{"sequence": s, "fps50": table(50), "fps30": table(30)} for s in (1, 2)]


def report_text(sequences):
    rule = "|" + "-" * 74 + "|"
    def block(sequence):
        out = ["\t" + rule, "\t| Size   | FPS Lock |  Masked  |  Masked* | Additive | Additive*| Add/Sub* |"]
        for size in SIZES:
            out.append("\t" + rule)
            for fps in (50, 30):
                cells = " | ".join(f"{c:>8}" for c in sequence[f"fps{fps}"][size])
                out.append(f"\t|{size:<7} | {fps} fps   | {cells} |")
        out += ["\t" + rule, "\t" + rule,
                "\t| Collision Tests   |  16->32  |  16->64  |  16->128 |  16->256 |          |", "\t" + rule]
        for fps in (50, 30):
            cells = " | ".join(f"{c:>8}" for c in sequence[f"fps{fps}"]["collision"])
            out.append(f"\t| {fps} fps            | {cells} |          |")
        return out + ["\t" + rule]
    lines = ["", rule, "|  Morvelli's Tarnwick Speed/Stress Tests" + " " * 34 + "|", rule, "", "", rule,
             "|  Test One : Graphics" + " " * 53 + "|", rule] + block(sequences[0]) + \
            ["", "", rule, "|  Test Two : Graphics with really big loop slowing things down            |", rule] + \
            block(sequences[1])
    return "".join(line + "\r\n" for line in lines).encode("ascii")


class Bars(html.parser.HTMLParser):
    """The bar charts' bars by chart and cell; the frame plots' frames and lines by cell and input."""

    def __init__(self):
        super().__init__()
        self.bars = {}
        self.svgs = 0
        self.plots = {}  # cell -> {input: {"frames": [(x, y)], "fit": attrs}}
        self.plot = None
        self.group = None

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "svg":
            self.plot = None
            if attrs.get("class") == "chart":
                self.svgs += 1
            elif attrs.get("class") == "frames":
                self.plot = self.plots.setdefault(attrs["data-cell"], {})
        if tag == "rect" and attrs.get("class") == "bar":
            self.bars.setdefault((self.svgs, attrs["data-cell"]), []).append(attrs["data-input"])
        if tag == "g" and self.plot is not None and "data-input" in attrs and attrs.get("class") is None:
            self.group = self.plot.setdefault(attrs["data-input"], {"frames": [], "fit": None})
        if tag == "circle" and attrs.get("class") == "frame":
            self.group["frames"].append((float(attrs["cx"]), float(attrs["cy"])))
        if tag == "line" and attrs.get("class") == "fit":
            self.group["fit"] = attrs

    def handle_endtag(self, tag):
        if tag == "g":
            self.group = None

    def handle_startendtag(self, tag, attrs):
        self.handle_starttag(tag, attrs)


class Legends(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.texts = []
        self.depth = 0

    def handle_starttag(self, tag, attrs):
        if tag == "g" and dict(attrs).get("class") == "legend":
            self.depth = 1

    def handle_endtag(self, tag):
        if tag == "g":
            self.depth = 0

    def handle_data(self, data):
        if self.depth:
            self.texts.append(data)


def median(values):
    values = sorted(values)
    n = len(values)
    return values[n // 2] if n % 2 else (values[n // 2 - 1] + values[n // 2]) / 2


def theil_sen(points):
    slopes = [(y2 - y1) / (x2 - x1) for i, (x1, y1) in enumerate(points) for (x2, y2) in points[i + 1:] if x2 != x1]
    slope = median(slopes)
    return median([y - slope * x for x, y in points]), slope


def traced_frames():
    """Sequence 1's 24 ramps on lines of their own with a deterministic jitter and, in the fourth, a frame
    stalled by 300 ms; each ramp followed by a cool-down frame; then sequence 2's first frame. Returns the
    frames file's text and, per cell, the (sprites, ms) points a fit takes."""
    rows, points, now = [], {}, 0

    def frame(sequence, stage, sprites, period):
        nonlocal now
        rows.append(f"{sequence},{stage},{sprites},33,{now},{now + period // 2},{now + period * 6 // 10},"
                    f"{now + period * 9 // 10},{period * 3 // 10}")
        now += period

    for cell in range(24):
        fixed, per_sprite = 1_000_000 + 100_000 * cell, 1_500 + 250 * cell
        for j in range(10 + cell % 5):
            period = fixed + per_sprite * 100 * j + ((j * 7919) % 13 - 6) * 50_000 + (300_000_000 if cell == 3 and j == 5 else 0)
            points.setdefault(cell, []).append((100 * j, period / 1e6))
            frame(1, 2 * cell, 100 * j, period)
        frame(1, 2 * cell + 1, 500, 5_000_000)
    frame(2, 0, 0, 1_000_000)
    return FRAMES_HEADER + "\n" + "".join(row + "\n" for row in rows), points


# Counts the cells of the page's cell tables and those whose text the layout put on more than one line.
PROBE = """<script>
const cells = [...document.querySelectorAll("table.cells td")];
const wrapped = cells.filter(td => {
  const range = document.createRange();
  range.selectNodeContents(td);
  return new Set([...range.getClientRects()].map(r => Math.round(r.top))).size > 1;
});
const out = document.createElement("pre");
out.id = "probe";
out.textContent = cells.length + " " + wrapped.length + " " + wrapped.slice(0, 5).map(td => td.textContent).join(" | ");
document.body.appendChild(out);
</script>
"""


def check_page(tool):
    folder = tempfile.mkdtemp(prefix="spritebench-results-page-")
    runs = os.path.join(folder, "runs-a")
    os.mkdir(runs)
    for run, scale in ((1, 1.0), (2, 1.1), (3, 0.95)):
        with open(os.path.join(runs, f"run-{run}.json"), "w") as f:
            json.dump(fake_record(tables(scale), run, 3, "llvmpipe (LLVM 15.0.6, 256 bits)"), f)
    b = tables(0.6)
    b[1]["fps50"]["16->64"][2] = 0  # a cell not reached
    with open(os.path.join(folder, "b.txt"), "wb") as f:
        f.write(report_text(b))
    with open(os.path.join(folder, "c.json"), "w") as f:
        json.dump(fake_record(tables(2.0), 1, 1, "Radeon <RX> & co"), f)
    traced = os.path.join(folder, "runs-traced")
    os.mkdir(traced)
    frames_text, points = traced_frames()
    with open(os.path.join(traced, "run-1.frames.csv"), "w", newline="") as f:
        f.write(frames_text)
    with open(os.path.join(traced, "run-1.json"), "w") as f:
        json.dump(dict(fake_record(tables(1.0), 1, 1, "llvmpipe (LLVM 15.0.6, 256 bits)"), traced=True,
                       frames="run-1.frames.csv"), f)
    page = os.path.join(folder, "page.html")
    done = subprocess.run([tool, "compare", runs, os.path.join(folder, "b.txt"), os.path.join(folder, "c.json"),
                           traced, "--html", page], capture_output=True, text=True)
    expect(done.returncode == 0, f"compare: {done.stderr}")

    browser = ["chromium", "--headless=new", "--no-sandbox", "--disable-gpu", "--enable-logging=stderr", "--v=0",
               f"--user-data-dir={os.path.join(folder, 'profile')}"]
    url = "file://" + page
    dom = subprocess.run(browser + ["--dump-dom", url], capture_output=True, text=True, timeout=120)
    expect(dom.returncode == 0, f"chromium --dump-dom: {dom.stderr[-2000:]}")
    console = [line for line in dom.stderr.splitlines() if ":CONSOLE" in line]
    expect(not console, f"console messages: {console}")
    parser = Bars()
    parser.feed(dom.stdout)
    expect(parser.svgs == 20, f"{parser.svgs} charts, expected 20 (2 sequences x 2 thresholds x 5 tables)")
    expect(len(parser.bars) == 20 * 5 - 2 * 2, f"{len(parser.bars)} chart cells")  # collision charts have 4
    for key, inputs in parser.bars.items():
        expect(sorted(inputs) == ["0", "1", "2", "3"], f"cell {key}: bars for inputs {inputs}")
    # The traced input's 24 cells of sequence 1, each with its frames and the line this script fits.
    cell_names = [f"{size} {mode}" for size in SIZES for mode in ("Masked", "Masked*", "Additive", "Additive*",
                                                                  "Add/Sub*")] + [f"collision {s}" for s in SIZES]
    expect(sorted(parser.plots) == sorted(cell_names), f"frame plots for {sorted(parser.plots)}")
    for cell, name in enumerate(cell_names):
        drawn = parser.plots[name]
        expect(list(drawn) == ["3"], f"{name}: inputs {list(drawn)}")
        expect(len(drawn["3"]["frames"]) == len(points[cell]), f"{name}: {len(drawn['3']['frames'])} frames drawn")
        fixed, slope = theil_sen(points[cell])
        fit = drawn["3"]["fit"]
        expect(abs(float(fit["data-per-sprite-ns"]) - slope * 1e6) <= 1e-5 * slope * 1e6,
               f"{name}: line's slope {fit['data-per-sprite-ns']} ns, Theil-Sen here {slope * 1e6}")
        expect(abs(float(fit["data-fixed-ms"]) - fixed) <= 1e-5 * max(1, abs(fixed)),
               f"{name}: line's fixed part {fit['data-fixed-ms']} ms, Theil-Sen here {fixed}")
    legends = Legends()
    legends.feed(dom.stdout)
    for text in ("A spritebench-gl (OpenGL), runs-a", "B b.txt", "C spritebench-gl (OpenGL), c.json",
                 "D spritebench-gl (OpenGL), runs-traced"):
        expect(text in legends.texts, f"no legend {text!r} among {sorted(set(legends.texts))}")
    expect("Radeon &lt;RX&gt; &amp; co" in dom.stdout, "renderer name not shown or not escaped")
    expect("software renderer" in dom.stdout, "software renderer not flagged")

    # In a window too narrow for the cell tables, no cell of them wraps: a ratio keeps its mark, a median
    # its range. A copy of the page measures, with the browser's own layout, each cell's lines of text.
    with open(page, encoding="utf-8") as f:
        probed = f.read().replace("</body>", PROBE + "</body>")
    probe_page = os.path.join(folder, "probe.html")
    with open(probe_page, "w", encoding="utf-8") as f:
        f.write(probed)
    dom = subprocess.run(browser + ["--window-size=640,800", "--dump-dom", "file://" + probe_page],
                         capture_output=True, text=True, timeout=120)
    found = re.search(r'<pre id="probe">(\d+) (\d+) (.*?)</pre>', dom.stdout, re.S)
    expect(found, f"the probe did not run: {dom.stderr[-2000:]}")
    cells, wrapped = int(found.group(1)), int(found.group(2))
    expect(cells == 2 * 48 * (1 + 2 + 3 * 4), f"{cells} cells measured")  # cell name, A: 2, B..D: 4 each
    expect(wrapped == 0, f"{wrapped} cells wrap onto more lines: {html.unescape(found.group(3))[:600]}")

    shot = os.path.join(folder, "shot.png")
    done = subprocess.run(browser + ["--window-size=1280,5200", f"--screenshot={shot}", url], capture_output=True,
                          text=True, timeout=120)
    expect(done.returncode == 0 and os.path.exists(shot), f"no screenshot: {done.stderr[-2000:]}")
    colours = subprocess.run(["convert", shot, "-format", "%k", "info:"], capture_output=True, text=True, check=True)
    deviation = subprocess.run(["convert", shot, "-colorspace", "gray", "-format", "%[fx:standard_deviation]", "info:"],
                               capture_output=True, text=True, check=True)
    print(f"screenshot: {colours.stdout} colours, grey deviation {deviation.stdout}")
    expect(int(colours.stdout) >= 8 and float(deviation.stdout) > 0.05, "the screenshot is blank")
    if os.environ.get("SPRITEBENCH_KEEP_SCREENSHOT"):
        shutil.copy2(shot, os.environ["SPRITEBENCH_KEEP_SCREENSHOT"])
    shutil.rmtree(folder)
    print("page: 20 charts, one bar per input per cell, 24 frame plots with the lines fitted here, "
          "no console message")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("mode", choices=["run", "cut-short", "failing", "info", "page", "trace", "trace-failing"])
    parser.add_argument("tool")
    parser.add_argument("program", nargs="?")
    parser.add_argument("--wine", help="command line that runs a Windows program (the program is appended)")
    parser.add_argument("--api", default="gl", choices=list(API_PROGRAMS))
    parser.add_argument("--adapters", action="store_true", help="info: check info --adapters in place of --api")
    args = parser.parse_args()
    try:
        if args.mode == "run":
            check_run(args.tool, args.program, args.wine)
        elif args.mode == "cut-short":
            check_cut_short(args.tool, args.program)
        elif args.mode == "failing":
            check_failing(args.tool)
        elif args.mode == "info" and args.adapters:
            check_adapters(args.tool, args.wine)
        elif args.mode == "info":
            check_info(args.tool, args.wine, args.api)
        elif args.mode == "trace":
            check_trace(args.tool, args.api, args.wine)
        elif args.mode == "trace-failing":
            check_trace_failing(args.tool)
        else:
            check_page(args.tool)
    except (Failure, subprocess.TimeoutExpired, OSError, KeyError, ValueError) as error:
        print(f"FAIL: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
