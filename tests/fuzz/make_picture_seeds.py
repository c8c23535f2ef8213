#!/usr/bin/env python3
"""Writes the seeds of picture_fuzzer: 6 bytes of parameters (width, height,
angle high, angle low, grey amount, steps), then a small PNG of each colour
type and depth, and one cut short."""
import os
import struct
import zlib

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "picture_fuzzer")


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png(width, height, colour_type, depth, rows, palette=None):
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, 0))
    if palette:
        out += chunk(b"PLTE", palette)
    raw = b"".join(b"\x00" + r for r in rows)
    return out + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")


def params(w, h, angle_deg, amount, steps):
    a = int(angle_deg * 45.5) + 32768
    return bytes([w + 1, h, a >> 8, a & 0xFF, amount, steps])


def main():
    os.makedirs(HERE, exist_ok=True)
    seeds = {
        "rgba_3x3": params(5, 4, 30, 128, 2) + png(3, 3, 6, 8, [bytes(range(i * 12, i * 12 + 12)) for i in range(3)]),
        "rgb_2x2": params(4, 4, 90, 255, 0) + png(2, 2, 2, 8, [b"\xff\x00\x00\x00\xff\x00", b"\x00\x00\xff\xff\xff\xff"]),
        "palette_2x2": params(3, 3, 45, 255, 1) + png(2, 2, 3, 8, [b"\x00\x01", b"\x01\x00"], palette=b"\xff\x00\x00\x00\x00\xff"),
        "grey_2x1": params(2, 2, 0, 10, 1) + png(2, 1, 0, 8, [b"\x10\xf0"]),
        "grey_alpha_1x1": params(1, 1, 180, 0, 0) + png(1, 1, 4, 8, [b"\x80\x40"]),
        "rgba16_2x2": params(7, 3, -60, 64, 3) + png(2, 2, 6, 16, [bytes(range(16)), bytes(range(16, 32))]),
        "rgba_1x1": params(9, 9, 270, 127, 2) + png(1, 1, 6, 8, [b"\xff\xff\xff\xff"]),
        "truncated": params(3, 3, 10, 1, 0) + png(3, 3, 2, 8, [b"\x01" * 9] * 3)[:45],
    }
    for name, data in seeds.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
