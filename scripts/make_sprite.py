#!/usr/bin/env python3
"""Write assets/QPlatTrans.png, the benchmark's sprite: a 32 x 32 RGBA emblem.

usage: python3 scripts/make_sprite.py [--check]

A gold ring around a blue disc with a white star, antialiased edges and a
faint glow, on a fully transparent surround. The glow and the edges give
alpha values below and above 128, so the mask, alpha and additive modes all
draw it visibly differently.

Deterministic: only +, -, *, / and sqrt (correctly rounded in IEEE
arithmetic) shape the pixels, and the star's points are fixed constants, so
every platform computes the same bytes. With --check nothing is written; the
script exits 1 unless the pixels stored in the existing file equal the ones
it would write (compressed bytes may differ between zlib versions, pixels
may not). Standard library only.
"""
import os
import struct
import sys
import zlib

SIZE = 32
SUBSAMPLES = 4  # 4 x 4 samples per pixel for antialiased edges
CENTRE = SIZE / 2.0

RING_OUTER = 14.0
RING_INNER = 11.0
GLOW_OUTER = 16.0

# Five-pointed star, outer radius 8.5 and inner radius 3.4, first point straight up; (x, y) offsets
# from the centre, y down, rounded from cos/sin once so no trigonometry runs here.
STAR = [
    (0.0, -8.5), (1.9985, -2.7507), (8.0840, -2.6266), (3.2336, 1.0507),
    (4.9961, 6.8766), (0.0, 3.4), (-4.9961, 6.8766), (-3.2336, 1.0507),
    (-8.0840, -2.6266), (-1.9985, -2.7507),
]

GOLD_LIGHT = (255, 214, 92)
GOLD_DARK = (184, 112, 20)
BLUE_LIGHT = (70, 150, 255)
BLUE_DARK = (16, 36, 120)
STAR_WHITE = (255, 255, 240)
GLOW = (255, 190, 60)
GLOW_ALPHA = 100  # peak alpha of the glow, below the mask mode's 128


def inside_star(x, y):
    """Even-odd rule against the star polygon, (x, y) relative to the centre."""
    inside = False
    n = len(STAR)
    for i in range(n):
        x1, y1 = STAR[i]
        x2, y2 = STAR[(i + 1) % n]
        if (y1 > y) != (y2 > y):
            cross_x = x1 + (y - y1) * (x2 - x1) / (y2 - y1)
            if x < cross_x:
                inside = not inside
    return inside


def mix(a, b, t):
    return tuple(p + (q - p) * t for p, q in zip(a, b))


def sample(x, y):
    """Colour (floats) and coverage (0 or 1) of one sample point, relative to the centre."""
    r = (x * x + y * y) ** 0.5
    if r <= RING_INNER:
        if inside_star(x, y):
            return STAR_WHITE, 1.0
        # Light from the top-left: the disc darkens towards the bottom-right.
        t = min(1.0, max(0.0, (x + y) / (2.0 * RING_INNER) + 0.5))
        return mix(BLUE_LIGHT, BLUE_DARK, t), 1.0
    if r <= RING_OUTER:
        # Bevel: bright on the upper-left half of the ring, dark on the lower-right.
        t = min(1.0, max(0.0, (x + y) / (2.0 * RING_OUTER) + 0.5))
        return mix(GOLD_LIGHT, GOLD_DARK, t), 1.0
    return None, 0.0


def pixel(px, py):
    """RGBA of one pixel: the emblem's coverage over a glow that fades out by GLOW_OUTER."""
    colour = [0.0, 0.0, 0.0]
    covered = 0
    for sy in range(SUBSAMPLES):
        for sx in range(SUBSAMPLES):
            x = px + (sx + 0.5) / SUBSAMPLES - CENTRE
            y = py + (sy + 0.5) / SUBSAMPLES - CENTRE
            c, cover = sample(x, y)
            if cover:
                covered += 1
                colour = [a + b for a, b in zip(colour, c)]
    coverage = covered / float(SUBSAMPLES * SUBSAMPLES)
    cx = px + 0.5 - CENTRE
    cy = py + 0.5 - CENTRE
    r = (cx * cx + cy * cy) ** 0.5
    glow = 0.0
    if r < GLOW_OUTER:
        glow = GLOW_ALPHA * min(1.0, (GLOW_OUTER - r) / (GLOW_OUTER - RING_OUTER))
    if covered:
        body = [c / covered for c in colour]
    else:
        body = list(GLOW)
    # The emblem over the glow, as "over" compositing of coverage on glow alpha.
    glow_a = glow / 255.0
    alpha = coverage + glow_a * (1.0 - coverage)
    if alpha <= 0.0:
        return (0, 0, 0, 0)
    rgb = [(b * coverage + g * glow_a * (1.0 - coverage)) / alpha for b, g in zip(body, GLOW)]
    return tuple(int(v + 0.5) for v in rgb) + (int(alpha * 255.0 + 0.5),)


def scanlines():
    raw = bytearray()
    for py in range(SIZE):
        raw.append(0)  # filter type None
        for px in range(SIZE):
            raw.extend(pixel(px, py))
    return bytes(raw)


def chunk(kind, data):
    return (struct.pack(">I", len(data)) + kind + data
            + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))


def encode(raw):
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def stored_scanlines(data):
    """The decompressed IDAT data of a PNG this script wrote (one IDAT)."""
    pos = 8
    idat = b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        if kind == b"IDAT":
            idat += data[pos + 8:pos + 8 + length]
        pos += 12 + length
    return zlib.decompress(idat)


def main(argv):
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    path = os.path.join(root, "assets", "QPlatTrans.png")
    raw = scanlines()
    if "--check" in argv:
        with open(path, "rb") as f:
            same = stored_scanlines(f.read()) == raw
        print("%s: %s" % (path, "same pixels" if same else "DIFFERENT PIXELS"))
        return 0 if same else 1
    with open(path, "wb") as f:
        f.write(encode(raw))
    print("wrote %s" % path)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
