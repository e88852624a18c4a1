#!/usr/bin/env python3
"""The backports' lavapipe that Wine's Direct3D 12 runs on (scripts/backports_lavapipe.sh): given its ICD
file in VK_ICD_FILENAMES, as the tests and run.sh give it, the Vulkan loader runs the unpacked package's
lavapipe, natively and under Wine, and without it the system's; natively its device is also asked for
VK_EXT_descriptor_indexing, without which vkd3d samples no texture.

  backports_lavapipe_test.py VERSION_FILE TOOL [--wine RUNNER]

VERSION_FILE holds the unpacked package's version, taken from its Debian metadata; TOOL is
spritebench-results, whose `info --api vulkan --json` names the driver the loader gave it.
"""
import argparse
import json
import os
import re
import shlex
import subprocess
import sys


class Failure(Exception):
    pass


def expect(condition, message):
    if not condition:
        raise Failure(message)


def vulkan_driver(tool, wine, environment):
    command = shlex.split(wine) + [tool] if wine else [tool]
    done = subprocess.run(command + ["info", "--api", "vulkan", "--json"], capture_output=True, text=True,
                          timeout=300, env=environment)
    expect(done.returncode == 0, f"info --api vulkan: exit code {done.returncode}: {done.stderr.strip()}")
    renderer = json.loads(done.stdout)["renderer"]
    expect(renderer.get("api") == "Vulkan", f"info --api vulkan gave no Vulkan device: {renderer}")
    return renderer["driver"]


def device_extensions(environment):
    done = subprocess.run(["vulkaninfo"], capture_output=True, text=True, timeout=300, env=environment)
    expect(done.returncode == 0, f"vulkaninfo: exit code {done.returncode}")
    devices = re.findall(r"^GPU\d+:$", done.stdout, re.M)
    expect(len(devices) == 1, f"vulkaninfo lists {len(devices)} devices, not the one of the ICD file")
    listed = re.search(r"^Device Extensions: count = (\d+)\n((?:\t.*\n)*)", done.stdout, re.M)
    expect(listed, "vulkaninfo lists no device extensions")
    extensions = set(re.findall(r"^\t(VK_\w+) +: extension revision", listed.group(2), re.M))
    expect(len(extensions) == int(listed.group(1)),
           f"read {len(extensions)} device extensions of the {listed.group(1)} vulkaninfo counts")
    return extensions


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("version_file")
    parser.add_argument("tool")
    parser.add_argument("--wine", help="command line that runs a Windows program (the program is appended)")
    args = parser.parse_args()
    try:
        with open(args.version_file) as f:
            version = f.read().strip()
        expect(version, f"{args.version_file} is empty")
        icd = os.environ.get("VK_ICD_FILENAMES", "")
        expect(icd.endswith(".json") and os.path.isfile(icd), f"VK_ICD_FILENAMES names no ICD file: {icd!r}")

        driver = vulkan_driver(args.tool, args.wine, os.environ)
        expect(f"Mesa {version} " in driver, f"with the ICD file the driver is {driver!r}, not lavapipe {version}")
        print(f"with VK_ICD_FILENAMES: {driver}")
        # Without it, the system's lavapipe: told apart by version unless the system has the same one.
        system = {k: v for k, v in os.environ.items() if k != "VK_ICD_FILENAMES"}
        system_driver = vulkan_driver(args.tool, args.wine, system)
        installed = subprocess.run(["dpkg-query", "-W", "-f=${Version}", "mesa-vulkan-drivers"], capture_output=True,
                                   text=True).stdout.strip()
        if installed != version:
            expect(f"Mesa {version} " not in system_driver,
                   f"without the ICD file the driver is still {system_driver!r}, not the system's {installed}")
        print(f"without it: {system_driver} (the system's mesa-vulkan-drivers: {installed})")

        if not args.wine:
            extensions = device_extensions(os.environ)
            expect("VK_EXT_descriptor_indexing" in extensions,
                   f"the device offers no VK_EXT_descriptor_indexing ({len(extensions)} extensions)")
            print(f"VK_EXT_descriptor_indexing among the device's {len(extensions)} extensions")
    except (Failure, subprocess.TimeoutExpired, OSError, KeyError, ValueError) as error:
        print(f"FAIL: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
