#!/usr/bin/env python3
"""Faults around the real program: each row runs it in a scratch folder with one thing broken and checks
the exit code, the one line on standard error naming what failed, and what is left of the report.

  fault_matrix.py PROGRAM ROW [--wine RUNNER]   run one row (see ROWS); ROW `list` names them. With
                                               --wine, a Windows program runs through RUNNER (the rows
                                               that need no X server tricks: WINE_ROWS)
"""
import os
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from report_check import ReportError  # noqa: E402
from run_program import (command, escape_until_exit, find_window, report_name, scratch_copy, start_xvfb,  # noqa: E402
                         stop_xvfb)

TESTDATA = os.environ.get("SPRITEBENCH_TESTDATA_DIR", "")


WINE = None  # command line that runs a Windows program, set by --wine


def run(target, folder, env=None, timeout=120, preexec=None):
    return subprocess.run(command(target, WINE), cwd=folder, env=env, capture_output=True, timeout=timeout,
                          preexec_fn=preexec)


def expect_failure(done, program, message, prefix_only=False):
    name = os.path.basename(program).removesuffix(".exe")
    if done.returncode == 0:
        raise ReportError(f"exit code 0, expected a failure; stderr {done.stderr!r}")
    if done.returncode < 0:
        raise ReportError(f"killed by signal {-done.returncode}; stderr {done.stderr!r}")
    # A Windows console program ends its lines with CR LF.
    expected = f"{name}: {message}{chr(13) if WINE else ''}\n".encode()
    if prefix_only:
        if not done.stderr.startswith(expected.rstrip(b"\r\n")) or done.stderr.count(b"\n") != 1:
            raise ReportError(f"stderr {done.stderr!r}, expected one line starting {expected!r}")
    elif done.stderr != expected:
        raise ReportError(f"stderr {done.stderr!r}, expected {expected!r}")
    if done.stdout:
        raise ReportError(f"printed to standard output: {done.stdout!r}")


def expect_no_report(folder, program):
    if os.path.exists(os.path.join(folder, report_name(program))):
        raise ReportError("a report was created although the run never started")


def replace_image(folder, make):
    path = os.path.join(folder, "QPlatTrans.png")
    os.remove(path)
    make(path)


LARGE_SPRITE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "perf", "scripts",
                            "make_large_sprite.py")


def large_sprite(path):
    """A 256 x 256 opaque sprite: every stage reaches 30 fps at the ramp's first counts, so pass 1 runs whole
    in a few seconds instead of a minute or two, and what the row breaks comes after it just the same."""
    subprocess.run([sys.executable, LARGE_SPRITE, "opaque", "256", path], check=True)


def image_row(message, make):
    def row(program):
        folder, target = scratch_copy(program)
        replace_image(folder, make)
        done = run(target, folder)
        expect_failure(done, program, f'cannot load sprite image "QPlatTrans.png": {message}')
        expect_no_report(folder, program)
        shutil.rmtree(folder)
    return row


def write_bytes(data):
    return lambda path: open(path, "wb").write(data)


