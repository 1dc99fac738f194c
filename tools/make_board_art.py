#!/usr/bin/env python3
"""Writes the board's placeholder pictures: the five level backgrounds (JPEG), the aim-line
dot sheet and the shot-count font pages (PNG). Flat colours; run it again after changing a
colour. Usage: tools/make_board_art.py [asset root]"""
import os
import struct
import sys

import asset_files

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets")


def png(path, width, height, rgba):
    write(path, asset_files.png_data(width, height, rgba))


def jpeg(path, rgb):
    """An 8 x 8 baseline JPEG of one colour: one block per component, DC only."""
    r, g, b = rgb
    ycc = [0.299 * r + 0.587 * g + 0.114 * b,
           128 - 0.168736 * r - 0.331264 * g + 0.5 * b,
           128 + 0.5 * r - 0.418688 * g - 0.081312 * b]
    bits = []

    def put(value, length):
        for i in range(length - 1, -1, -1):
            bits.append((value >> i) & 1)

    dc_codes = [(0b00, 2), (0b010, 3), (0b011, 3), (0b100, 3), (0b101, 3), (0b110, 3), (0b1110, 4),
                (0b11110, 5), (0b111110, 6), (0b1111110, 7), (0b11111110, 8), (0b111111110, 9)]
    for value in ycc:
        dc = int(round(8 * (value - 128)))  # the DC term of a flat block, quantised by 1
        size = abs(dc).bit_length()
        put(*dc_codes[size])
        if size:
            put(dc if dc > 0 else dc + (1 << size) - 1, size)
        put(0, 1)  # end of block: the one code of the AC table
    while len(bits) % 8:
        bits.append(1)
    scan = bytearray()
    for i in range(0, len(bits), 8):
        byte = int("".join(map(str, bits[i:i + 8])), 2)
        scan.append(byte)
        if byte == 0xFF:
            scan.append(0)

    def segment(marker, payload):
        return struct.pack(">BBH", 0xFF, marker, len(payload) + 2) + payload

    data = b"\xff\xd8"
    data += segment(0xE0, b"JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00")
    data += segment(0xDB, b"\x00" + b"\x01" * 64)
    data += segment(0xC0, struct.pack(">BHHB", 8, 8, 8, 3) + b"\x01\x11\x00\x02\x11\x00\x03\x11\x00")
    data += segment(0xC4, b"\x00" + bytes([0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0]) + bytes(range(12)))
    data += segment(0xC4, b"\x10" + bytes([1] + [0] * 15) + b"\x00")
    data += segment(0xDA, b"\x03\x01\x00\x02\x00\x03\x00\x00\x3f\x00")
    data += bytes(scan) + b"\xff\xd9"
    write(path, data)


def write(path, data):
    asset_files.write(ROOT, path, data)


BACKGROUNDS = {"Star": (70, 120, 200), "Bird": (90, 170, 110), "Sprite": (150, 100, 190),
               "Animal": (200, 150, 80), "Witch": (60, 50, 90)}
for kind, colour in BACKGROUNDS.items():
    jpeg("res/gameBg/Bg_%s.jpg" % kind, colour)
png("ui/sight.png", 112, 16, (255, 255, 255, 255))
png("font/shoot_num.png", 160, 32, (255, 255, 255, 255))
png("font/shoot_less_num.png", 160, 32, (255, 80, 60, 255))
png("dragon/cat/cat_tex.png", 256, 256, (240, 200, 150, 255))
png("dragon/emitter/emitter_tex.png", 256, 128, (180, 120, 80, 255))
png("dragon/topline/topline_tex.png", 1024, 32, (255, 255, 255, 200))
