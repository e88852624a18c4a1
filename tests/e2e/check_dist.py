#!/usr/bin/env python3
"""Checks a Windows package: the program, the results companion, the sprite and the README in one folder,
and programs that import nothing but Windows system DLLs; the deliverable imports of the graphics APIs
only its own. Vulkan, Direct3D 11 and 12, DXGI and the shader compiler are loaded when a program starts,
so no program, the companion included, imports them. The README names the program the zip holds and no
other deliverable, and ends every line in CR LF, for Windows' editors.

  check_dist.py ZIP PROGRAM_NAME OBJDUMP
"""
import os
import re
import subprocess
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from backends import DESKTOP_BACKENDS  # noqa: E402

SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "winmm.dll", "opengl32.dll", "d3d9.dll", "msvcrt.dll",
               "advapi32.dll", "shell32.dll", "ole32.dll"}

# Loaded at run time, so that a program starts where one is missing and says which: never imported.
LOADED_AT_RUN_TIME = {"vulkan-1.dll", "d3d11.dll", "d3d12.dll", "dxgi.dll", "d3dcompiler_47.dll"}

# Each deliverable carries one back end: it imports its own graphics DLL, where its API has one, and no
# other back end's, which would mean it links more than one. (The companion carries all of them: it names
# any renderer.)
OWN_GRAPHICS_API = {backend.program: {backend.windows_dll} - {None} for backend in DESKTOP_BACKENDS}
FOREIGN_GRAPHICS_API = {program: set().union(*OWN_GRAPHICS_API.values()) - own
                        for program, own in OWN_GRAPHICS_API.items()}


def readme_problem(readme, program):
    """What is wrong with a zip's README, or None."""
    lines = readme.split(b"\r\n")
    if lines[-1] != b"":
        return "does not end in CR LF"
    bare = [n + 1 for n, line in enumerate(lines) if b"\n" in line or b"\r" in line]
    if bare:
        return f"has a line ending other than CR LF at line {bare[0]}"
    text = readme.decode("utf-8")
    named = set(re.findall(r"spritebench-[a-z0-9]+\.exe", text)) - {"spritebench-results.exe"}
    if named != {f"{program}.exe"}:
        return f"names {sorted(named)}, not {program}.exe alone"
    return None


def main():
    archive, program, objdump = sys.argv[1:4]
    with zipfile.ZipFile(archive) as z:
        names = sorted(n for n in z.namelist() if not n.endswith("/"))
        executables = [f"{program}.exe", "spritebench-results.exe"]
        expected = sorted(f"{program}/{n}" for n in executables + ["QPlatTrans.png", "README.txt"])
        if names != expected:
            print(f"FAIL: {archive} holds {names}, expected {expected}", file=sys.stderr)
            return 1
        readme = z.read(f"{program}/README.txt")
        problem = readme_problem(readme, program)
        if problem:
            print(f"FAIL: {archive}: README.txt {problem}", file=sys.stderr)
            return 1
        dlls = set()
        with tempfile.TemporaryDirectory() as folder:
            for name in executables:
                exe = z.extract(f"{program}/{name}", folder)
                dump = subprocess.run([objdump, "-p", exe], capture_output=True, text=True, check=True).stdout
                needed = {line.split("DLL Name:")[1].strip().lower() for line in dump.splitlines() if "DLL Name:" in line}
                loaded = needed & LOADED_AT_RUN_TIME
                if loaded:
                    print(f"FAIL: {name} imports {sorted(loaded)}, which it must load at run time", file=sys.stderr)
                    return 1
                foreign = needed - SYSTEM_DLLS
                if foreign:
                    print(f"FAIL: {name} needs DLLs that Windows does not ship: {sorted(foreign)}", file=sys.stderr)
                    return 1
                deliverable = name == f"{program}.exe"
                missing_api = OWN_GRAPHICS_API[program] - needed if deliverable else set()
                if missing_api:
                    print(f"FAIL: {name} does not import {sorted(missing_api)}, its own graphics API", file=sys.stderr)
                    return 1
                foreign_api = needed & FOREIGN_GRAPHICS_API[program] if deliverable else set()
                if foreign_api:
                    print(f"FAIL: {name} imports {sorted(foreign_api)}, another back end's graphics API",
                          file=sys.stderr)
                    return 1
                dlls |= needed
    print(f"{archive}: {names}; imports {sorted(dlls)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