def truncated_copy(path):
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "QPlatTrans.png"),
              "rb") as f:
        data = f.read()
    with open(path, "wb") as f:
        f.write(data[: len(data) // 2])


def testdata_copy(name):
    return lambda path: shutil.copy(os.path.join(TESTDATA, "hostile", name), path)


def report_is_directory(program):
    folder, target = scratch_copy(program)
    os.mkdir(os.path.join(folder, report_name(program)))
    done = run(target, folder)
    expect_failure(done, program, f'cannot create report "{report_name(program)}": Is a directory')
    shutil.rmtree(folder)


def run_escaped(target, folder, preexec=None):
    """Starts the program and holds Escape at once: pass 1 ends early and pass 2 after one frame."""
    process = subprocess.Popen(command(target, WINE), cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               preexec_fn=preexec)
    try:
        window = find_window("Tarnwick Application", 60)
        time.sleep(0.5)
        escape_until_exit(process, window)
        out, err = process.communicate(timeout=120)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    return subprocess.CompletedProcess(process.args, process.returncode, out, err)


def report_on_full_device(program):
    folder, target = scratch_copy(program)
    os.symlink("/dev/full", os.path.join(folder, report_name(program)))
    done = run_escaped(target, folder)
    expect_failure(done, program, f'cannot write report "{report_name(program)}": No space left on device')
    shutil.rmtree(folder)


def limit_file_size_after_pass_1():
    # Pass 1's header and tables take 2133 bytes; the limit falls inside pass 2's tables. Writes past
    # it fail with EFBIG instead of killing the process.
    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
    resource.setrlimit(resource.RLIMIT_FSIZE, (3072, 3072))


def report_fails_after_pass_1(program):
    folder, target = scratch_copy(program)
    done = run_escaped(target, folder, preexec=limit_file_size_after_pass_1)
    expect_failure(done, program, f'cannot write report "{report_name(program)}": File too large')
    with open(os.path.join(folder, report_name(program)), "rb") as f:
        data = f.read()
    lines = data.split(b"\r\n")
    if len(data) != 3072 or lines[7] != b"|  Test One : Graphics" + b" " * 53 + b"|" or lines[29] != b"\t|" + b"-" * 74 + b"|":
        raise ReportError(f"pass 1's header and tables are not intact ({len(data)} bytes)")
    shutil.rmtree(folder)


def no_display(program):
    folder, target = scratch_copy(program)
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    done = run(target, folder, env=env)
    if done.returncode != 1 or not done.stderr.startswith(f"{os.path.basename(program)}: cannot open the X display".encode()):
        raise ReportError(f"exit {done.returncode}, stderr {done.stderr!r}")
    if done.stderr.count(b"\n") != 1:
        raise ReportError(f"more than one line on standard error: {done.stderr!r}")
    expect_no_report(folder, program)
    shutil.rmtree(folder)


def run_on_display_without_glx(program):
    folder, target = scratch_copy(program)
    server, display = start_xvfb("-extension", "GLX")
    try:
        done = run(target, folder, env=dict(os.environ, DISPLAY=display))
    finally:
        stop_xvfb(server)
    return folder, done


def display_without_glx(program):
    folder, done = run_on_display_without_glx(program)
    name = os.path.basename(program).encode()
    if done.returncode != 1 or not done.stderr.startswith(name + b": ") or done.stderr.count(b"\n") != 1 \
            or b"GLX" not in done.stderr:
        raise ReportError(f"exit {done.returncode}, stderr {done.stderr!r}")
    expect_no_report(folder, program)
    shutil.rmtree(folder)


def display_goes_away(program):
    folder, target = scratch_copy(program)
    server, display = start_xvfb()
    process = subprocess.Popen([target], cwd=folder, env=dict(os.environ, DISPLAY=display),
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    try:
        found = subprocess.run(["sh", "-c", f"for i in $(seq 100); do DISPLAY={display} xdotool search --name "
                                f"'Tarnwick Application' && exit 0; sleep 0.1; done; exit 1"], capture_output=True)
        if found.returncode != 0:
            raise ReportError("the window never appeared")
        time.sleep(1.0)
        server.kill()
        server.wait()
        out, err = process.communicate(timeout=30)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
        stop_xvfb(server)
    expect_failure(subprocess.CompletedProcess([], process.returncode, out, err), program,
                   "lost the connection to the X display")
    shutil.rmtree(folder)


def no_vulkan_loader(program):
    """The loader library cannot be loaded: natively a libvulkan.so.1 found first that needs a library
    that is not there; under Wine, vulkan-1.dll turned off."""
    folder, target = scratch_copy(program)
    if WINE:
        env = dict(os.environ, WINEDLLOVERRIDES="mscoree,mshtml,vulkan-1=")
        message = "no Vulkan on this system: cannot load vulkan-1.dll"
    else:
        libraries = os.path.join(folder, "lib")
        os.mkdir(libraries)
        source = os.path.join(libraries, "empty.c")
        open(source, "w").write("int spritebench_nothing;\n")
        subprocess.run(["cc", "-shared", "-fPIC", "-o", os.path.join(libraries, "libgone.so"), source], check=True)
        subprocess.run(["cc", "-shared", "-fPIC", "-o", os.path.join(libraries, "libvulkan.so.1"), source,
                        "-Wl,--no-as-needed", "-L" + libraries, "-lgone"], check=True)
        os.remove(os.path.join(libraries, "libgone.so"))
        env = dict(os.environ, LD_LIBRARY_PATH=libraries)
        message = "no Vulkan on this system: cannot load libvulkan.so.1"
    done = run(target, folder, env=env)
    expect_failure(done, program, message, prefix_only=True)
    expect_no_report(folder, program)
    shutil.rmtree(folder)


def vulkan_loader_beside_program(program):
    """Under Wine, a vulkan-1.dll beside the program that is not the loader (tests/e2e/not_a_vulkan_loader.cpp):
    the program takes the system's from the system folder and runs (Escape held), silent and exit 0, where a
    plain LoadLibrary would take the one beside it and stop."""
    folder, target = scratch_copy(program)
    shutil.copy(os.environ["SPRITEBENCH_NOT_A_VULKAN_LOADER"], os.path.join(folder, "vulkan-1.dll"))
    done = run_escaped(target, folder)
    if done.returncode != 0 or done.stderr:
        raise ReportError(f"exit code {done.returncode}, stderr {done.stderr!r}; expected a silent run")
    if not os.path.exists(os.path.join(folder, report_name(program))):
        raise ReportError("no report was written")
    shutil.rmtree(folder)


# What a program says without a Vulkan device: Wine's Direct3D 12 runs on Vulkan, and its device
# creation fails.
NO_VULKAN_DEVICE = {
    "spritebench-vulkan": "no Vulkan device: the Vulkan loader finds no driver",
    "spritebench-d3d12": "no Direct3D 12 device at feature level 11_0: D3D12CreateDevice failed: 0x80004005 (E_FAIL)",
}


def no_vulkan_device(program):
    """The loader finds no driver: its list of drivers names a file that does not exist."""
    folder, target = scratch_copy(program)
    env = dict(os.environ, VK_ICD_FILENAMES=os.path.join(folder, "no-such-driver.json"))
    done = run(target, folder, env=env)
    expect_failure(done, program, NO_VULKAN_DEVICE[os.path.basename(program).removesuffix(".exe")])
    expect_no_report(folder, program)
    shutil.rmtree(folder)


def device_lost_in_pass_2(program):
    """The device is lost once pass 2 has begun (a test layer answers every submit with
    VK_ERROR_DEVICE_LOST from then on): one line naming the call, exit 1, pass 1's tables kept whole. Pass 1
    runs whole, on the large sprite."""
    folder, target = scratch_copy(program)
    replace_image(folder, large_sprite)
    layers = os.path.abspath(os.environ.get("SPRITEBENCH_VULKAN_TEST_LAYERS", ""))
    if not os.path.exists(os.path.join(layers, "spritebench_lose_device_layer.json")):
        raise ReportError(f"no device-losing layer in {layers!r} (SPRITEBENCH_VULKAN_TEST_LAYERS)")
    trigger = os.path.join(folder, "lose-the-device")
    env = dict(os.environ, VK_LAYER_PATH=layers, VK_INSTANCE_LAYERS="VK_LAYER_SPRITEBENCH_lose_device",
               SPRITEBENCH_LOSE_DEVICE_FILE=trigger)
    report = os.path.join(folder, report_name(program))
    process = subprocess.Popen(command(target, WINE), cwd=folder, env=env, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE)
    try:
        wait_for_pass_2(process, report)
        open(trigger, "w").close()
        out, err = process.communicate(timeout=120)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    expect_failure(subprocess.CompletedProcess([], process.returncode, out, err), program,
                   "vkQueueSubmit failed: VK_ERROR_DEVICE_LOST")
    expect_pass_1_kept(report)
    shutil.rmtree(folder)


def no_d3d12_dll(program):
    """d3d12.dll cannot be loaded (turned off in Wine): one line naming it, before anything is measured."""
    folder, target = scratch_copy(program)
    env = dict(os.environ, WINEDLLOVERRIDES="mscoree,mshtml,d3d12=")
    done = run(target, folder, env=env)
    expect_failure(done, program, "cannot set up Direct3D 12: d3d12.dll cannot be loaded (error 126)")
    expect_no_report(folder, program)
    shutil.rmtree(folder)


def wait_for_pass_2(process, report):
    deadline = time.monotonic() + 600
    while time.monotonic() < deadline:
        if os.path.exists(report) and b"Test Two" in open(report, "rb").read():
            return
        if process.poll() is not None:
            raise ReportError("the program ended before pass 2")
        time.sleep(0.05)
    raise ReportError("pass 2 never started")


def expect_pass_1_kept(report, counted=True):
    """Pass 1's header and tables and pass 2's header, whole, and nothing after them; with `counted`, pass 1
    ran whole and its rows hold counts."""
    with open(report, "rb") as f:
        data = f.read()
    lines = data.split(b"\r\n")
    # Pass 1: 9 header lines and 21 table lines, then pass 2's 5 header lines, each with CR LF.
    if len(lines) != 36 or lines[-1] != b"":
        raise ReportError(f"{len(lines) - 1} lines on disk, expected 35")
    if not lines[9].startswith(b"\t|---") or not lines[29].startswith(b"\t|---") or b"Test Two" not in lines[33]:
        raise ReportError("pass 1's tables are not intact")
    rows = [line.split(b"|")[3:-1] for line in lines[12:14]] + [line.split(b"|")[2:-2] for line in lines[27:29]]
    for cells in rows:
        if len(cells) < 4 or not all(c.strip().isdigit() for c in cells):
            raise ReportError(f"pass 1 row is not whole: {cells!r}")
        if counted and not any(int(c) for c in cells):
            raise ReportError(f"pass 1 row has no counts: {cells!r}")


def no_d3d11_dll(program):
    """Direct3D 11 turned off in Wine: the program starts (it imports none of it) and names the DLL."""
    dll_missing(program, "d3d11", "no Direct3D 11 on this system: d3d11.dll cannot be loaded (error 126)")


def no_d3d_compiler(program):
    dll_missing(program, "d3dcompiler_47",
                "no Direct3D shader compiler on this system: d3dcompiler_47.dll cannot be loaded (error 126)")


def dll_missing(program, dll, message):
    if not WINE:
        raise ReportError("a row for Windows programs under Wine")
    folder, target = scratch_copy(program)
    done = run(target, folder, env=dict(os.environ, WINEDLLOVERRIDES=f"mscoree,mshtml,{dll}="))
    expect_failure(done, program, message)
    expect_no_report(folder, program)
    shutil.rmtree(folder)


def wine_display_without_glx(program):
    """Wine's DXGI and Direct3D 11 draw with the display's OpenGL: on a display without GLX, DXGI refuses."""
    folder, done = run_on_display_without_glx(program)
    expect_failure(done, program, "cannot set up DXGI: CreateDXGIFactory2 failed: 0x887A0004 (DXGI_ERROR_UNSUPPORTED)")
    expect_no_report(folder, program)
    shutil.rmtree(folder)


# The reason each test build's device gives: Direct3D 11's filter answers GetDeviceRemovedReason too;
# Direct3D 12's device is really still there and says S_OK.
REMOVED_REASON = {"spritebench-d3d11": "0x887A0006 (DXGI_ERROR_DEVICE_HUNG)",
                  "spritebench-d3d12": "0x00000000 (S_OK)"}


def device_removed_in_pass_2(program):
    """A Direct3D program's test build (tests/dxgi, one source for Direct3D 11 and 12), whose result filter
    removes the device at the first Present after pass 2's header reached the report; Escape held ends pass 1
    early. One line naming the call, its result and the device's reason, exit 1, pass 1's tables and pass 2's
    header whole."""
    folder, target = scratch_copy(program)
    report = os.path.join(folder, report_name(program))
    done = run_escaped(target, folder)
    reason = REMOVED_REASON[os.path.splitext(os.path.basename(program))[0]]
    expect_failure(done, program,
                   "IDXGISwapChain::Present failed: 0x887A0005 (DXGI_ERROR_DEVICE_REMOVED); device removed: " + reason)
    expect_pass_1_kept(report, counted=False)
    shutil.rmtree(folder)


def present_fails_in_pass_2(program):
    """The Direct3D 9 program's test build (tests/d3d9), whose result filter answers the first Present after
    pass 2's header reached the report with D3DERR_DRIVERINTERNALERROR; Escape held ends pass 1 early. One line
    naming the call and its result, exit 1, pass 1's tables and pass 2's header whole."""
    folder, target = scratch_copy(program)
    report = os.path.join(folder, report_name(program))
    done = run_escaped(target, folder)
    expect_failure(done, program, "IDirect3DDevice9::Present failed: 0x88760827 (D3DERR_DRIVERINTERNALERROR)")
    expect_pass_1_kept(report, counted=False)
    shutil.rmtree(folder)


def killed_in_pass_2(program):
    """Killed once pass 2 has begun: pass 1's tables, written whole before it, stay on disk."""
    folder, target = scratch_copy(program)
    replace_image(folder, large_sprite)
    report = os.path.join(folder, report_name(program))
    process = subprocess.Popen([target], cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        wait_for_pass_2(process, report)
        process.kill()
        process.wait()
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    expect_pass_1_kept(report)
    shutil.rmtree(folder)


ROWS = {
    "image_missing": image_row("no such file", lambda path: None),
    "image_directory": image_row("is a directory", os.mkdir),
    "image_not_png": image_row("not a PNG file", write_bytes(b"GIF89a this is not a png" * 10)),
    "image_truncated": image_row("file is truncated", truncated_copy),
    "image_empty": image_row("file is empty", write_bytes(b"")),
    "image_huge_header": image_row("image of 100000 x 100000 pixels is larger than the 16384 x 16384 limit",
                                   testdata_copy("huge_header_truncated_idat.png")),
    "report_directory": report_is_directory,
    "report_full_device": report_on_full_device,
    "report_fails_after_pass_1": report_fails_after_pass_1,
    "no_display": no_display,
    "display_without_glx": display_without_glx,
    "display_goes_away": display_goes_away,
    "killed_in_pass_2": killed_in_pass_2,
    "no_vulkan_loader": no_vulkan_loader,
    "vulkan_loader_beside_program": vulkan_loader_beside_program,
    "no_d3d12_dll": no_d3d12_dll,
    "no_vulkan_device": no_vulkan_device,
    "device_lost_in_pass_2": device_lost_in_pass_2,
    "no_d3d11_dll": no_d3d11_dll,
    "no_d3d_compiler": no_d3d_compiler,
    "wine_display_without_glx": wine_display_without_glx,
    "device_removed_in_pass_2": device_removed_in_pass_2,
    "present_fails_in_pass_2": present_fails_in_pass_2,
}


# Rows whose faults lie in code the Windows builds share with Linux (image loading, report stream), run
# the same way under Wine.
WINE_ROWS = ["image_missing", "image_directory", "image_not_png", "image_truncated", "image_empty",
             "image_huge_header", "report_directory"]


def main():
    global WINE
    args = sys.argv[1:]
    if "--wine" in args:
        at = args.index("--wine")
        WINE = args[at + 1]
        del args[at:at + 2]
    if len(args) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    program, row = args
    if row == "list":
        print(";".join(ROWS))
        return 0
    try:
        ROWS[row](program)
    except (ReportError, subprocess.TimeoutExpired) as error:
        print(f"FAIL {row}: {error}", file=sys.stderr)
        return 1
    print(f"{row}: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
