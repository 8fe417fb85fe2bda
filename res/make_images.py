#!/usr/bin/env python3
"""Draws the tool-button bitmaps and the program icon as 16-colour images.

Run from this directory; writes <command>.bmp for every tool button,
ryxdasm.ico and the about box's picture 601.bmp. Pixels are given as
strings, one character per pixel: '.' is the button face (light grey,
turned into the system colour at run time), the other letters name colours
of the 16-colour palette below.
"""
import struct

PALETTE = [  # (r, g, b), the standard 16-colour palette
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
    (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
    (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]
CODES = {'k': 0, 'm': 1, 'g': 2, 'o': 3, 'n': 4, 'p': 5, 't': 6, '.': 7, 'd': 8,
         'r': 9, 'l': 10, 'y': 11, 'b': 12, 'f': 13, 'c': 14, 'w': 15}

# A 3x5 font for the button labels.
FONT = {
    '0': ["###", "#.#", "#.#", "#.#", "###"], '1': [".#.", "##.", ".#.", ".#.", "###"],
    '2': ["###", "..#", "###", "#..", "###"], '3': ["###", "..#", ".##", "..#", "###"],
    '6': ["###", "#..", "###", "#.#", "###"], 'F': ["###", "#..", "##.", "#..", "#.."],
    'a': ["...", "##.", "..#", "###", "###"], 'b': ["#..", "#..", "###", "#.#", "###"],
    'R': ["##.", "#.#", "##.", "#.#", "#.#"],
}


def blank():
    return [['.'] * 16 for _ in range(16)]


def label(text, colour, x, y, img=None, scale=2):
    img = img or blank()
    for ch in text:
        for row, line in enumerate(FONT[ch]):
            for col, bit in enumerate(line):
                if bit == '#':
                    for dy in range(scale):
                        for dx in range(scale):
                            img[y + row * scale + dy][x + col * scale + dx] = colour
        x += 4 * scale
    return img


def grid(rows):
    assert len(rows) == 16 and all(len(r) == 16 for r in rows), rows
    return [list(r) for r in rows]


IMAGES = {
    100: grid([  # open: a folder
        "................", "................", "................", ".kkkk...........",
        "kyyyyk..........", "kyyyykkkkkkkk...", "kywwwwwwwwwwyk..", "kywkkkkkkkkkkkkk",
        "kywkyyyyyyyyyyk.", "kyky.yyyyyyyyk..", "kykyyyyyyyyyyk..", "kkyyyyyyyyyyk...",
        "kkyyyyyyyyyyk...", "kkkkkkkkkkkk....", "................", "................"]),
    101: grid([  # save: a disk
        "................", ".kkkkkkkkkkkkk..", ".knnwwwwwwwwnnk.", ".knnwwwwwwwwnnk.",
        ".knnwddddddwnnk.", ".knnwwwwwwwwnnk.", ".knnwddddddwnnk.", ".knnnnnnnnnnnnk.",
        ".knnnnnnnnnnnnk.", ".knndddddddnnnk.", ".knnd..kk..dnnk.", ".knnd..kk..dnnk.",
        ".knnd..kk..dnnk.", ".kkkkkkkkkkkkkk.", "................", "................"]),
    112: label("16", 'n', 1, 3),
    111: label("32", 'n', 1, 3),
    113: label("0F", 'm', 1, 3),
    114: label("ab", 'g', 1, 3),
    118: label("R", 'r', 5, 3),
    115: grid([  # file offsets: a page with lines
        "................", "...kkkkkkk......", "...kwwwwwkk.....", "...kwwwwwkwk....",
        "...kwkkwwkkkk...", "...kwwwwwwwwk...", "...kwkkkkkwwk...", "...kwwwwwwwwk...",
        "...kwkkkkwwwk...", "...kwwwwwwwwk...", "...kwkkkkkkwk...", "...kwwwwwwwwk...",
        "...kwwwwwwwwk...", "...kkkkkkkkkk...", "................", "................"]),
    116: grid([  # memory addresses: a memory chip
        "................", "................", "...d.d.d.d.d....", "..kkkkkkkkkkk...",
        "..kdddddddddk...", ".dkdccccccddkd..", "..kdccccccddk...", ".dkdddddddddkd..",
        "..kdddddddddk...", ".dkdddddddddkd..", "..kkkkkkkkkkk...", "...d.d.d.d.d....",
        "................", "................", "................", "................"]),
    121: grid([  # go to entry point: an arrow into a bar
        "................", "................", "............kk..", "......r.....kk..",
        "......rr....kk..", "......rrr...kk..", ".rrrrrrrrr..kk..", ".rrrrrrrrrr.kk..",
        ".rrrrrrrrr..kk..", "......rrr...kk..", "......rr....kk..", "......r.....kk..",
        "............kk..", "................", "................", "................"]),
}

ICON = grid([  # the program: a listing page with a magnifier
    "kkkkkkkkkkk.....", "kwwwwwwwwwk.....", "kwnnnwbbbwk.....", "kwwwwwwwwwk.....",
    "kwnnwbbbbwk.....", "kwwwwwkkkkk.....", "kwnnnkyyyyk.....", "kwwwkyyyyyyk....",
    "kwnnkyywyyyk....", "kwwwkyyyyyyk....", "kkkkkyyyyyyk....", ".....kyyyykkk...",
    "......kkkk.kkk..", "............kkk.", ".............kk.", "................"])


def pixel_rows(img):
    """Rows bottom-up, two pixels per byte, padded to 4 bytes."""
    out = b''
    for row in reversed(img):
        codes = [CODES[c] for c in row]
        data = bytes((codes[i] << 4) | codes[i + 1] for i in range(0, len(codes), 2))
        out += data + b'\0' * (-len(data) % 4)
    return out


def palette_bytes():
    return b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in PALETTE)


def dib_header(width, height):
    return struct.pack('<IiiHHIIiiII', 40, width, height, 1, 4, 0, 0, 0, 0, 16, 0)


def write_bmp(path, img):
    pixels = pixel_rows(img)
    offset = 14 + 40 + 64
    with open(path, 'wb') as f:
        f.write(struct.pack('<2sIHHI', b'BM', offset + len(pixels), 0, 0, offset))
        f.write(dib_header(len(img[0]), len(img)) + palette_bytes() + pixels)


def scale2(img):
    return [[c for c in row for _ in (0, 1)] for row in img for _ in (0, 1)]


def icon_image(img):
    size = len(img)
    transparent = [['.' if c == '.' else c for c in row] for row in img]
    xor = pixel_rows([['k' if c == '.' else c for c in row] for row in transparent])
    mask = b''
    for row in reversed(transparent):
        bits = 0
        for c in row:
            bits = (bits << 1) | (1 if c == '.' else 0)
        data = bits.to_bytes(size // 8, 'big')
        mask += data + b'\0' * (-len(data) % 4)
    return dib_header(size, size * 2) + palette_bytes() + xor + mask


def write_ico(path, images):
    blobs = [icon_image(i) for i in images]
    with open(path, 'wb') as f:
        f.write(struct.pack('<HHH', 0, 1, len(blobs)))
        offset = 6 + 16 * len(blobs)
        for img, blob in zip(images, blobs):
            f.write(struct.pack('<BBBBHHII', len(img), len(img), 16, 0, 1, 4, len(blob), offset))
            offset += len(blob)
        for blob in blobs:
            f.write(blob)


if __name__ == '__main__':
    for command, img in IMAGES.items():
        write_bmp('%d.bmp' % command, img)
    write_ico('ryxdasm.ico', [scale2(ICON), ICON])
    write_bmp('601.bmp', scale2(scale2(ICON)))  # the about box's picture
