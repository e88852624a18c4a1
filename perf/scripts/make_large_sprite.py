#!/usr/bin/env python3
"""Write a large sprite image for measuring the overlap test and the program's memory.

usage: perf/scripts/make_large_sprite.py KIND SIZE OUTPUT.png

KIND is "two-corners" (transparent but for two opaque white pixels at (0, 0) and
(SIZE-1, SIZE-1): the opaque content touches all four borders, yet two placed
copies almost never meet) or "opaque" (every pixel opaque white). The image is
SIZE x SIZE RGBA; 8192 gives the loader's largest image, 2^26 pixels. Standard
library only; the file is made where it is needed and never committed.
"""
import struct
import sys
import zlib


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("two-corners", "opaque"):
        sys.exit(__doc__.strip())
    kind, output = sys.argv[1], sys.argv[3]
    try:
        size = int(sys.argv[2])
    except ValueError:
        sys.exit("make_large_sprite.py: SIZE must be a whole number")
    if not 1 <= size <= 16384:
        sys.exit("make_large_sprite.py: SIZE must be 1..16384")
    clear = b"\x00" * (4 * size)
    white = b"\xff" * (4 * size)
    compressor = zlib.compressobj(6)
    parts = []
    for y in range(size):
        if kind == "opaque":
            row = white
        else:
            row = bytearray(clear)
            if y == 0:
                row[0:4] = b"\xff\xff\xff\xff"
            if y == size - 1:
                row[-4:] = b"\xff\xff\xff\xff"
        parts.append(compressor.compress(b"\x00" + bytes(row)))  # filter type 0 per row
    parts.append(compressor.flush())
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA, no interlace
    with open(output, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", header))
        out.write(chunk(b"IDAT", b"".join(parts)))
        out.write(chunk(b"IEND", b""))


if __name__ == "__main__":
    main()
