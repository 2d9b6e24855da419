#!/usr/bin/env python3
"""Draws the selection window's search animation (a magnifier circling over a folder) as a looping GIF.
Run once; the result is committed as src/attach/resources/search.gif."""
import math
import struct
import sys

W, H, FRAMES = 72, 56, 12
# 0 background (transparent), 1 outline, 2 folder, 3 folder front, 4 glass, 5 handle
PALETTE = [(240, 240, 240), (60, 60, 60), (230, 180, 60), (250, 210, 100), (190, 225, 255), (120, 80, 40),
           (255, 255, 255), (0, 0, 0)]


def frame(index):
    px = [[0] * W for _ in range(H)]

    def rect(x0, y0, x1, y1, c):
        for y in range(max(0, y0), min(H, y1)):
            for x in range(max(0, x0), min(W, x1)):
                px[y][x] = c

    # The folder: a tab, the back and the front, with outlines.
    rect(14, 14, 30, 19, 1)
    rect(15, 15, 29, 19, 2)
    rect(12, 18, 60, 46, 1)
    rect(13, 19, 59, 45, 2)
    rect(12, 24, 60, 46, 1)
    rect(13, 25, 59, 45, 3)
    # The magnifier on a circle around the folder's middle.
    angle = 2 * math.pi * index / FRAMES
    cx, cy = 36 + 14 * math.cos(angle), 30 + 9 * math.sin(angle)
    for y in range(H):
        for x in range(W):
            d = math.hypot(x - cx, y - cy)
            if d <= 8.5:
                px[y][x] = 1 if d > 6.5 else 4
    for t in range(0, 12):
        hx, hy = cx + 6 + t * 0.7, cy + 6 + t * 0.7
        rect(int(hx) - 1, int(hy) - 1, int(hx) + 2, int(hy) + 2, 5)
    return px


def lzw(pixels, min_code_size=3):
    """Codes without a growing table: a clear code before the table would need a wider code."""
    clear, end = 1 << min_code_size, (1 << min_code_size) + 1
    width = min_code_size + 1
    codes = []
    run = 0
    for p in pixels:
        if run == 0:
            codes.append(clear)
        codes.append(p)
        run += 1
        if run == (1 << width) - (1 << min_code_size) - 3:
            run = 0
    codes.append(end)
    out, acc, bits = bytearray(), 0, 0
    for c in codes:
        acc |= c << bits
        bits += width
        while bits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            bits -= 8
    if bits:
        out.append(acc & 0xFF)
    return bytes(out)


def blocks(data):
    out = bytearray()
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        out.append(len(chunk))
        out += chunk
    out.append(0)
    return bytes(out)


def main(path):
    gif = bytearray(b"GIF89a")
    gif += struct.pack("<HHBBB", W, H, 0xF2, 0, 0)  # global table of 8 colours
    for r, g, b in PALETTE:
        gif += bytes((r, g, b))
    gif += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"  # loop for ever
    for i in range(FRAMES):
        gif += b"\x21\xF9\x04\x05" + struct.pack("<H", 8) + b"\x00\x00"  # 80 ms, transparent colour 0
        gif += b"\x2C" + struct.pack("<HHHHB", 0, 0, W, H, 0)
        gif += bytes((3,)) + blocks(lzw([c for row in frame(i) for c in row]))
    gif += b"\x3B"
    with open(path, "wb") as f:
        f.write(gif)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "src/attach/resources/search.gif")
