#!/usr/bin/env python3
"""End-to-end runs of a real spritebench program in a scratch copy of its folder.

  run_program.py full PROGRAM [--wine RUNNER]   a full run: exit 0, silent, a complete report in which
                                                every ramp cell of pass 1 is non-zero and 50 fps <= 30 fps;
                                                on a private Xvfb, so that full runs need not wait for one
                                                another nor for the tests on the shared display
  run_program.py escape PROGRAM [--wine RUNNER] Escape held through the X server ends both passes early

The Vulkan program runs under the Khronos validation layer (natively and under Wine, whose Vulkan is
the host's), which logs to a file of the scratch folder: the run fails on any line in it. Under Wine, the
Direct3D 11 program runs with Wine's error channels of its layers on (WINE_ERROR_CHANNELS): the run fails
on any error Wine reports there.
"""
import argparse
import os
import select
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from backends import BACKENDS  # noqa: E402
from report_check import ReportError, check_escape_report, check_full_report, parse_report  # noqa: E402


def scratch_copy(program):
    folder = tempfile.mkdtemp(prefix="spritebench-e2e-")
    source = os.path.dirname(os.path.abspath(program))
    target = os.path.join(folder, os.path.basename(program))
    shutil.copy2(program, target)
    shutil.copy2(os.path.join(source, "QPlatTrans.png"), folder)
    return folder, target


REPORTS = {backend.program: backend.report for backend in BACKENDS}


def start_xvfb(*extra):
    """A private Xvfb, which picks a free display number itself (-displayfd), so tests that start one at the
    same time never take the same. Returns the server and its DISPLAY."""
    read, write = os.pipe()
    try:
        server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x768x24", "-nolisten",
                                   "tcp", *extra], pass_fds=(write,), stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
    finally:
        os.close(write)
    with os.fdopen(read) as numbers:
        ready, _, _ = select.select([numbers], [], [], 30)
        number = numbers.readline().strip() if ready else ""
    if not number.isdigit():
        server.kill()
        server.wait()
        raise ReportError("cannot start a private Xvfb")
    return server, f":{number}"


def stop_xvfb(server):
    if server.poll() is None:
        server.terminate()
    server.wait()


def report_name(program):
    return REPORTS[os.path.basename(program).removesuffix(".exe")]


def is_vulkan(program):
    return os.path.basename(program).removesuffix(".exe") == "spritebench-vulkan"


# The Wine debug channels whose errors fail a program's run under Wine: those of the layers it draws through.
WINE_ERROR_CHANNELS = {"spritebench-d3d11": ["d3d11", "dxgi", "wined3d"]}


def wine_environment(program, wine, env):
    """`env` (None: this process's) with Wine's error channels of the program's layers on, under Wine."""
    channels = WINE_ERROR_CHANNELS.get(os.path.basename(program).removesuffix(".exe"))
    if not wine or not channels:
        return env
    return dict(env or os.environ, WINEDEBUG="-all," + ",".join("err+" + channel for channel in channels))


def check_wine_errors(stderr):
    errors = [line for line in stderr.decode(errors="replace").splitlines() if ":err:" in line]
    if errors:
        raise ReportError(f"Wine reported {len(errors)} errors, the first: {errors[0]}")


def command(target, wine):
    return shlex.split(wine) + [target] if wine else [target]


def validated_environment(folder):
    """The environment that puts the validation layer under a Vulkan program, with its settings and
    log in `folder`; the log's path is the second value."""
    log = os.path.join(folder, "validation.log")
    with open(os.path.join(folder, "vk_layer_settings.txt"), "w") as f:
        f.write("khronos_validation.debug_action = VK_DBG_LAYER_ACTION_LOG_MSG\n"
                f"khronos_validation.log_filename = {log}\n"
                "khronos_validation.report_flags = error,warn,perf\n"
                "khronos_validation.enables = VK_VALIDATION_FEATURE_ENABLE_SYNCHRONIZATION_VALIDATION_EXT\n")
    return dict(os.environ, VK_INSTANCE_LAYERS="VK_LAYER_KHRONOS_validation", VK_LAYER_SETTINGS_PATH=folder), log


def check_validation_log(log):
    # The layer creates its log when it loads: no log means no layer, and then nothing was checked.
    if not os.path.exists(log):
        raise ReportError("the Vulkan validation layer did not load (no log)")
    with open(log, "rb") as f:
        messages = f.read()
    if messages:
        raise ReportError(f"Vulkan validation: {messages[:2000].decode(errors='replace')}")


