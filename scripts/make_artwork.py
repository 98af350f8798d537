#!/usr/bin/env python3
"""Draws the pictures of the library's windows and writes them as 24-bit BMP files.

- news/art/Aguarde.bmp (240 x 150): the wait window's logo, a round emblem with a medical cross
  and the words "KAVORANDA MÓVEL" on a background fading from white to blue.
- conduit/art/Action0.bmp .. Action3.bmp (44 x 20): the four HotSync actions, a handheld on the
  left and a desktop computer on the right: both in colour with a two-way arrow (synchronise),
  an arrow from the desktop to a greyed handheld (desktop overwrites handheld), an arrow from
  the handheld to a greyed desktop (handheld overwrites desktop), both greyed with a pause sign
  (do nothing).

Only the standard library is used. Run from anywhere: python3 scripts/make_artwork.py
"""

import os
import struct

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


class Canvas:
    def __init__(self, width, height, colour):
        self.width = width
        self.height = height
        self.pixels = [[colour] * width for _ in range(height)]

    def put(self, x, y, colour, alpha=1.0):
        if 0 <= x < self.width and 0 <= y < self.height and alpha > 0:
            if alpha >= 1.0:
                self.pixels[y][x] = colour
            else:
                old = self.pixels[y][x]
                self.pixels[y][x] = tuple(
                    round(o + (c - o) * alpha) for o, c in zip(old, colour))

    def rect(self, x0, y0, x1, y1, colour):
        """Fills the pixels x0..x1, y0..y1 (inclusive)."""
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.put(x, y, colour)

    def shape(self, inside, colour, box, samples=4):
        """Fills the pixels of `box` covered by the shape `inside(x, y)`, smoothing its edges."""
        x0, y0, x1, y1 = box
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                hits = 0
                for sy in range(samples):
                    for sx in range(samples):
                        if inside(x + (sx + 0.5) / samples, y + (sy + 0.5) / samples):
                            hits += 1
                self.put(x, y, colour, hits / (samples * samples))

    def circle(self, cx, cy, radius, colour):
        self.shape(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2, colour,
                   (int(cx - radius) - 1, int(cy - radius) - 1,
                    int(cx + radius) + 1, int(cy + radius) + 1))

    def round_rect(self, x0, y0, x1, y1, radius, colour):
        """A rectangle from (x0, y0) to (x1, y1) in pixel edges, its corners rounded."""
        def inside(x, y):
            if not (x0 <= x <= x1 and y0 <= y <= y1):
                return False
            cx = min(max(x, x0 + radius), x1 - radius)
            cy = min(max(y, y0 + radius), y1 - radius)
            return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2
        self.shape(inside, colour, (int(x0), int(y0), int(x1), int(y1)))

    def save_bmp(self, path):
        """A BMP file: file header, info header, rows bottom-up in blue-green-red order."""
        stride = (self.width * 3 + 3) & ~3
        image = bytearray()
        for row in reversed(self.pixels):
            line = bytearray()
            for r, g, b in row:
                line += bytes((b, g, r))
            line += b"\0" * (stride - len(line))
            image += line
        info = struct.pack("<IiiHHIIiiII", 40, self.width, self.height, 1, 24, 0, len(image),
                           2835, 2835, 0, 0)
        header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(image), 0, 0,
                             14 + len(info))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as out:
            out.write(header + info + image)


# A 5 x 7 pixel font of the letters the logo needs; "Ó" carries its accent above the cell.
FONT = {
    "K": ["X...X", "X..X.", "X.X..", "XX...", "X.X..", "X..X.", "X...X"],
    "A": [".XXX.", "X...X", "X...X", "XXXXX", "X...X", "X...X", "X...X"],
    "V": ["X...X", "X...X", "X...X", "X...X", "X...X", ".X.X.", "..X.."],
    "O": [".XXX.", "X...X", "X...X", "X...X", "X...X", "X...X", ".XXX."],
    "R": ["XXXX.", "X...X", "X...X", "XXXX.", "X.X..", "X..X.", "X...X"],
    "N": ["X...X", "XX..X", "X.X.X", "X..XX", "X...X", "X...X", "X...X"],
    "D": ["XXXX.", "X...X", "X...X", "X...X", "X...X", "X...X", "XXXX."],
    "M": ["X...X", "XX.XX", "X.X.X", "X.X.X", "X...X", "X...X", "X...X"],
    "E": ["XXXXX", "X....", "X....", "XXXX.", "X....", "X....", "XXXXX"],
    "L": ["X....", "X....", "X....", "X....", "X....", "X....", "XXXXX"],
    " ": ["....."] * 7,
}


