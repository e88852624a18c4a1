#!/usr/bin/env python3
"""Every package a build needs is named in scripts/install_deps.sh for the command that builds it.

What a build needs is read from the build itself, not from the script: each preset is configured into
a scratch folder, and the files its generated build reads are collected (the tools and libraries on
its command lines, the CMake modules and package configurations it was made from, the link targets of
its folders of header links, the libraries the compiler links by default and by -l), then mapped to
their Debian packages with dpkg -S. A package counts as named when the command's list names it or one
of the list's packages depends on it (Depends and Pre-Depends, recursively), for apt installs those
too; a Recommends does not count, as install_deps.sh installs none. A case with a package taken off
the list shows that such a package is caught.

  build_packages_test.py SOURCE_DIR SCRATCH_DIR
"""
import os
import re
import shutil
import subprocess
import sys

# Preset configured, and the install_deps.sh commands whose packages must cover its build.
CASES = [
    ("linux-programs", ["run gl", "run vulkan", "run --backports-lavapipe vulkan"]),
    ("windows-programs", ["run d3d9", "run d3d11", "run d3d12", "run gl-windows", "run vulkan-windows"]),
    ("linux", ["test"]),
    ("windows", ["test"]),
    ("fuzz", ["test"]),
    ("web-programs", ["run webgl"]),
    ("web", ["test"]),
]
# A list with one package taken off, which the check must report: (preset, command, package).
TAKEN_OFF = [
    ("linux-programs", "run gl", "libopengl-dev"),
    ("windows-programs", "run d3d11", "libz-mingw-w64-dev"),
    ("linux", "test", "libbenchmark-dev"),
]

ABSOLUTE = re.compile(r"(?<![\w.$/-])(/(?:usr|lib|bin|sbin|opt|etc)/[^\s'\";:$)]+)")
LINK_FLAG = re.compile(r"(?<!\S)-l([A-Za-z0-9_+.-]+)")


def cache_value(cache, name):
    match = re.search(rf"^{re.escape(name)}:[A-Z]+=(.*)$", cache, re.M)
    return match.group(1) if match else ""


def compiler_setting(build, name):
    """A list from CMakeFiles/<version>/CMake<LANG>Compiler.cmake, over every language."""
    values = []
    files = os.path.join(build, "CMakeFiles")
    for version in os.listdir(files):
        for language in ("C", "CXX"):
            path = os.path.join(files, version, f"CMake{language}Compiler.cmake")
            if os.path.isfile(path):
                with open(path) as f:
                    match = re.search(rf'set\({re.escape(name.replace("LANG", language))} "(.*)"\)', f.read())
                if match and match.group(1):
                    values += match.group(1).split(";")
    return values


def files_read(source, build):
    """Absolute paths outside the source and build trees that the configured build reads."""
    with open(os.path.join(build, "CMakeCache.txt")) as f:
        cache = f.read()
    text = ""
    for name in ("build.ninja", os.path.join("CMakeFiles", "rules.ninja")):
        with open(os.path.join(build, name)) as f:
            text += f.read()
    paths = set(ABSOLUTE.findall(text))
    for name in ("CMAKE_MAKE_PROGRAM", "CMAKE_COMMAND", "CMAKE_C_COMPILER", "CMAKE_CXX_COMPILER",
                 "CMAKE_RC_COMPILER"):
        if cache_value(cache, name):
            paths.add(cache_value(cache, name))
    # Folders of links to the build machine's headers (the cross build's window on them).
    for folder, dirs, files in os.walk(build):
        for name in dirs + files:
            link = os.path.join(folder, name)
            if os.path.islink(link) and os.path.isabs(os.readlink(link)):
                paths.add(os.readlink(link))
    # Libraries linked by name, by the build and by the compiler itself, where the compiler finds them.
    names = set(LINK_FLAG.findall(text)) | set(compiler_setting(build, "CMAKE_LANG_IMPLICIT_LINK_LIBRARIES"))
    folders = compiler_setting(build, "CMAKE_LANG_IMPLICIT_LINK_DIRECTORIES")
    for name in sorted(names):
        if "/" in name or name.startswith("-"):
            continue
        for folder in folders:
            found = [os.path.join(folder, f"lib{name}{suffix}") for suffix in (".so", ".dll.a", ".a")]
            found = [path for path in found if os.path.exists(path)]
            if found:
                paths.add(found[0])
                break
    roots = (os.path.realpath(source) + os.sep, os.path.realpath(build) + os.sep)
    return sorted(p for p in paths if os.path.exists(p) and not os.path.realpath(p).startswith(roots))


