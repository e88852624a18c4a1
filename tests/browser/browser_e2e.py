#!/usr/bin/env python3
"""End-to-end runs of a browser program's folder in the machine's Chromium (one browser start each,
through run_page.js), with what the page offers checked as the desktop programs' reports are.

  browser_e2e.py full FOLDER RESULTS_TOOL      a whole run: the report downloaded under its name is a
                                               complete report (tests/e2e's checks), the record names it,
                                               the page is titled and sized as the desktop window
  browser_e2e.py escape FOLDER RESULTS_TOOL    Escape held ends both passes early, on a display of scale 2
                                               (the canvas stays 800 x 600 device pixels)
  browser_e2e.py fault ROW FOLDER RESULTS_TOOL a fault: its one line on the page in place of the canvas,
                                               a failed record and no report; ROW no_webgl2,
                                               context_lost, no_webgpu_adapter, device_lost,
                                               device_error or bad_sprite

Every record is read back by `spritebench-results show`.
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
from backends import BACKENDS  # noqa: E402
from report_check import ReportError, check_escape_report, check_full_report, parse_report  # noqa: E402

RUNNER = os.path.join(HERE, "run_page.js")


def run_page(folder, out, *extra, timeout=900):
    # Headless whatever the display: a browser window would take the focus from the tests that press keys.
    done = subprocess.run(["node", RUNNER, "--headless", "--folder", folder, "--out", out, "--timeout", str(timeout),
                           *extra],
                          capture_output=True, text=True, timeout=timeout + 60)
    if done.returncode != 0:
        raise ReportError(f"run_page.js failed ({done.returncode}): {done.stderr.strip()}")
    return json.loads(done.stdout.strip().splitlines()[-1])


def page_flags(backend):
    """What the program's page needs of Chromium: WebGPU is asked for (on SwiftShader here)."""
    return ["--webgpu"] if backend.token == "webgpu" else []


def backend_of(folder):
    name = os.path.basename(os.path.normpath(folder))
    for backend in BACKENDS:
        if backend.browser and backend.program == name:
            return backend
    raise ReportError(f"{name}: not a browser program's folder")


def show(tool, record):
    done = subprocess.run([tool, "show", record], capture_output=True, text=True, timeout=60)
    if done.returncode != 0:
        raise ReportError(f"spritebench-results show refused {record}: {done.stderr.strip()}")
    return done.stdout


def read_record(out, backend):
    path = os.path.join(out, backend.program + "-run.json")
    if not os.path.isfile(path):
        raise ReportError(f"the page offered no run record {os.path.basename(path)}: {os.listdir(out)}")
    with open(path, encoding="utf-8") as f:
        return path, json.load(f)


def check_completed(out, backend, page, record_path, record):
    if page["state"] != "ended":
        raise ReportError(f"the run did not complete: {page}")
    if page["title"] != "Tarnwick Application":
        raise ReportError(f"page title {page['title']!r}")
    if (page["canvas"]["width"], page["canvas"]["height"]) != (800, 600):
        raise ReportError(f"canvas of {page['canvas']['width']} x {page['canvas']['height']} device pixels")
    with open(os.path.join(out, backend.report), "rb") as f:
        passes = parse_report(f.read())
    if record["failed"] or record["report"] != backend.report or record["driver"] != backend.name:
        raise ReportError(f"record: failed {record['failed']}, report {record['report']!r}, driver {record['driver']!r}")
    if record["program"] != backend.program or len(record["sequences"]) != 2:
        raise ReportError(f"record: program {record['program']!r}, {len(record['sequences'])} sequences")
    renderer = record["renderer"] or {}
    if renderer.get("api") != backend.name or not renderer.get("renderer"):
        raise ReportError(f"record renderer {renderer}")
    # The record's cells are the report's, read by the page on its own.
    first = record["sequences"][0]
    if first["fps30"]["16->32"] != passes[1]["size"][("16->32", 30)] or \
            first["fps30"]["collision"] != passes[1]["collision"][30]:
        raise ReportError(f"record cells {first['fps30']} differ from the report's")
    return passes


def check_full(folder, tool):
    backend = backend_of(folder)
    out = tempfile.mkdtemp(prefix="browser-e2e-")
    page = run_page(folder, out, *page_flags(backend))
    record_path, record = read_record(out, backend)
    passes = check_completed(out, backend, page, record_path, record)
    check_full_report(passes)
    if record["cutShort"]:
        raise ReportError("a whole run's record says it was cut short")
    text = show(tool, record_path)
    if "CUT SHORT" in text or "FAILED" in text or backend.name not in text:
        raise ReportError(f"show: {text.splitlines()[:2]}")
    print(f"full run in {record['durationSeconds']} s on {record['renderer']['renderer']}")
    shutil.rmtree(out)


