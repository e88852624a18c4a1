#!/usr/bin/env python3
"""Generates platform/font_8x16.inc, the built-in 8 x 16 font, from Terminus (Debian: xfonts-terminus).

Reads the PCF bitmap font with the standard library only, places each glyph of characters 32..127 in
an 8 x 16 cell on the font's baseline and writes one byte per row (bit 7 = leftmost pixel). Character
127 (DEL) has no glyph in the ISO 8859-1 encoding, so it gets a hollow box drawn here.

Run once by hand when the font changes; the output is committed:
    python3 scripts/make_font.py [font.pcf.gz] > platform/font_8x16.inc
    python3 scripts/make_font.py --show 'Ag@~' [font.pcf.gz]   # ASCII art of some glyphs
"""

import gzip
import struct
import sys

DEFAULT_FONT = "/usr/share/fonts/X11/misc/ter-u16n_iso-8859-1.pcf.gz"
FIRST_CHAR, LAST_CHAR = 32, 127
CELL_W, CELL_H = 8, 16

# PCF table types and format bits (X11 PCF format).
PCF_PROPERTIES = 1 << 0
PCF_ACCELERATORS = 1 << 1
PCF_METRICS = 1 << 2
PCF_BITMAPS = 1 << 3
PCF_BDF_ENCODINGS = 1 << 5
PCF_BDF_ACCELERATORS = 1 << 8
PCF_GLYPH_PAD_MASK = 3
PCF_BYTE_MASK = 1 << 2  # set: most significant byte first
PCF_BIT_MASK = 1 << 3  # set: most significant bit first
PCF_SCAN_UNIT_MASK = 3 << 4
PCF_COMPRESSED_METRICS = 0x100


class Table:
    """One PCF table: its format word decides byte order for everything after it."""

    def __init__(self, data, offset):
        (self.format,) = struct.unpack_from("<I", data, offset)
        self.data = data
        self.pos = offset + 4
        self.endian = ">" if self.format & PCF_BYTE_MASK else "<"

    def read(self, fmt):
        values = struct.unpack_from(self.endian + fmt, self.data, self.pos)
        self.pos += struct.calcsize(self.endian + fmt)
        return values if len(values) > 1 else values[0]


def read_tables(data):
    if data[:4] != b"\x01fcp":
        raise ValueError("not a PCF font")
    (count,) = struct.unpack_from("<I", data, 4)
    tables = {}
    for i in range(count):
        kind, fmt, size, offset = struct.unpack_from("<IIII", data, 8 + 16 * i)
        tables[kind] = offset
    return tables


def read_metrics(data, offset):
    t = Table(data, offset)
    metrics = []
    if t.format & PCF_COMPRESSED_METRICS:
        count = t.read("H")
        for _ in range(count):
            lsb, rsb, width, ascent, descent = (v - 0x80 for v in t.read("5B"))
            metrics.append((lsb, rsb, width, ascent, descent))
    else:
        count = t.read("I")
        for _ in range(count):
            lsb, rsb, width, ascent, descent, _attributes = t.read("5hH")
            metrics.append((lsb, rsb, width, ascent, descent))
    return metrics


