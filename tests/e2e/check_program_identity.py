#!/usr/bin/env python3
"""Checks what every Windows program of a package tells Windows and the GPU drivers about itself, read
straight from its PE file (no objdump): exactly one application manifest (RT_MANIFEST resource 1) saying
per-monitor-v2 DPI awareness with the older dpiAware fallback, supportedOS for Windows 7, 8, 8.1 and
10/11, and asInvoker without UI access; and the exports NvOptimusEnablement (a DWORD) and
AmdPowerXpressRequestHighPerformance (an int), both 1.

  check_program_identity.py ZIP
"""
import struct
import sys
import xml.etree.ElementTree as ElementTree
import zipfile

RT_MANIFEST = 24

# Microsoft Learn, "Application manifests": the supportedOS ids.
SUPPORTED_OS = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "Windows 7",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "Windows 8",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "Windows 8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "Windows 10 and 11",
}
ASM_V1 = "urn:schemas-microsoft-com:asm.v1"
ASM_V3 = "urn:schemas-microsoft-com:asm.v3"
COMPATIBILITY = "urn:schemas-microsoft-com:compatibility.v1"
SETTINGS_2005 = "http://schemas.microsoft.com/SMI/2005/WindowsSettings"
SETTINGS_2016 = "http://schemas.microsoft.com/SMI/2016/WindowsSettings"

# The vendors' documented names, and the size of each one's type (DWORD, int).
EXPORTS = {"NvOptimusEnablement": 4, "AmdPowerXpressRequestHighPerformance": 4}


class PeFile:
    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise ValueError("not an MZ executable")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
        optional = pe + 24
        magic = struct.unpack_from("<H", data, optional)[0]
        directories = optional + (112 if magic == 0x20B else 96)
        self.directories = [struct.unpack_from("<II", data, directories + 8 * i) for i in range(16)]
        self.sections = []
        table = optional + optional_size
        for i in range(sections):
            virtual_size, virtual_address, raw_size, raw_offset = struct.unpack_from("<8xIIII", data, table + 40 * i)
            self.sections.append((virtual_address, max(virtual_size, raw_size), raw_offset))

    def offset(self, rva):
        for address, size, raw in self.sections:
            if address <= rva < address + size:
                return raw + rva - address
        raise ValueError(f"RVA {rva:#x} is in no section")

    def u16(self, rva):
        return struct.unpack_from("<H", self.data, self.offset(rva))[0]

    def u32(self, rva):
        return struct.unpack_from("<I", self.data, self.offset(rva))[0]

    def text(self, rva):
        start = self.offset(rva)
        return self.data[start:self.data.index(b"\0", start)].decode("ascii")

    def exports(self):
        """{name: RVA} of the export table."""
        rva, _ = self.directories[0]
        if rva == 0:
            return {}
        count, functions, names, ordinals = (self.u32(rva + 24), self.u32(rva + 28), self.u32(rva + 32),
                                             self.u32(rva + 36))
        return {self.text(self.u32(names + 4 * i)): self.u32(functions + 4 * self.u16(ordinals + 2 * i))
                for i in range(count)}

    def resources(self, wanted_type):
        """[(id, language, bytes)] of every resource of one type."""
        base, _ = self.directories[2]
        if base == 0:
            return []

        def entries(directory):
            named, numbered = struct.unpack_from("<12xHH", self.data, self.offset(directory))
            for i in range(named + numbered):
                key, target = struct.unpack_from("<II", self.data, self.offset(directory + 16 + 8 * i))
                yield key, target

        found = []
        for type_id, type_target in entries(base):
            if type_id != wanted_type or not type_target & 0x80000000:
                continue
            for name_id, name_target in entries(base + (type_target & 0x7FFFFFFF)):
                for language, leaf in entries(base + (name_target & 0x7FFFFFFF)):
                    data_rva, size = struct.unpack_from("<II", self.data, self.offset(base + leaf))
                    start = self.offset(data_rva)
                    found.append((name_id, language, self.data[start:start + size]))
        return found


def manifest_faults(manifest):
    faults = []
    root = ElementTree.fromstring(manifest)
    if root.tag != f"{{{ASM_V1}}}assembly":
        return [f"the root is {root.tag}, not an asm.v1 assembly"]
    ids = {e.get("Id", "").lower() for e in root.iter(f"{{{COMPATIBILITY}}}supportedOS")}
    missing = [name for guid, name in SUPPORTED_OS.items() if guid not in ids]
    if missing:
        faults.append(f"no supportedOS for {', '.join(missing)}")
    if ids - set(SUPPORTED_OS):
        faults.append(f"supportedOS ids of no version named here: {sorted(ids - set(SUPPORTED_OS))}")
    awareness = [e.text.strip() for e in root.iter(f"{{{SETTINGS_2016}}}dpiAwareness")]
    if awareness != ["PerMonitorV2, PerMonitor"]:
        faults.append(f"dpiAwareness {awareness}, expected ['PerMonitorV2, PerMonitor']")
    aware = [e.text.strip().lower() for e in root.iter(f"{{{SETTINGS_2005}}}dpiAware")]
    if aware != ["true/pm"]:
        faults.append(f"dpiAware {aware}, expected ['true/pm']")
    levels = [(e.get("level"), e.get("uiAccess", "false")) for e in root.iter(f"{{{ASM_V3}}}requestedExecutionLevel")]
    if levels != [("asInvoker", "false")]:
        faults.append(f"requestedExecutionLevel {levels}, expected asInvoker without uiAccess")
    return faults


def program_faults(pe):
    faults = []
    manifests = pe.resources(RT_MANIFEST)
    if [(name, len(m) > 0) for name, _, m in manifests] != [(1, True)]:
        faults.append(f"RT_MANIFEST resources {[(name, language) for name, language, _ in manifests]}, "
                      "expected exactly one, id 1")
    else:
        faults += manifest_faults(manifests[0][2])
    exports = pe.exports()
    for name, size in EXPORTS.items():
        if name not in exports:
            faults.append(f"no export {name}")
            continue
        start = pe.offset(exports[name])
        value = int.from_bytes(pe.data[start:start + size], "little")
        if value != 1:
            faults.append(f"{name} is {value}, not 1")
    return faults


def main():
    archive = sys.argv[1]
    failed = False
    with zipfile.ZipFile(archive) as z:
        programs = sorted(n for n in z.namelist() if n.lower().endswith(".exe"))
        if not programs:
            print(f"FAIL: {archive} holds no program", file=sys.stderr)
            return 1
        for name in programs:
            faults = program_faults(PeFile(z.read(name)))
            for fault in faults:
                print(f"FAIL: {name}: {fault}", file=sys.stderr)
            failed |= bool(faults)
    if not failed:
        print(f"{archive}: {programs}: one manifest (per-monitor v2, Windows 7 to 11, asInvoker) and both GPU "
              "exports = 1")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
