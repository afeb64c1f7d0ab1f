#!/usr/bin/python3
"""Draws the window's artwork: background picture, banner, link cursor and icon (the
icon's drawing and its set of sizes for the desktop are in app_icon.py).

Run without arguments to (re)write the files beside this script; run with --check to
verify that the files on disk are exactly what this script draws and that every
painted region lies where the window's controls expect it.

Needs python3-pil and the fonts of xfonts-wqy (WenQuanYi Bitmap Song, crisp at 12 and
16 px), fonts-wqy-zenhei (banner) and fonts-dejavu-core (badge letters); the check
renders the SVG icon with rsvg-convert (librsvg2-bin).
"""

import io
import struct
import sys
from pathlib import Path

from PIL import Image, ImageDraw, ImageFont

import app_icon
from app_icon import draw_app_icon_rgba

HERE = Path(__file__).resolve().parent

SONG_12 = "/usr/share/fonts/X11/misc/wenquanyi_9pt.pcf"  # 9 pt at 96 dpi = 12 px
SONG_16 = "/usr/share/fonts/X11/misc/wenquanyi_12pt.pcf"  # 12 pt at 96 dpi = 16 px
HEI = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc"
SANS_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"

BLACK = (0, 0, 0)
WHITE = (255, 255, 255)

# ---------------------------------------------------------------------------
# Background picture geometry (pixels, both ends included).
BG_SIZE = (500, 241)

TITLE_Y = (0, 31)
TITLE_TOP_LEFT = (17, 56, 95)
TITLE_BOTTOM_RIGHT = (40, 87, 131)
TITLE_TEXT_BOX = (16, 6, 278, 21)
PILL_BOX = (385, 7, 457, 22)
PILL_COLOUR = (189, 204, 211)
CLOSE_MARK_X = (476, 485)  # left unpainted: the "X" label lies there

BODY_Y = (32, 177)
BODY_TOP = (185, 196, 202)
BODY_BOTTOM = (199, 213, 222)

INPUT_CAPTION = "输入网址：http://"
INPUT_CAPTION_BOX = (25, 46, 137, 58)

GRID_BOX = (11, 74, 493, 170)
GRID_RADIUS = 5
GRID_HEADER_COLOUR = (207, 219, 233)
GRID_CELL_COLOUR = (239, 239, 239)
GRID_HEADER_ROW = (74, 105)
GRID_ROWS = ((107, 134), (136, 170))
GRID_ROW_SEPARATORS = (106, 135)
GRID_COLUMN_SEPARATORS = (76, 148, 217, 282, 356, 427)
GRID_ROW_HEADER_X = (11, 75)
ENGINE_COLUMNS = ((77, 147), (149, 216), (218, 281), (283, 355), (357, 426))
ROW_HEADERS = (("收录数", 24, 60), ("反链数", 23, 60))

BAR_Y = (178, 197)
BAR_LEFT = (85, 140, 196)
BAR_RIGHT = (108, 168, 230)
STRIP_BOX = (14, 181, 491, 195)
STRIP_COLOUR = (226, 235, 244)
BAR_CAPTIONS = (("网站PR值", 23, 73), ("alexa:", 162, 199), ("百度快照：", 292, 346))

BANNER_AREA_Y = (198, 240)

LOGO_SIZE = 16

# The other pictures.
BANNER_SIZE = (500, 43)
BANNER_VISIBLE = (497, 41)
BANNER_COLOURS = 64
CURSOR_SIZE = 32
CURSOR_HOT_SPOT = (12, 8)
ICON_SIZE = 32

OUTPUTS = {
    "window-background.jpg": lambda: encode_jpeg(draw_background()),
    "banner.gif": lambda: encode_gif(draw_banner()),
    "link-cursor.ico": lambda: encode_cursor_ico(),
    "app-icon.ico": lambda: encode_icon_ico(draw_app_icon()),
}
OUTPUTS.update(app_icon.outputs(lambda image: encode_png(image)))


