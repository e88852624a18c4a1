#!/usr/bin/env python3
"""Checks a Windows package: the program, the sprite and the README in one folder, and a program that
imports nothing but Windows system DLLs, and of the graphics APIs only its own.

  check_dist.py ZIP PROGRAM_NAME OBJDUMP
"""
import subprocess
import sys
import tempfile
import zipfile

SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "winmm.dll", "opengl32.dll", "d3d9.dll", "msvcrt.dll",
               "advapi32.dll", "shell32.dll", "ole32.dll"}

# Each deliverable carries one back end; importing the other's API would mean it links both.
FOREIGN_GRAPHICS_API = {"spritebench-gl": "d3d9.dll", "spritebench-d3d9": "opengl32.dll"}


def main():
    archive, program, objdump = sys.argv[1:4]
    with zipfile.ZipFile(archive) as z:
        names = sorted(n for n in z.namelist() if not n.endswith("/"))
        expected = sorted(f"{program}/{n}" for n in (f"{program}.exe", "QPlatTrans.png", "README.txt"))
        if names != expected:
            print(f"FAIL: {archive} holds {names}, expected {expected}", file=sys.stderr)
            return 1
        with tempfile.TemporaryDirectory() as folder:
            exe = z.extract(f"{program}/{program}.exe", folder)
            dump = subprocess.run([objdump, "-p", exe], capture_output=True, text=True, check=True).stdout
    dlls = {line.split("DLL Name:")[1].strip().lower() for line in dump.splitlines() if "DLL Name:" in line}
    foreign = dlls - SYSTEM_DLLS
    if foreign:
        print(f"FAIL: {program}.exe needs DLLs that Windows does not ship: {sorted(foreign)}", file=sys.stderr)
        return 1
    other_api = FOREIGN_GRAPHICS_API.get(program)
    if other_api in dlls:
        print(f"FAIL: {program}.exe imports {other_api}, the other back end's graphics API", file=sys.stderr)
        return 1
    print(f"{archive}: {names}; imports {sorted(dlls)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