def check_escape(folder, tool):
    backend = backend_of(folder)
    out = tempfile.mkdtemp(prefix="browser-e2e-")
    page = run_page(folder, out, "--escape-after", "2", "--scale", "2", *page_flags(backend))
    record_path, record = read_record(out, backend)
    passes = check_completed(out, backend, page, record_path, record)
    # 800 device pixels are 400 CSS pixels at a device pixel ratio of 2.
    if (page["canvas"]["cssWidth"], page["canvas"]["cssHeight"]) != (400, 300):
        raise ReportError(f"canvas of {page['canvas']['cssWidth']} x {page['canvas']['cssHeight']} CSS pixels at scale 2")
    check_escape_report(passes)
    if not record["cutShort"]:
        raise ReportError("the record of a run ended by Escape is not marked cut short")
    if "CUT SHORT" not in show(tool, record_path):
        raise ReportError("show does not say the run was cut short")
    print("Escape ended both passes early; report complete")
    shutil.rmtree(out)


# Each row: Chromium's arguments beyond the program's own (page_flags), whether those apply, the line.
FAULTS = {
    # Chromium without WebGL 2: the context cannot be had.
    "no_webgl2": (["--chromium-flag", "--disable-webgl2"], True,
                  "{program}: cannot set up WebGL 2: this browser offers no WebGL 2 context"),
    # The context lost in the middle of pass 1 (WEBGL_lose_context): the frame after it stops the run.
    "context_lost": (["--lose-context-after", "3"], True, "{program}: the WebGL 2 context was lost"),
    # Chromium on Linux not asked for WebGPU: it offers no adapter.
    "no_webgpu_adapter": ([], False, "{program}: cannot set up WebGPU: this browser offers no WebGPU adapter"),
    # The device destroyed from the page mid-run, as a lost device goes: the run ends on the next frame.
    "device_lost": (["--destroy-device-after", "4"], True,
                    "{program}: the WebGPU device was lost: Device was destroyed."),
    # A call the device refuses, made on it from the page mid-run: its error, uncaptured, ends the run
    # in one line (the first of the browser's message).
    "device_error": (["--device-error-after", "4"], True,
                     "{program}: WebGPU error: The texture size ([Extent3D width:0, height:0, "
                     "depthOrArrayLayers:1]) or mipLevelCount (1) is empty."),
    # A file picked on the page that is no PNG replaces the sprite, and the loader refuses it.
    "bad_sprite": (["--sprite", "@not_a_png"], True,
                   "{program}: cannot load sprite image \"QPlatTrans.png\": not a PNG file"),
}


def check_fault(row, folder, tool):
    backend = backend_of(folder)
    extra, own_flags, line = FAULTS[row]
    line = line.format(program=backend.program)
    if own_flags:
        extra = extra + page_flags(backend)
    out = tempfile.mkdtemp(prefix="browser-e2e-")
    not_a_png = os.path.join(out, "sprite.png")
    with open(not_a_png, "wb") as f:
        f.write(b"GIF89a this is not a PNG file\n")
    extra = [not_a_png if arg == "@not_a_png" else arg for arg in extra]
    downloads = os.path.join(out, "downloads")
    page = run_page(folder, downloads, *extra, timeout=120)
    if page["state"] != "failed" or page["line"] != line:
        raise ReportError(f"page state {page['state']!r}, line {page['line']!r}; expected {line!r}")
    if not page["canvasHidden"]:
        raise ReportError("the canvas is still shown beside the fault line")
    if os.path.exists(os.path.join(downloads, backend.report)):
        raise ReportError("a failed run offered a report")
    record_path, record = read_record(downloads, backend)
    if not record["failed"] or record["failure"] != line or record["sequences"] or record["report"]:
        raise ReportError(f"record: failed {record['failed']}, failure {record['failure']!r}, report {record['report']!r}")
    if "FAILED: " + line not in show(tool, record_path):
        raise ReportError("show does not name the fault")
    print(f"{row}: {line}")
    shutil.rmtree(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("what", choices=["full", "escape", "fault"])
    parser.add_argument("args", nargs="+")
    options = parser.parse_args()
    try:
        if options.what == "fault":
            row, folder, tool = options.args
            check_fault(row, folder, tool)
        elif options.what == "full":
            check_full(*options.args)
        else:
            check_escape(*options.args)
    except (ReportError, subprocess.TimeoutExpired, ValueError) as error:
        print(f"FAIL: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