def text(canvas, x, y, word, scale, colour):
    """Writes `word` with its cells' top-left corner at (x, y); returns the width used."""
    start = x
    for letter in word:
        accent = letter == "Ó"
        rows = FONT["O" if accent else letter]
        for row, line in enumerate(rows):
            for col, mark in enumerate(line):
                if mark == "X":
                    canvas.rect(x + col * scale, y + row * scale,
                                x + col * scale + scale - 1, y + row * scale + scale - 1, colour)
        if accent:
            for col, row in ((3, -2), (2, -1)):
                canvas.rect(x + col * scale, y + row * scale,
                            x + col * scale + scale - 1, y + row * scale + scale - 1, colour)
        x += 6 * scale
    return x - start - scale


def mix(a, b, t):
    return tuple(round(p + (q - p) * t) for p, q in zip(a, b))


def wait_window_logo():
    width, height = 240, 150
    canvas = Canvas(width, height, (255, 255, 255))
    white, blue = (255, 255, 255), (96, 150, 222)
    for y in range(height):
        # White at the top, blue at the bottom, the change quickest in the middle.
        t = y / (height - 1)
        canvas.rect(0, y, width - 1, y, mix(white, blue, t * t * (3 - 2 * t)))

    navy, emblem, red = (20, 52, 120), (34, 96, 182), (206, 38, 44)
    cx, cy = 120, 44
    canvas.circle(cx + 2, cy + 3, 31, (200, 210, 228))  # shadow
    canvas.circle(cx, cy, 31, navy)
    canvas.circle(cx, cy, 28, (255, 255, 255))
    canvas.circle(cx, cy, 25, emblem)
    # The medical cross, white with a red heart at its centre.
    canvas.round_rect(cx - 6, cy - 18, cx + 6, cy + 18, 2, (255, 255, 255))
    canvas.round_rect(cx - 18, cy - 6, cx + 18, cy + 6, 2, (255, 255, 255))
    canvas.circle(cx - 2.6, cy - 1.5, 3.2, red)
    canvas.circle(cx + 2.6, cy - 1.5, 3.2, red)
    canvas.shape(lambda x, y: y >= cy - 1.5 and abs(x - cx) <= (cy + 5 - y) * 1.0, red,
                 (cx - 6, cy - 2, cx + 6, cy + 6))

    word = "KAVORANDA MÓVEL"
    scale = 2
    used = len(word) * 6 * scale - scale
    text(canvas, (width - used) // 2 + 1, 87, word, scale, (190, 204, 226))  # shadow
    text(canvas, (width - used) // 2, 86, word, scale, navy)
    return canvas


FACE = (240, 240, 240)


def grey(colour):
    level = round(0.30 * colour[0] + 0.59 * colour[1] + 0.11 * colour[2])
    level = 150 + level * 70 // 255
    return (level, level, level)


def handheld(canvas, greyed):
    paint = grey if greyed else (lambda c: c)
    canvas.round_rect(2, 1, 14, 19, 2, paint((60, 62, 78)))
    canvas.rect(4, 3, 12, 11, paint((168, 212, 158)))
    canvas.rect(5, 5, 10, 5, paint((70, 110, 70)))
    canvas.rect(5, 7, 11, 7, paint((70, 110, 70)))
    canvas.rect(5, 9, 9, 9, paint((70, 110, 70)))
    for x in (4, 7, 10):
        canvas.rect(x, 14, x + 1, 15, paint((150, 152, 170)))
    canvas.rect(6, 17, 10, 17, paint((150, 152, 170)))


def desktop(canvas, greyed):
    paint = grey if greyed else (lambda c: c)
    canvas.round_rect(27, 1, 43, 14, 1, paint((88, 90, 104)))
    canvas.rect(29, 3, 41, 11, paint((72, 138, 222)))
    canvas.rect(30, 4, 33, 6, paint((236, 240, 248)))
    canvas.rect(33, 15, 37, 16, paint((110, 112, 124)))
    canvas.rect(29, 17, 41, 18, paint((88, 90, 104)))


ARROW = (0, 96, 0)


def arrow(canvas, left_head, right_head):
    y = 9
    canvas.rect(18, y, 24, y + 1, ARROW)
    for i in range(4):
        if left_head:
            canvas.rect(16 + i, y - i, 16 + i, y + 1 + i, ARROW)
        if right_head:
            canvas.rect(26 - i, y - i, 26 - i, y + 1 + i, ARROW)


def action(index):
    canvas = Canvas(44, 20, FACE)
    handheld(canvas, greyed=index in (1, 3))
    desktop(canvas, greyed=index in (2, 3))
    if index == 0:
        arrow(canvas, True, True)
    elif index == 1:
        arrow(canvas, True, False)
    elif index == 2:
        arrow(canvas, False, True)
    else:
        canvas.rect(18, 5, 19, 14, (170, 40, 40))
        canvas.rect(22, 5, 23, 14, (170, 40, 40))
    return canvas


def main():
    wait_window_logo().save_bmp(os.path.join(ROOT, "news", "art", "Aguarde.bmp"))
    for index in range(4):
        action(index).save_bmp(os.path.join(ROOT, "conduit", "art", f"Action{index}.bmp"))


if __name__ == "__main__":
    main()