# ---------------------------------------------------------------------------
# Small drawing helpers.


def lerp(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def font(path, size):
    try:
        return ImageFont.truetype(path, size)
    except OSError as error:
        sys.exit(f"cannot open font {path}: {error} (install the font package)")


def title_colour(x, y):
    """Diagonal shading of the title strip, top left to bottom right."""
    t = (x / (BG_SIZE[0] - 1) + (y - TITLE_Y[0]) / (TITLE_Y[1] - TITLE_Y[0])) / 2
    return lerp(TITLE_TOP_LEFT, TITLE_BOTTOM_RIGHT, t)


def body_colour(y):
    return lerp(BODY_TOP, BODY_BOTTOM, (y - BODY_Y[0]) / (BODY_Y[1] - BODY_Y[0]))


def bar_colour(x):
    return lerp(BAR_LEFT, BAR_RIGHT, x / (BG_SIZE[0] - 1))


def rounded_mask(size, box, radius, scale=4):
    """Anti-aliased mask of a rounded rectangle (box inclusive), drawn large and reduced."""
    w, h = size
    big = Image.new("L", (w * scale, h * scale), 0)
    x0, y0, x1, y1 = box
    ImageDraw.Draw(big).rounded_rectangle(
        (x0 * scale, y0 * scale, (x1 + 1) * scale - 1, (y1 + 1) * scale - 1),
        radius=radius * scale,
        fill=255,
    )
    return big.resize(size, Image.Resampling.BOX)


# The bitmap face centres the full-width colon in its cell; Chinese text sets it on the
# left half, close to the word it ends.
GLYPH_SHIFT = {"：": -3}


def glyph_run_mask(text, face, half_cell=None, tracking=0, bold=False):
    """Renders text without anti-aliasing into a mask; returns (mask, ink box).

    With half_cell set, every ASCII character is centred in a cell of that width, the
    way a Song face lays Latin out at half the width of a Chinese character. Bold
    strikes every glyph twice, one pixel apart, as bitmap fonts are emboldened.
    """
    cells = []
    x = 0
    for ch in text:
        advance = face.getlength(ch)
        if half_cell and ord(ch) < 128:
            cells.append((ch, x + (half_cell - advance) // 2))
            x += half_cell
        else:
            cells.append((ch, x + GLYPH_SHIFT.get(ch, 0)))
            x += int(advance)
        x += tracking
    ascent, descent = face.getmetrics()
    mask = Image.new("L", (x + 8, ascent + descent + 8), 0)
    draw = ImageDraw.Draw(mask)
    draw.fontmode = "1"
    for ch, cx in cells:
        for dx in (0, 1) if bold else (0,):
            draw.text((cx + 4 + dx, 4), ch, fill=255, font=face)
    ink = mask.getbbox()
    return mask.crop(ink), ink


def stamp(image, mask, left, top, colour):
    image.paste(Image.new("RGB", mask.size, colour), (left, top), mask)


# ---------------------------------------------------------------------------
# Background picture.


def draw_background():
    w = BG_SIZE[0]
    image = Image.new("RGB", BG_SIZE, WHITE)
    px = image.load()
    for y in range(TITLE_Y[0], TITLE_Y[1] + 1):
        for x in range(w):
            px[x, y] = title_colour(x, y)
    for y in range(BODY_Y[0], BODY_Y[1] + 1):
        c = body_colour(y)
        for x in range(w):
            px[x, y] = c
    for y in range(BAR_Y[0], BAR_Y[1] + 1):
        for x in range(w):
            px[x, y] = bar_colour(x)
    ImageDraw.Draw(image).rectangle((0, BANNER_AREA_Y[0], w - 1, BANNER_AREA_Y[1]), fill=WHITE)

    draw_title(image)
    pill = Image.new("RGB", BG_SIZE, PILL_COLOUR)
    image.paste(pill, (0, 0), rounded_mask(BG_SIZE, PILL_BOX, (PILL_BOX[3] - PILL_BOX[1] + 1) / 2))

    song12 = font(SONG_12, 12)
    mask, _ = glyph_run_mask(INPUT_CAPTION, song12, half_cell=6, tracking=1)
    stamp(image, mask, INPUT_CAPTION_BOX[0], INPUT_CAPTION_BOX[1], BLACK)

    draw_grid(image, song12)

    x0, y0, x1, y1 = STRIP_BOX
    ImageDraw.Draw(image).rectangle((x0, y0, x1, y1), fill=STRIP_COLOUR)
    # One baseline for the three captions, the Chinese ink centred in the strip.
    _, cjk_ink = glyph_run_mask("网站值", song12)
    cell_top = y0 + ((y1 - y0 + 1) - (cjk_ink[3] - cjk_ink[1])) // 2 - cjk_ink[1]
    for text, left, _right in BAR_CAPTIONS:
        mask, ink = glyph_run_mask(text, song12, half_cell=6)
        stamp(image, mask, left, cell_top + ink[1], BLACK)
    return image


def draw_title(image):
    title = "网站收录与反链查询"
    subtitle = "五大引擎 一键查询"
    big, big_ink = glyph_run_mask(title, font(SONG_16, 16), bold=True)
    x0, y0, _x1, _y1 = TITLE_TEXT_BOX
    stamp(image, big, x0, y0, WHITE)
    small, _ = glyph_run_mask(subtitle, font(SONG_12, 12), half_cell=6)
    # Share the bottom line of the title's ink.
    bottom = y0 + (big_ink[3] - big_ink[1])
    left = x0 + big.size[0] + 14
    stamp(image, small, left, bottom - small.size[1], WHITE)
    # A short divider between title and subtitle.
    draw = ImageDraw.Draw(image)
    mid = x0 + big.size[0] + 7
    draw.line((mid, y0 + 3, mid, bottom - 2), fill=(120, 150, 180))


def draw_grid(image, song12):
    gx0, gy0, gx1, gy1 = GRID_BOX
    panel = Image.new("RGB", BG_SIZE, GRID_CELL_COLOUR)
    draw = ImageDraw.Draw(panel)
    draw.rectangle((gx0, GRID_HEADER_ROW[0], gx1, GRID_HEADER_ROW[1]), fill=GRID_HEADER_COLOUR)
    draw.rectangle((GRID_ROW_HEADER_X[0], gy0, GRID_ROW_HEADER_X[1], gy1), fill=GRID_HEADER_COLOUR)
    for y in GRID_ROW_SEPARATORS:
        draw.line((gx0, y, gx1, y), fill=WHITE)
    for x in GRID_COLUMN_SEPARATORS:
        draw.line((x, gy0, x, gy1), fill=WHITE)
    image.paste(panel, (0, 0), rounded_mask(BG_SIZE, GRID_BOX, GRID_RADIUS))

    for (text, left, _right), (row_top, row_bottom) in zip(ROW_HEADERS, GRID_ROWS):
        mask, _ = glyph_run_mask(text, song12)
        top = row_top + ((row_bottom - row_top + 1) - mask.size[1]) // 2
        stamp(image, mask, left, top, BLACK)

    logo_top = GRID_HEADER_ROW[0] + (GRID_HEADER_ROW[1] - GRID_HEADER_ROW[0] + 1 - LOGO_SIZE) // 2
    for (left, right), logo in zip(ENGINE_COLUMNS, draw_engine_logos()):
        x = left + (right - left + 1 - LOGO_SIZE) // 2
        image.paste(logo, (x, logo_top), logo)


# Badges of our own: a letter or character on a rounded square in a colour the engine
# is known by. Order: Baidu, Google, Yahoo China, Sogou, Soso.
ENGINE_BADGES = (
    ("百", (41, 50, 225)),
    ("G", (66, 133, 244)),
    ("Y", (110, 30, 190)),
    ("搜", (235, 90, 30)),
    ("S", (20, 150, 110)),
)


def draw_engine_logos():
    logos = []
    song12 = font(SONG_12, 12)
    sans = font(SANS_BOLD, 12)
    for glyph, colour in ENGINE_BADGES:
        size = (LOGO_SIZE, LOGO_SIZE)
        badge = Image.new("RGBA", size, colour + (0,))
        badge.putalpha(rounded_mask(size, (0, 0, LOGO_SIZE - 1, LOGO_SIZE - 1), 4))
        if ord(glyph) < 128:
            # Anti-aliased bold letter, centred on its ink.
            layer = Image.new("L", (LOGO_SIZE * 2, LOGO_SIZE * 2), 0)
            ImageDraw.Draw(layer).text((8, 4), glyph, fill=255, font=sans)
            ink = layer.getbbox()
            mask = layer.crop(ink)
        else:
            mask, _ = glyph_run_mask(glyph, song12)
        left = (LOGO_SIZE - mask.size[0]) // 2
        top = (LOGO_SIZE - mask.size[1]) // 2
        white = Image.new("RGBA", mask.size, WHITE + (255,))
        badge.paste(white, (left, top), mask)
        logos.append(badge)
    return logos


# ---------------------------------------------------------------------------
# Banner.


def draw_banner():
    w, h = BANNER_SIZE
    image = Image.new("RGB", BANNER_SIZE, WHITE)
    px = image.load()
    left_colour, right_colour = (24, 74, 128), (52, 118, 186)
    for x in range(w):
        c = lerp(left_colour, right_colour, x / (w - 1))
        for y in range(h):
            px[x, y] = c
    draw = ImageDraw.Draw(image)
    vw, vh = BANNER_VISIBLE
    # Thin light line along the visible bottom edge.
    draw.line((0, vh - 1, vw - 1, vh - 1), fill=(120, 170, 220))

    emblem = draw_app_icon_rgba(28)
    image.paste(emblem, (10, (vh - 28) // 2), emblem)

    headline = font(HEI, 17)
    title = "站长工具箱"
    draw.text((48, 3), title, fill=WHITE, font=headline)
    # A small yellow "free" tag after the headline.
    tag_x = 48 + round(draw.textlength(title, font=headline)) + 8
    tag = Image.new("RGB", BANNER_SIZE, (255, 210, 60))
    image.paste(tag, (0, 0), rounded_mask(BANNER_SIZE, (tag_x, 5, tag_x + 29, 19), 3))
    tag_text, _ = glyph_run_mask("免费", font(SONG_12, 12))
    stamp(image, tag_text, tag_x + (30 - tag_text.size[0]) // 2, 5 + (15 - tag_text.size[1]) // 2,
          (110, 50, 0))
    small = font(HEI, 12)
    draw.text((48, 23), "收录 · 反链 · PR值 · Alexa排名   一站查齐，站长必备", fill=(205, 225, 245),
              font=small)

    # Call to action on the right.
    bx0, by0, bx1, by1 = vw - 112, 9, vw - 12, vh - 10
    button = Image.new("RGB", BANNER_SIZE, (245, 150, 30))
    image.paste(button, (0, 0), rounded_mask(BANNER_SIZE, (bx0, by0, bx1, by1), 11))
    label = "进入站长工具"
    label_font = font(HEI, 13)
    arrow = 6  # a small right-pointing triangle after the label
    tw = draw.textlength(label, font=label_font) + 4 + arrow
    tx = round((bx0 + bx1 + 1 - tw) / 2)
    draw.text((tx, by0 + 3), label, fill=WHITE, font=label_font)
    ax = tx + tw - arrow
    ay = (by0 + by1) / 2
    draw.polygon([(ax, ay - 4), (ax + arrow, ay), (ax, ay + 4)], fill=WHITE)
    return image


# ---------------------------------------------------------------------------
# Application icon: a globe with a magnifier over it, as one 32 x 32 image for the ICO.


def draw_app_icon():
    """The 32 x 32 icon as opaque colours plus a one-bit transparency mask (RGBA, alpha 0/255)."""
    rgba = draw_app_icon_rgba(ICON_SIZE)
    out = Image.new("RGBA", rgba.size, (0, 0, 0, 0))
    src, dst = rgba.load(), out.load()
    for y in range(ICON_SIZE):
        for x in range(ICON_SIZE):
            r, g, b, a = src[x, y]
            # Edge pixels are blended towards a neutral light grey, so the one-bit edge
            # looks smooth on light and dark backgrounds alike.
            if a >= 96:
                f = a / 255
                dst[x, y] = tuple(round(c * f + 200 * (1 - f)) for c in (r, g, b)) + (255,)
    return out


# ---------------------------------------------------------------------------
# Link cursor: a pointing hand, white with a black outline. "X" outline, "." white,
# anything else transparent. The fingertip's top is at the hot spot (12, 8).
HAND_ROWS = {
    8: "           XX",
    9: "          X..X",
    10: "          X..X",
    11: "          X..X",
    12: "          X..X",
    13: "          X..XXX",
    14: "          X..X..XXX",
    15: "          X..X..X..XXX",
    16: "          X..X..X..X..X",
    17: "    XX    X..X..X..X..X",
    18: "   X..X   X...........X",
    19: "   X...X  X...........X",
    20: "    X...X X...........X",
    21: "     X...XX...........X",
    22: "      X...............X",
    23: "       X..............X",
    24: "        X............X",
    25: "         X...........X",
    26: "          X.........X",
    27: "          X.........X",
    28: "          XXXXXXXXXXX",
}


def hand_pixels():
    grid = [[" "] * CURSOR_SIZE for _ in range(CURSOR_SIZE)]
    for y, row in HAND_ROWS.items():
        for x, ch in enumerate(row):
            grid[y][x] = ch
    return grid


# ---------------------------------------------------------------------------
# Encoders (kept byte-stable: no timestamps, fixed settings).


def encode_jpeg(image):
    out = io.BytesIO()
    image.save(out, "JPEG", quality=95, subsampling=0, optimize=False, dpi=(96, 96))
    return out.getvalue()


def encode_gif(image):
    quantized = image.quantize(colors=BANNER_COLOURS, method=Image.Quantize.MEDIANCUT,
                               dither=Image.Dither.NONE)
    palette = quantized.getpalette()[: BANNER_COLOURS * 3]
    palette += [0] * (BANNER_COLOURS * 3 - len(palette))
    quantized.putpalette(palette)
    out = io.BytesIO()
    quantized.save(out, "GIF", optimize=False, interlace=False)
    return out.getvalue()


def encode_png(image):
    out = io.BytesIO()
    image.save(out, "PNG", optimize=False, compress_level=9)
    return out.getvalue()


def ico_file(width, height, bit_count, colour_count, palette, xor_rows, and_rows):
    """One-image ICO: directory entry, BITMAPINFOHEADER, palette, XOR and AND bitmaps.

    Rows are given top first; the bitmap stores them bottom first, each padded to 4 bytes.
    """

    def pad(row):
        return row + b"\0" * (-len(row) % 4)

    xor = b"".join(pad(r) for r in reversed(xor_rows))
    mask = b"".join(pad(r) for r in reversed(and_rows))
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, bit_count, 0,
                         len(xor) + len(mask), 0, 0, colour_count, 0)
    body = header + palette + xor + mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", width % 256, height % 256, colour_count % 256, 0, 1,
                        bit_count, len(body), 6 + 16)
    return directory + entry + body


def mask_row(opaque):
    """AND mask row: bit set = transparent, most significant bit first."""
    out = bytearray((len(opaque) + 7) // 8)
    for x, is_opaque in enumerate(opaque):
        if not is_opaque:
            out[x // 8] |= 0x80 >> (x % 8)
    return bytes(out)


def encode_cursor_ico():
    grid = hand_pixels()
    # A full 256-entry palette: 0 black, 1 white, the rest unused (black).
    palette = struct.pack("<4B", 0, 0, 0, 0) + struct.pack("<4B", 255, 255, 255, 0)
    palette += b"\0\0\0\0" * 254
    xor_rows, and_rows = [], []
    for row in grid:
        xor_rows.append(bytes(1 if ch == "." else 0 for ch in row))
        and_rows.append(mask_row([ch in "X." for ch in row]))
    return ico_file(CURSOR_SIZE, CURSOR_SIZE, 8, 256, palette, xor_rows, and_rows)


def encode_icon_ico(image):
    px = image.load()
    xor_rows, and_rows = [], []
    for y in range(ICON_SIZE):
        row = bytearray()
        for x in range(ICON_SIZE):
            r, g, b, a = px[x, y]
            row += bytes((b, g, r))
        xor_rows.append(bytes(row))
        and_rows.append(mask_row([px[x, y][3] == 255 for x in range(ICON_SIZE)]))
    return ico_file(ICON_SIZE, ICON_SIZE, 24, 0, b"", xor_rows, and_rows)


# ---------------------------------------------------------------------------
# Check: the files on disk are this script's output, and the regions sit where the window
# lays its controls.

TOLERANCE = 6


class Checker:
    def __init__(self):
        self.failures = []
        self.samples = {}
        self.ink = {}

    def expect(self, ok, what):
        if not ok:
            self.failures.append(what)

    def colour(self, image, x, y, want, what):
        got = image.getpixel((x, y))[:3]
        self.samples.setdefault(what, (x, y, got, want))
        ok = all(abs(g - w) <= TOLERANCE for g, w in zip(got, want))
        self.expect(ok, f"{what} at ({x},{y}): {got}, want about {want}")

    def ink_within(self, image, search, allowed, is_ink, what):
        """All ink pixels inside the search box lie inside the allowed box (both inclusive)."""
        x0, y0, x1, y1 = search
        found = [(x, y) for y in range(y0, y1 + 1) for x in range(x0, x1 + 1)
                 if is_ink(image.getpixel((x, y)))]
        self.expect(found, f"{what}: no ink found")
        if found:
            box = (min(x for x, _ in found), min(y for _, y in found),
                   max(x for x, _ in found), max(y for _, y in found))
            ax0, ay0, ax1, ay1 = allowed
            ok = ax0 <= box[0] and ay0 <= box[1] and box[2] <= ax1 and box[3] <= ay1
            self.expect(ok, f"{what}: ink at {box}, allowed {allowed}")
            self.ink[what] = box
            return box
        return None


def is_dark(c):
    return sum(c[:3]) < 200


def is_white(c):
    return min(c[:3]) > 235


def check_background(ck, image):
    ck.expect(image.size == BG_SIZE and image.mode == "RGB", f"background {image.size} {image.mode}")
    # Title strip shading, away from title and pill.
    for x, y in ((2, 1), (300, 3), (350, 16), (470, 28), (497, 30)):
        ck.colour(image, x, y, title_colour(x, y), "title strip")
    ck.colour(image, 0, 0, TITLE_TOP_LEFT, "title strip top left")
    ck.colour(image, 499, 31, TITLE_BOTTOM_RIGHT, "title strip bottom right")
    for x in range(CLOSE_MARK_X[0], CLOSE_MARK_X[1] + 1):
        for y in range(TITLE_Y[0], TITLE_Y[1] + 1):
            ck.colour(image, x, y, title_colour(x, y), "close mark place")
    ck.colour(image, 421, 14, PILL_COLOUR, "pill")
    ck.colour(image, 392, 14, PILL_COLOUR, "pill left")
    ck.colour(image, 451, 14, PILL_COLOUR, "pill right")
    ck.ink_within(image, (0, 0, BG_SIZE[0] - 1, TITLE_Y[1]), TITLE_TEXT_BOX, is_white,
                  "product title")
    # Body shading around the caption and the grid.
    for x, y in ((5, 33), (250, 36), (160, 70), (5, 120), (496, 120), (250, 174), (5, 177)):
        ck.colour(image, x, y, body_colour(y), "body")
    ck.ink_within(image, (0, 36, 143, 72), INPUT_CAPTION_BOX, is_dark, "input caption")
    # Grid cells, separators and rounded corners.
    for x, y in ((43, 90), (470, 90), (14, 120), (72, 153), (20, 165)):
        ck.colour(image, x, y, GRID_HEADER_COLOUR, "grid header")
    for (left, right) in ENGINE_COLUMNS + ((428, 493),):
        for top, bottom in GRID_ROWS:
            ck.colour(image, (left + right) // 2, (top + bottom) // 2, GRID_CELL_COLOUR, "grid cell")
    ck.colour(image, 480, 165, GRID_CELL_COLOUR, "grid cell near corner")
    for y in GRID_ROW_SEPARATORS:
        for x in (20, 112, 250, 460):
            ck.colour(image, x, y, WHITE, "row separator")
    for x in GRID_COLUMN_SEPARATORS:
        for y in (78, 90, 120, 150, 166):
            ck.colour(image, x, y, WHITE, "column separator")
    for x, y in ((GRID_BOX[0], GRID_BOX[1]), (GRID_BOX[2], GRID_BOX[1]),
                 (GRID_BOX[0], GRID_BOX[3]), (GRID_BOX[2], GRID_BOX[3])):
        ck.colour(image, x, y, body_colour(y), "grid corner rounded off")
    for (text, left, right), (top, bottom) in zip(ROW_HEADERS, GRID_ROWS):
        ck.ink_within(image, (GRID_BOX[0] + 2, top, GRID_ROW_HEADER_X[1], bottom),
                      (left, top, right, bottom), is_dark, f"row header {text}")
    # Logos: 16 x 16, centred over their columns in the header row.
    row_top, row_bottom = GRID_HEADER_ROW
    for left, right in ENGINE_COLUMNS:
        box = ck.ink_within(image, (left + 1, row_top + 1, right - 1, row_bottom - 1),
                            (left, row_top, right, row_bottom),
                            lambda c: abs(c[0] - 207) + abs(c[1] - 219) + abs(c[2] - 233) > 40,
                            f"logo over {left}-{right}")
        if box:
            ck.expect(box[2] - box[0] + 1 == LOGO_SIZE and box[3] - box[1] + 1 == LOGO_SIZE,
                      f"logo over {left}-{right} measures {box}")
            ck.expect(abs((box[0] + box[2]) - (left + right)) <= 1
                      and abs((box[1] + box[3]) - (row_top + row_bottom)) <= 1,
                      f"logo over {left}-{right} not centred: {box}")
    ck.colour(image, 43, 90, GRID_HEADER_COLOUR, "empty row-header cell of the header row")
    # Bottom bar: frame, strip and captions.
    for x, y in ((3, 179), (6, 188), (250, 179), (250, 197), (495, 188), (499, 197)):
        ck.colour(image, x, y, bar_colour(x), "bottom bar frame")
    ck.colour(image, 0, 188, BAR_LEFT, "bottom bar frame left")
    ck.colour(image, 499, 188, BAR_RIGHT, "bottom bar frame right")
    for x, y in ((16, 183), (120, 188), (250, 188), (420, 188), (489, 193)):
        ck.colour(image, x, y, STRIP_COLOUR, "bottom strip")
    for text, left, right in BAR_CAPTIONS:
        ck.ink_within(image, (left - 6, STRIP_BOX[1], right + 6, STRIP_BOX[3]),
                      (left, STRIP_BOX[1], right, STRIP_BOX[3]), is_dark, f"caption {text}")
    for x, y in ((0, 198), (250, 198), (499, 210), (100, 240), (499, 240)):
        ck.colour(image, x, y, WHITE, "banner area")


def check_banner(ck, data):
    image = Image.open(io.BytesIO(data))
    ck.expect(image.format == "GIF" and image.mode == "P" and image.size == BANNER_SIZE,
              f"banner {image.format} {image.mode} {image.size}")
    packed = data[10]
    ck.expect(packed & 0x80 and 2 ** ((packed & 7) + 1) == BANNER_COLOURS,
              f"banner palette flags {packed:#x}")


def read_ico(data):
    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    w, h, colours, _, planes, bits, size, offset = struct.unpack_from("<BBBBHHII", data, 6)
    info = struct.unpack_from("<IiiHHIIiiII", data, offset)
    return dict(kind=kind, count=count, w=w, h=h, colours=colours, bits=bits, size=size,
                offset=offset, header_bits=info[4], header_h=info[2], used=info[9],
                end=offset + size == len(data))


def check_cursor(ck, data):
    ico = read_ico(data)
    ck.expect(ico["kind"] == 1 and ico["count"] == 1 and (ico["w"], ico["h"]) == (32, 32)
              and ico["bits"] == ico["header_bits"] == 8 and ico["used"] == 256
              and ico["header_h"] == 64 and ico["end"], f"cursor layout {ico}")
    image = Image.open(io.BytesIO(data)).convert("RGBA")
    alpha = [image.getpixel((x, y))[3] for y in range(32) for x in range(32)]
    ck.expect(0 in alpha and 255 in alpha, "cursor has no transparency mask")
    hx, hy = CURSOR_HOT_SPOT
    ck.expect(image.getpixel((hx, hy)) == (0, 0, 0, 255), "cursor hot spot is not the fingertip outline")
    ck.expect(image.getpixel((hx, hy - 1))[3] == 0, "cursor has ink above the fingertip")
    ck.expect(image.getpixel((hx, hy + 3))[:3] == WHITE, "cursor finger is not white")


def check_icon(ck, data):
    ico = read_ico(data)
    ck.expect(ico["kind"] == 1 and ico["count"] == 1 and (ico["w"], ico["h"]) == (32, 32)
              and ico["bits"] == ico["header_bits"] == 24 and ico["end"], f"icon layout {ico}")


def check():
    ck = Checker()
    on_disk = {name: (HERE / name).read_bytes() for name in OUTPUTS if (HERE / name).exists()}
    for name, make in OUTPUTS.items():
        ck.expect(name in on_disk, f"{name} missing")
        ck.expect(make() == on_disk.get(name), f"{name} is not what this script draws")
        ck.expect(make() == make(), f"{name} differs between two drawings")
    if "window-background.jpg" in on_disk:
        check_background(ck, Image.open(io.BytesIO(on_disk["window-background.jpg"])).convert("RGB"))
    if "banner.gif" in on_disk:
        check_banner(ck, on_disk["banner.gif"])
    if "link-cursor.ico" in on_disk:
        check_cursor(ck, on_disk["link-cursor.ico"])
    if "app-icon.ico" in on_disk:
        check_icon(ck, on_disk["app-icon.ico"])
    app_icon.check_set(ck, on_disk)
    for what, (x, y, got, want) in ck.samples.items():
        print(f"{what:40} ({x:3},{y:3}) {got} want {want}")
    for what, box in ck.ink.items():
        print(f"{what:40} ink {box}")
    for failure in ck.failures:
        print("FAIL:", failure)
    print("ok" if not ck.failures else f"{len(ck.failures)} failures")
    return 1 if ck.failures else 0


# ---------------------------------------------------------------------------


def write_all():
    for name, make in OUTPUTS.items():
        (HERE / name).write_bytes(make())
        print(f"wrote {name}")


def main(argv):
    if argv[1:] == ["--check"]:
        sys.exit(check())
    if argv[1:]:
        sys.exit(f"usage: {argv[0]} [--check]")
    write_all()


if __name__ == "__main__":
    main(sys.argv)