def read_bitmaps(data, offset, metrics):
    t = Table(data, offset)
    count = t.read("I")
    offsets = [t.read("I") for _ in range(count)]
    t.read("4I")  # bitmap sizes for the four paddings
    base = t.pos
    pad = 1 << (t.format & PCF_GLYPH_PAD_MASK)
    unit = 1 << ((t.format & PCF_SCAN_UNIT_MASK) >> 4)
    msb_byte = bool(t.format & PCF_BYTE_MASK)
    msb_bit = bool(t.format & PCF_BIT_MASK)
    glyphs = []
    for index in range(count):
        lsb, rsb, _width, ascent, descent = metrics[index]
        width, height = rsb - lsb, ascent + descent
        row_bytes = (width + 7) // 8
        stride = (row_bytes + pad - 1) // pad * pad
        rows = []
        for r in range(height):
            raw = bytearray(data[base + offsets[index] + r * stride: base + offsets[index] + (r + 1) * stride])
            # Bytes are grouped in scan units; when byte order and bit order disagree the units are swapped.
            if msb_byte != msb_bit and unit > 1:
                for u in range(0, len(raw), unit):
                    raw[u:u + unit] = raw[u:u + unit][::-1]
            bits = []
            for x in range(width):
                byte = raw[x // 8]
                bit = (byte >> (7 - x % 8)) & 1 if msb_bit else (byte >> (x % 8)) & 1
                bits.append(bit)
            rows.append(bits)
        glyphs.append(rows)
    return glyphs


def read_encodings(data, offset):
    t = Table(data, offset)
    min2, max2, min1, max1, default = t.read("5H")
    count = (max2 - min2 + 1) * (max1 - min1 + 1)
    indices = [t.read("H") for _ in range(count)]
    mapping = {}
    for b1 in range(min1, max1 + 1):
        for b2 in range(min2, max2 + 1):
            index = indices[(b1 - min1) * (max2 - min2 + 1) + (b2 - min2)]
            if index != 0xFFFF:
                mapping[(b1 << 8) | b2] = index
    return mapping


def read_font_ascent(data, offset):
    t = Table(data, offset)
    t.read("8B")  # noOverlap, constantMetrics, terminalFont, constantWidth, inkInside, inkMetrics, drawDirection, pad
    ascent, descent = t.read("ii")
    return ascent, descent


def read_properties(data, offset):
    t = Table(data, offset)
    count = t.read("I")
    props = [t.read("IBI") for _ in range(count)]
    if count & 3:
        t.pos += 4 - (count & 3)
    string_size = t.read("I")
    strings = data[t.pos:t.pos + string_size]

    def text(at):
        return strings[at:strings.index(b"\0", at)].decode("latin-1")

    return {text(name): (text(value) if is_string else value) for name, is_string, value in props}


def load_cells(path):
    data = gzip.open(path).read() if path.endswith(".gz") else open(path, "rb").read()
    tables = read_tables(data)
    metrics = read_metrics(data, tables[PCF_METRICS])
    glyphs = read_bitmaps(data, tables[PCF_BITMAPS], metrics)
    encoding = read_encodings(data, tables[PCF_BDF_ENCODINGS])
    accel = tables.get(PCF_BDF_ACCELERATORS, tables.get(PCF_ACCELERATORS))
    font_ascent, font_descent = read_font_ascent(data, accel)
    if font_ascent + font_descent != CELL_H:
        raise ValueError(f"font is {font_ascent + font_descent} pixels high, not {CELL_H}")
    properties = read_properties(data, tables[PCF_PROPERTIES])

    cells = {}
    for code in range(FIRST_CHAR, LAST_CHAR + 1):
        rows = [0] * CELL_H
        if code in encoding:
            index = encoding[code]
            lsb, _rsb, advance, ascent, _descent = metrics[index]
            if advance != CELL_W:
                raise ValueError(f"character {code} advances {advance} pixels, not {CELL_W}")
            for r, bits in enumerate(glyphs[index]):
                cell_row = font_ascent - ascent + r
                for x, bit in enumerate(bits):
                    cell_col = lsb + x
                    if bit and 0 <= cell_row < CELL_H and 0 <= cell_col < CELL_W:
                        rows[cell_row] |= 0x80 >> cell_col
        elif code == 127:
            # DEL: a hollow box as wide as the capitals and as high (rows 2..11 of the cell).
            top, bottom = 2, 11
            for r in range(top, bottom + 1):
                rows[r] = 0x7E if r in (top, bottom) else 0x42
        cells[code] = rows
    return cells, properties


def show(cells, text):
    for ch in text:
        print(f"--- {ch!r} ({ord(ch)})")
        for row in cells[ord(ch)]:
            print("".join("#" if row & (0x80 >> b) else "." for b in range(CELL_W)))


def write_inc(cells, properties, path, out):
    name = properties.get("FAMILY_NAME", "Terminus")
    copyright_text = properties.get("COPYRIGHT", "")
    out.write("// Built-in 8 x 16 font, characters 32..127: 16 rows per glyph, one byte per row, bit 7 = leftmost pixel.\n")
    out.write(f"// Generated by scripts/make_font.py from {path.rsplit('/', 1)[-1]} ({name} Font, Debian xfonts-terminus).\n")
    if copyright_text:
        out.write(f"// {copyright_text}\n")
    out.write("// Licensed under the SIL Open Font License 1.1; see platform/FONT_LICENSE.txt.\n")
    out.write("// Character 127 (DEL) is not in the font: it is a hollow box drawn by the script.\n")
    for code in range(FIRST_CHAR, LAST_CHAR + 1):
        label = "DEL" if code == 127 else ("space" if code == 32 else ("backslash" if code == 92 else chr(code)))
        row_text = ", ".join(f"0x{row:02X}" for row in cells[code])
        out.write(f"{{{row_text}}},  // {code} {label}\n")


def main(argv):
    args = argv[1:]
    show_text = None
    if args[:1] == ["--show"]:
        show_text, args = args[1], args[2:]
    path = args[0] if args else DEFAULT_FONT
    cells, properties = load_cells(path)
    if show_text is not None:
        show(cells, show_text)
    else:
        write_inc(cells, properties, path, sys.stdout)


if __name__ == "__main__":
    main(sys.argv)