def check_full(program, wine, timeout):
    folder, target = scratch_copy(program)
    env, log = validated_environment(folder) if is_vulkan(program) else (None, None)
    env = wine_environment(program, wine, env)
    server, display = start_xvfb()
    try:
        started = time.monotonic()
        # Started from another folder: the program must find its image and write beside itself.
        done = subprocess.run(command(target, wine), cwd=tempfile.gettempdir(), env=dict(env or os.environ,
                              DISPLAY=display), capture_output=True, timeout=timeout)
        seconds = time.monotonic() - started
    finally:
        stop_xvfb(server)
    if done.returncode != 0:
        raise ReportError(f"exit code {done.returncode}, stderr: {done.stderr.decode(errors='replace')}")
    if done.stdout:
        raise ReportError(f"printed to standard output: {done.stdout[:200]!r}")
    if done.stderr and not wine:
        raise ReportError(f"printed to standard error: {done.stderr[:200]!r}")
    check_wine_errors(done.stderr)
    if log:
        check_validation_log(log)
    with open(os.path.join(folder, report_name(program)), "rb") as f:
        passes = parse_report(f.read())
    check_full_report(passes)
    print(f"full run in {seconds:.1f} s")
    for number in (1, 2):
        for key, cells in passes[number]["size"].items():
            print(f"pass {number} {key[0]:>7} {key[1]} fps: {cells}")
        for fps, cells in passes[number]["collision"].items():
            print(f"pass {number} collision {fps} fps: {cells}")
    shutil.rmtree(folder)


def hold_escape(window):
    """Presses Escape through XTEST (a real key event for the focused window) and holds it."""
    # Wine's windows take keys when the pointer is over them or after an explicit focus.
    subprocess.run(["xdotool", "mousemove", "--window", window, "400", "300"], check=False, capture_output=True)
    subprocess.run(["xdotool", "windowfocus", "--sync", window], check=False, capture_output=True)
    subprocess.run(["xdotool", "keydown", "Escape"], check=True, capture_output=True)
    time.sleep(0.5)
    # The program may already have ended and closed its window.
    subprocess.run(["xdotool", "keyup", "Escape"], check=False, capture_output=True)


def escape_until_exit(process, window, attempts=5):
    """Holds Escape until the program ends; a press that landed before the window took the focus is
    repeated."""
    for _ in range(attempts):
        hold_escape(window)
        try:
            process.wait(timeout=5)
            return
        except subprocess.TimeoutExpired:
            pass


def find_window(title, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = subprocess.run(["xdotool", "search", "--name", title], capture_output=True, text=True)
        if found.returncode == 0 and found.stdout.split():
            return found.stdout.split()[0]
        time.sleep(0.1)
    raise ReportError(f"no window titled {title!r} appeared")


def check_escape(program, wine, timeout):
    """Escape held while pass 1 runs ends it at once; still held at pass 2's first poll, it ends pass 2
    too, and the program finishes with a complete report."""
    folder, target = scratch_copy(program)
    env, log = validated_environment(folder) if is_vulkan(program) else (None, None)
    env = wine_environment(program, wine, env)
    # Standard error goes to a file: Wine's messages could fill a pipe that nobody reads until the end.
    errors = open(os.path.join(folder, "stderr.txt"), "w+b")
    process = subprocess.Popen(command(target, wine), cwd=folder, env=env, stdout=subprocess.PIPE, stderr=errors)
    try:
        window = find_window("Tarnwick Application", 60)
        time.sleep(1.0)
        escape_until_exit(process, window)
        process.wait(timeout=timeout)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    errors.seek(0)
    stderr = errors.read()
    errors.close()
    if process.returncode != 0:
        raise ReportError(f"exit code {process.returncode}: {stderr.decode(errors='replace')}")
    check_wine_errors(stderr)
    if log:
        check_validation_log(log)
    with open(os.path.join(folder, report_name(program)), "rb") as f:
        passes = parse_report(f.read())
    check_escape_report(passes)
    print("Escape ended both passes early; report complete")
    shutil.rmtree(folder)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("mode", choices=["full", "escape"])
    parser.add_argument("program")
    parser.add_argument("--wine", help="command line that runs a Windows program (the program is appended)")
    parser.add_argument("--timeout", type=float, default=900)
    args = parser.parse_args()
    try:
        (check_full if args.mode == "full" else check_escape)(args.program, args.wine, args.timeout)
    except (ReportError, subprocess.TimeoutExpired) as error:
        print(f"FAIL: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