def owners(paths):
    """{path: packages} for the paths dpkg knows, by the path itself or else by what it links to
    (folders only when one package owns them: a folder many packages share says nothing)."""
    def query(names):
        found = {}
        out = subprocess.run(["dpkg-query", "-S", *names], capture_output=True, text=True).stdout
        for line in out.splitlines():
            packages, _, path = line.partition(": ")
            if path in names:
                found.setdefault(path, set()).update(p.strip().split(":")[0] for p in packages.split(","))
        return {path: names for path, names in found.items() if not (os.path.isdir(path) and len(names) > 1)}

    result = query(set(paths))
    linked = {os.path.realpath(p): p for p in paths if p not in result and os.path.realpath(p) != p}
    for real, names in query(set(linked)).items():
        result[linked[real]] = names
    return result


def listed(source, command):
    out = subprocess.run([os.path.join(source, "scripts", "install_deps.sh"), "--list", *command.split()],
                         capture_output=True, text=True, check=True).stdout
    return out.split()


def closure(packages):
    """The packages and everything they depend on, as apt installs it without recommends."""
    out = subprocess.run(["apt-cache", "depends", "--recurse", "--no-recommends", "--no-suggests",
                          "--no-conflicts", "--no-breaks", "--no-replaces", "--no-enhances", *packages],
                         capture_output=True, text=True, check=True).stdout
    return {line.split(":")[0] for line in out.splitlines() if line and not line[0].isspace()} | set(packages)


def missing(needs, packages):
    """(package, path) for every needed file whose package the list does not bring."""
    reached = closure(packages)
    return sorted({(" or ".join(sorted(names)), path) for path, names in needs.items() if not names & reached})


def configure(source, scratch, preset):
    build = os.path.join(scratch, preset)
    shutil.rmtree(build, ignore_errors=True)
    result = subprocess.run(["cmake", "-S", source, "--preset", preset, "-B", build],
                            capture_output=True, text=True)
    if result.returncode != 0:
        print(f"FAIL {preset}: configuring failed\n{result.stdout[-2000:]}{result.stderr[-2000:]}")
        return None
    return owners(files_read(source, build))


def main():
    source, scratch = sys.argv[1:3]
    failures = 0
    needs = {}
    for preset, commands in CASES:
        needs[preset] = configure(source, scratch, preset)
        if needs[preset] is None:
            failures += 1
            continue
        for command in commands:
            gaps = missing(needs[preset], listed(source, command))
            for package, path in gaps:
                print(f"FAIL {preset}: {package} (for {path}) is not named in install_deps.sh --list {command}")
            failures += bool(gaps)
            if not gaps:
                print(f"ok   {preset}: install_deps.sh --list {command} names its {len(needs[preset])} files' packages")
    for preset, command, package in TAKEN_OFF:
        if needs.get(preset) is None:
            continue
        short = [p for p in listed(source, command) if p != package]
        caught = {name for name, _ in missing(needs[preset], short)}
        if package in caught:
            print(f"ok   {preset}: {command} without {package} is caught")
        else:
            print(f"FAIL {preset}: {command} without {package} is not caught (caught: {sorted(caught)})")
            failures += 1
    print(f"{failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
