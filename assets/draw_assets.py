#!/usr/bin/python3
"""Draws the window's artwork: background picture, banner, link cursor and icon (the
icon's drawing and its set of sizes for the desktop are in app_icon.py).

The background picture, the banner and the link cursor are drawn twice: once for
screens of 96 dpi (window-background.jpg, ...) and once for twice that density
(window-background@2x.jpg, ...), each region at twice the place and size, with the
text and shapes drawn for the finer grid rather than copied pixel by pixel.

Run without arguments to (re)write the files beside this script; run with --check to
verify that the files on disk are exactly what this script draws and that every
painted region lies where the window's controls expect it, at both densities.

Needs python3-pil and the fonts of xfonts-wqy (WenQuanYi Bitmap Song, crisp at 12 and
16 px), fonts-arphic-uming (AR PL UMing, the Song face of the 2x drawings),
fonts-wqy-zenhei (banner) and fonts-dejavu-core (badge letters); the check renders
the SVG icon with rsvg-convert (librsvg2-bin).
"""

import io
import struct
import sys
from pathlib import Path

from PIL import Image, ImageChops, ImageDraw, ImageFont

import app_icon
from app_icon import draw_app_icon_rgba

HERE = Path(__file__).resolve().parent

SONG_12 = "/usr/share/fonts/X11/misc/wenquanyi_9pt.pcf"  # 9 pt at 96 dpi = 12 px
SONG_16 = "/usr/share/fonts/X11/misc/wenquanyi_12pt.pcf"  # 12 pt at 96 dpi = 16 px
SONG_OUTLINE = "/usr/share/fonts/truetype/arphic/uming.ttc"  # face 0: AR PL UMing CN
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
CURSOR_HOT_SPOT = (12, 8)  # at 2x: (24, 16)
ICON_SIZE = 32

# The scales the background picture, the banner and the link cursor are drawn for.
SCALES = (1, 2)

OUTPUTS = {
    "window-background.jpg": lambda: encode_jpeg(draw_background()),
    "window-background@2x.jpg": lambda: encode_jpeg(draw_background(2), 2),
    "banner.gif": lambda: encode_gif(draw_banner()),
    "banner@2x.gif": lambda: encode_gif(draw_banner(2)),
    "link-cursor.ico": lambda: encode_cursor_ico(),
    "link-cursor@2x.ico": lambda: encode_cursor_ico_2x(),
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


def song_face(px, s):
    """The Song face for text px pixels high at 1x, drawn at scale s: the bitmap face at
    1x, the outline face at s times the size otherwise."""
    if s == 1:
        return font(SONG_12 if px == 12 else SONG_16, px)
    return font(SONG_OUTLINE, px * s)


def at_1x(v, s, low, high):
    """The 1x coordinate of the centre of pixel v of an s-times drawing, within [low, high]."""
    if s == 1:
        return v
    return min(max((v + 0.5) / s - 0.5, low), high)


def scaled_box(box, s):
    """An inclusive pixel box at 1x, as the inclusive box it covers at scale s."""
    x0, y0, x1, y1 = box
    return (x0 * s, y0 * s, (x1 + 1) * s - 1, (y1 + 1) * s - 1)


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
# left half, close to the word it ends. The outline face sets it there itself.
GLYPH_SHIFT = {"：": -3}

# How many times each glyph is struck, one pixel further right each time. The bitmap face
# is emboldened by a second strike; the light outline face at twice the size needs a
# second strike to have the weight of the bitmap face's one-pixel strokes, and two more
# for bold.
STRIKES = {(1, False): (0,), (1, True): (0, 1), (2, False): (0, 1), (2, True): (0, 1, 2, 3)}


def glyph_run_mask(text, face, half_cell=None, tracking=0, bold=False, s=1):
    """Renders text into a mask; returns (mask, ink box, baseline).

    At 1x the bitmap face is drawn without anti-aliasing; at other scales the outline
    face is anti-aliased. With half_cell set, every ASCII character is centred in a cell
    of that width, the way a Song face lays Latin out at half the width of a Chinese
    character. The baseline is counted from the top of the ink.
    """
    cells = []
    x = 0
    for ch in text:
        advance = face.getlength(ch)
        if half_cell and ord(ch) < 128:
            cells.append((ch, x + (half_cell - advance) // 2))
            x += half_cell
        else:
            cells.append((ch, x + (GLYPH_SHIFT.get(ch, 0) if s == 1 else 0)))
            x += int(advance)
        x += tracking
    ascent, descent = face.getmetrics()
    pad = 4 * s
    mask = Image.new("L", (x + 2 * pad, ascent + descent + 2 * pad), 0)
    draw = ImageDraw.Draw(mask)
    draw.fontmode = "1" if s == 1 else "L"
    for ch, cx in cells:
        for dx in STRIKES[(s, bold)]:
            draw.text((cx + pad + dx, pad), ch, fill=255, font=face)
    ink = mask.getbbox()
    return mask.crop(ink), ink, pad + ascent - ink[1]


class Run:
    """A run of Song text laid out at 1x, where its ink box decides its place, and drawn
    at any scale: there the run is drawn afresh for the scale, its ink starting at the 1x
    ink's scaled left edge (or centred on the scaled ink box) and centred on the scaled
    ink box's height (or on its scaled baseline)."""

    def __init__(self, text, px, half_cell=None, tracking=0, bold=False):
        self.text, self.px, self.half_cell, self.tracking, self.bold = (
            text, px, half_cell, tracking, bold)
        self.mask, self.ink, self.baseline = glyph_run_mask(
            text, song_face(px, 1), half_cell, tracking, bold)
        self.size = self.mask.size

    def draw(self, image, s, left, top, colour, on_baseline=False, centred=False):
        """Draws the run whose 1x ink has its top-left corner at (left, top)."""
        if s == 1:
            stamp(image, self.mask, left, top, colour)
            return
        mask, _, baseline = glyph_run_mask(
            self.text, song_face(self.px, s), self.half_cell and self.half_cell * s,
            self.tracking * s, self.bold, s)
        x = left * s
        if centred:
            x += (self.size[0] * s - mask.size[0]) // 2
        if on_baseline:
            y = (top + self.baseline) * s - baseline
        else:
            y = top * s + (self.size[1] * s - mask.size[1]) // 2
        stamp(image, mask, x, y, colour)


def stamp(image, mask, left, top, colour):
    image.paste(Image.new("RGB", mask.size, colour), (left, top), mask)


# ---------------------------------------------------------------------------
# Background picture.


def draw_background(s=1):
    """The background picture drawn for scale s (1: 96 dpi, 2: 192 dpi)."""
    w, h = BG_SIZE[0] * s, BG_SIZE[1] * s
    image = Image.new("RGB", (w, h), WHITE)
    px = image.load()
    last_x = BG_SIZE[0] - 1
    for y in range(TITLE_Y[0] * s, (TITLE_Y[1] + 1) * s):
        v = at_1x(y, s, *TITLE_Y)
        for x in range(w):
            px[x, y] = title_colour(at_1x(x, s, 0, last_x), v)
    for y in range(BODY_Y[0] * s, (BODY_Y[1] + 1) * s):
        c = body_colour(at_1x(y, s, *BODY_Y))
        for x in range(w):
            px[x, y] = c
    for y in range(BAR_Y[0] * s, (BAR_Y[1] + 1) * s):
        for x in range(w):
            px[x, y] = bar_colour(at_1x(x, s, 0, last_x))
    banner_area = (0, BANNER_AREA_Y[0], BG_SIZE[0] - 1, BANNER_AREA_Y[1])
    ImageDraw.Draw(image).rectangle(scaled_box(banner_area, s), fill=WHITE)

    draw_title(image, s)
    pill = Image.new("RGB", (w, h), PILL_COLOUR)
    pill_radius = (PILL_BOX[3] - PILL_BOX[1] + 1) / 2 * s
    image.paste(pill, (0, 0), rounded_mask((w, h), scaled_box(PILL_BOX, s), pill_radius))

    Run(INPUT_CAPTION, 12, half_cell=6, tracking=1).draw(
        image, s, INPUT_CAPTION_BOX[0], INPUT_CAPTION_BOX[1], BLACK)

    draw_grid(image, s)

    x0, y0, x1, y1 = STRIP_BOX
    ImageDraw.Draw(image).rectangle(scaled_box(STRIP_BOX, s), fill=STRIP_COLOUR)
    # One baseline for the three captions, the Chinese ink centred in the strip.
    cjk_ink = Run("网站值", 12).ink
    cell_top = y0 + ((y1 - y0 + 1) - (cjk_ink[3] - cjk_ink[1])) // 2 - cjk_ink[1]
    for text, left, _right in BAR_CAPTIONS:
        run = Run(text, 12, half_cell=6)
        run.draw(image, s, left, cell_top + run.ink[1], BLACK, on_baseline=True)
    return image


def draw_title(image, s):
    title = Run("网站收录与反链查询", 16, bold=True)
    subtitle = Run("五大引擎 一键查询", 12, half_cell=6)
    x0, y0, _x1, _y1 = TITLE_TEXT_BOX
    title.draw(image, s, x0, y0, WHITE)
    # Share the bottom line of the title's ink.
    bottom = y0 + title.size[1]
    left = x0 + title.size[0] + 14
    subtitle.draw(image, s, left, bottom - subtitle.size[1], WHITE)
    # A short divider between title and subtitle.
    mid = x0 + title.size[0] + 7
    ImageDraw.Draw(image).rectangle(scaled_box((mid, y0 + 3, mid, bottom - 2), s),
                                    fill=(120, 150, 180))


def draw_grid(image, s):
    size = image.size
    gx0, gy0, gx1, gy1 = GRID_BOX
    panel = Image.new("RGB", size, GRID_CELL_COLOUR)
    draw = ImageDraw.Draw(panel)

    def fill(box, colour):
        draw.rectangle(scaled_box(box, s), fill=colour)

    fill((gx0, GRID_HEADER_ROW[0], gx1, GRID_HEADER_ROW[1]), GRID_HEADER_COLOUR)
    fill((GRID_ROW_HEADER_X[0], gy0, GRID_ROW_HEADER_X[1], gy1), GRID_HEADER_COLOUR)
    for y in GRID_ROW_SEPARATORS:
        fill((gx0, y, gx1, y), WHITE)
    for x in GRID_COLUMN_SEPARATORS:
        fill((x, gy0, x, gy1), WHITE)
    image.paste(panel, (0, 0), rounded_mask(size, scaled_box(GRID_BOX, s), GRID_RADIUS * s))

    for (text, left, _right), (row_top, row_bottom) in zip(ROW_HEADERS, GRID_ROWS):
        run = Run(text, 12)
        top = row_top + ((row_bottom - row_top + 1) - run.size[1]) // 2
        run.draw(image, s, left, top, BLACK)

    logo_top = GRID_HEADER_ROW[0] + (GRID_HEADER_ROW[1] - GRID_HEADER_ROW[0] + 1 - LOGO_SIZE) // 2
    for (left, right), logo in zip(ENGINE_COLUMNS, draw_engine_logos(s)):
        x = left + (right - left + 1 - LOGO_SIZE) // 2
        image.paste(logo, (x * s, logo_top * s), logo)


# Badges of our own: a letter or character on a rounded square in a colour the engine
# is known by. Order: Baidu, Google, Yahoo China, Sogou, Soso.
ENGINE_BADGES = (
    ("百", (41, 50, 225)),
    ("G", (66, 133, 244)),
    ("Y", (110, 30, 190)),
    ("搜", (235, 90, 30)),
    ("S", (20, 150, 110)),
)


def draw_engine_logos(s=1):
    logos = []
    song = song_face(12, s)
    sans = font(SANS_BOLD, 12 * s)
    side = LOGO_SIZE * s
    for glyph, colour in ENGINE_BADGES:
        size = (side, side)
        badge = Image.new("RGBA", size, colour + (0,))
        badge.putalpha(rounded_mask(size, (0, 0, side - 1, side - 1), 4 * s))
        if ord(glyph) < 128:
            # Anti-aliased bold letter, centred on its ink.
            layer = Image.new("L", (side * 2, side * 2), 0)
            ImageDraw.Draw(layer).text((8 * s, 4 * s), glyph, fill=255, font=sans)
            ink = layer.getbbox()
            mask = layer.crop(ink)
        else:
            mask, _, _ = glyph_run_mask(glyph, song, s=s)
        left = (side - mask.size[0]) // 2
        top = (side - mask.size[1]) // 2
        white = Image.new("RGBA", mask.size, WHITE + (255,))
        badge.paste(white, (left, top), mask)
        logos.append(badge)
    return logos


# ---------------------------------------------------------------------------
# Banner.


def draw_banner(s=1):
    """The banner drawn for scale s; its places are given at 1x."""
    w, h = BANNER_SIZE[0] * s, BANNER_SIZE[1] * s
    image = Image.new("RGB", (w, h), WHITE)
    px = image.load()
    left_colour, right_colour = (24, 74, 128), (52, 118, 186)
    last_x = BANNER_SIZE[0] - 1
    for x in range(w):
        c = lerp(left_colour, right_colour, at_1x(x, s, 0, last_x) / last_x)
        for y in range(h):
            px[x, y] = c
    draw = ImageDraw.Draw(image)
    vw, vh = BANNER_VISIBLE

    def point(x, y):
        """A point given at 1x (pixel centres on whole numbers), at scale s."""
        return ((x + 0.5) * s - 0.5, (y + 0.5) * s - 0.5)

    # Thin light line along the visible bottom edge.
    draw.rectangle(scaled_box((0, vh - 1, vw - 1, vh - 1), s), fill=(120, 170, 220))

    emblem = draw_app_icon_rgba(28 * s)
    image.paste(emblem, (10 * s, (vh - 28) // 2 * s), emblem)

    title = "站长工具箱"
    headline = font(HEI, 17 * s)
    draw.text((48 * s, 3 * s), title, fill=WHITE, font=headline)
    # A small yellow "free" tag after the headline, placed as at 1x.
    tag_x = 48 + round(draw.textlength(title, font=font(HEI, 17))) + 8
    tag = Image.new("RGB", (w, h), (255, 210, 60))
    image.paste(tag, (0, 0), rounded_mask((w, h), scaled_box((tag_x, 5, tag_x + 29, 19), s), 3 * s))
    tag_text = Run("免费", 12)
    tag_text.draw(image, s, tag_x + (30 - tag_text.size[0]) // 2, 5 + (15 - tag_text.size[1]) // 2,
                  (110, 50, 0), centred=True)
    small = font(HEI, 12 * s)
    draw.text((48 * s, 23 * s), "收录 · 反链 · PR值 · Alexa排名   一站查齐，站长必备",
              fill=(205, 225, 245), font=small)

    # Call to action on the right.
    bx0, by0, bx1, by1 = vw - 112, 9, vw - 12, vh - 10
    button = Image.new("RGB", (w, h), (245, 150, 30))
    image.paste(button, (0, 0), rounded_mask((w, h), scaled_box((bx0, by0, bx1, by1), s), 11 * s))
    label = "进入站长工具"
    label_font = font(HEI, 13 * s)
    arrow = 6 * s  # a small right-pointing triangle after the label
    tw = draw.textlength(label, font=label_font) + 4 * s + arrow
    tx = round(((bx0 + bx1 + 1) * s - tw) / 2)
    draw.text((tx, (by0 + 3) * s), label, fill=WHITE, font=label_font)
    ax = tx + tw - arrow
    ay = point(0, (by0 + by1) / 2)[1]
    draw.polygon([(ax, ay - 4 * s), (ax + arrow, ay), (ax, ay + 4 * s)], fill=WHITE)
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


# The same hand as shapes, for the 2x cursor: in 1x pixel units (pixel (x, y) covers
# [x, x+1) x [y, y+1)), each part as its outline's outer edge and the white inside it, one
# 1x pixel in. Rounded rectangles: (x0, y0, x1, y1, radius); capsules (a thick line with
# round ends): (end, end, radius); polygons: points.
HAND_FINGERS = (  # index, middle, ring, little: outer box, inner box
    ((10, 8, 14, 20, 1.5), (11, 9, 13, 20, 0.8)),
    ((13, 13, 17, 20, 1.5), (14, 14, 16, 20, 0.8)),
    ((16, 14, 20, 20, 1.5), (17, 15, 19, 20, 0.8)),
    ((19, 15, 23, 20, 1.5), (20, 16, 22, 20, 0.8)),
)
HAND_PALM = (
    ((10, 17), (23, 17), (23, 23.5), (21, 27.5), (21, 29), (10, 29)),
    ((11, 18), (22, 18), (22, 23.3), (20, 27.3), (20, 28), (11, 28)),
)
HAND_THUMB = ((4.77, 18.77), (12.5, 26.5), 1.77)  # the inside: the same line, 1 thinner
HAND_WEB = ((8.3, 22), (11.5, 22), (11.5, 27))  # inside only: where thumb and palm meet


def draw_hand(s):
    """The hand at scale s: (grey, coverage) images of CURSOR_SIZE * s pixels, grey the
    share of white in each pixel's painted part, coverage how much of the pixel is painted."""
    side = CURSOR_SIZE * s
    fine = 8  # drawn 8 times finer, then reduced
    unit = s * fine

    def canvas():
        return Image.new("L", (side * fine, side * fine), 0)

    def pt(x, y):
        return (x * unit, y * unit)

    def rounded(draw, box):
        x0, y0, x1, y1, radius = box
        draw.rounded_rectangle(pt(x0, y0) + (x1 * unit - 1, y1 * unit - 1), radius=radius * unit,
                               fill=255)

    def capsule(draw, a, b, radius):
        draw.line(pt(*a) + pt(*b), fill=255, width=round(2 * radius * unit))
        for x, y in (a, b):
            draw.ellipse(pt(x - radius, y - radius) + pt(x + radius, y + radius), fill=255)

    outer, inner = canvas(), canvas()
    draw_outer, draw_inner = ImageDraw.Draw(outer), ImageDraw.Draw(inner)
    for outside, inside in HAND_FINGERS:
        rounded(draw_outer, outside)
        rounded(draw_inner, inside)
    draw_outer.polygon([pt(*p) for p in HAND_PALM[0]], fill=255)
    draw_inner.polygon([pt(*p) for p in HAND_PALM[1]], fill=255)
    a, b, radius = HAND_THUMB
    capsule(draw_outer, a, b, radius)
    capsule(draw_inner, a, b, radius - 1)
    draw_inner.polygon([pt(*p) for p in HAND_WEB], fill=255)

    inner = ImageChops.multiply(inner, outer)
    coverage = outer.resize((side, side), Image.Resampling.BOX)
    white = inner.resize((side, side), Image.Resampling.BOX)
    grey = Image.new("L", (side, side), 0)
    cov, wht, out = coverage.load(), white.load(), grey.load()
    for y in range(side):
        for x in range(side):
            if cov[x, y]:
                out[x, y] = min(255, round(255 * wht[x, y] / cov[x, y]))
    return grey, coverage


# ---------------------------------------------------------------------------
# Encoders (kept byte-stable: no timestamps, fixed settings).


def encode_jpeg(image, s=1):
    out = io.BytesIO()
    image.save(out, "JPEG", quality=95, subsampling=0, optimize=False, dpi=(96 * s, 96 * s))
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


def encode_cursor_ico_2x():
    """The hand drawn for 2x: 64 x 64, a palette of 256 greys (the smooth edges between the
    outline and the white inside), opaque where at least half a pixel is painted."""
    grey, coverage = draw_hand(2)
    side = CURSOR_SIZE * 2
    palette = b"".join(struct.pack("<4B", g, g, g, 0) for g in range(256))
    g, c = grey.load(), coverage.load()
    xor_rows = [bytes(g[x, y] for x in range(side)) for y in range(side)]
    and_rows = [mask_row([c[x, y] >= 128 for x in range(side)]) for y in range(side)]
    return ico_file(side, side, 8, 256, palette, xor_rows, and_rows)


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

    def colour(self, image, s, x, y, want, what):
        """Every pixel that 1x pixel (x, y) becomes at scale s has about the colour want."""
        what = named_for_scale(what, s)
        for dy in range(s):
            for dx in range(s):
                got = image.getpixel((x * s + dx, y * s + dy))[:3]
                self.samples.setdefault(what, (x * s + dx, y * s + dy, got, want))
                ok = all(abs(g - w) <= TOLERANCE for g, w in zip(got, want))
                self.expect(ok, f"{what} at ({x * s + dx},{y * s + dy}): {got}, want about {want}")

    def ink_within(self, image, s, search, allowed, is_ink, what):
        """All ink pixels inside the search box lie inside the allowed box (both inclusive,
        given at 1x, looked at in the drawing for scale s)."""
        what = named_for_scale(what, s)
        search, allowed = scaled_box(search, s), scaled_box(allowed, s)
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


def named_for_scale(what, s):
    return what if s == 1 else f"{what} @{s}x"


def is_dark(c):
    return sum(c[:3]) < 200


def is_white(c):
    return min(c[:3]) > 235


def check_background(ck, image, s):
    size = (BG_SIZE[0] * s, BG_SIZE[1] * s)
    ck.expect(image.size == size and image.mode == "RGB", f"background {image.size} {image.mode}")
    # Title strip shading, away from title and pill.
    for x, y in ((2, 1), (300, 3), (350, 16), (470, 28), (497, 30)):
        ck.colour(image, s, x, y, title_colour(x, y), "title strip")
    ck.colour(image, s, 0, 0, TITLE_TOP_LEFT, "title strip top left")
    ck.colour(image, s, 499, 31, TITLE_BOTTOM_RIGHT, "title strip bottom right")
    for x in range(CLOSE_MARK_X[0], CLOSE_MARK_X[1] + 1):
        for y in range(TITLE_Y[0], TITLE_Y[1] + 1):
            ck.colour(image, s, x, y, title_colour(x, y), "close mark place")
    ck.colour(image, s, 421, 14, PILL_COLOUR, "pill")
    ck.colour(image, s, 392, 14, PILL_COLOUR, "pill left")
    ck.colour(image, s, 451, 14, PILL_COLOUR, "pill right")
    ck.ink_within(image, s, (0, 0, BG_SIZE[0] - 1, TITLE_Y[1]), TITLE_TEXT_BOX, is_white,
                  "product title")
    # Body shading around the caption and the grid.
    for x, y in ((5, 33), (250, 36), (160, 70), (5, 120), (496, 120), (250, 174), (5, 177)):
        ck.colour(image, s, x, y, body_colour(y), "body")
    ck.ink_within(image, s, (0, 36, 143, 72), INPUT_CAPTION_BOX, is_dark, "input caption")
    # Grid cells, separators and rounded corners.
    for x, y in ((43, 90), (470, 90), (14, 120), (72, 153), (20, 165)):
        ck.colour(image, s, x, y, GRID_HEADER_COLOUR, "grid header")
    for (left, right) in ENGINE_COLUMNS + ((428, 493),):
        for top, bottom in GRID_ROWS:
            ck.colour(image, s, (left + right) // 2, (top + bottom) // 2, GRID_CELL_COLOUR,
                      "grid cell")
    ck.colour(image, s, 480, 165, GRID_CELL_COLOUR, "grid cell near corner")
    for y in GRID_ROW_SEPARATORS:
        for x in (20, 112, 250, 460):
            ck.colour(image, s, x, y, WHITE, "row separator")
    for x in GRID_COLUMN_SEPARATORS:
        for y in (78, 90, 120, 150, 166):
            ck.colour(image, s, x, y, WHITE, "column separator")
    for x, y in ((GRID_BOX[0], GRID_BOX[1]), (GRID_BOX[2], GRID_BOX[1]),
                 (GRID_BOX[0], GRID_BOX[3]), (GRID_BOX[2], GRID_BOX[3])):
        ck.colour(image, s, x, y, body_colour(y), "grid corner rounded off")
    for (text, left, right), (top, bottom) in zip(ROW_HEADERS, GRID_ROWS):
        ck.ink_within(image, s, (GRID_BOX[0] + 2, top, GRID_ROW_HEADER_X[1], bottom),
                      (left, top, right, bottom), is_dark, f"row header {text}")
    # Logos: 16 x 16, centred over their columns in the header row.
    row_top, row_bottom = GRID_HEADER_ROW
    for left, right in ENGINE_COLUMNS:
        box = ck.ink_within(image, s, (left + 1, row_top + 1, right - 1, row_bottom - 1),
                            (left, row_top, right, row_bottom),
                            lambda c: abs(c[0] - 207) + abs(c[1] - 219) + abs(c[2] - 233) > 40,
                            f"logo over {left}-{right}")
        if box:
            side = LOGO_SIZE * s
            cell = scaled_box((left, row_top, right, row_bottom), s)
            ck.expect(box[2] - box[0] + 1 == side and box[3] - box[1] + 1 == side,
                      f"logo over {left}-{right} measures {box} @{s}x")
            ck.expect(abs((box[0] + box[2]) - (cell[0] + cell[2])) <= s
                      and abs((box[1] + box[3]) - (cell[1] + cell[3])) <= s,
                      f"logo over {left}-{right} not centred: {box} @{s}x")
    ck.colour(image, s, 43, 90, GRID_HEADER_COLOUR, "empty row-header cell of the header row")
    # Bottom bar: frame, strip and captions.
    for x, y in ((3, 179), (6, 188), (250, 179), (250, 197), (495, 188), (499, 197)):
        ck.colour(image, s, x, y, bar_colour(x), "bottom bar frame")
    ck.colour(image, s, 0, 188, BAR_LEFT, "bottom bar frame left")
    ck.colour(image, s, 499, 188, BAR_RIGHT, "bottom bar frame right")
    for x, y in ((16, 183), (120, 188), (250, 188), (420, 188), (489, 193)):
        ck.colour(image, s, x, y, STRIP_COLOUR, "bottom strip")
    for text, left, right in BAR_CAPTIONS:
        ck.ink_within(image, s, (left - 6, STRIP_BOX[1], right + 6, STRIP_BOX[3]),
                      (left, STRIP_BOX[1], right, STRIP_BOX[3]), is_dark, f"caption {text}")
    for x, y in ((0, 198), (250, 198), (499, 210), (100, 240), (499, 240)):
        ck.colour(image, s, x, y, WHITE, "banner area")


def check_banner(ck, data, s):
    image = Image.open(io.BytesIO(data))
    size = (BANNER_SIZE[0] * s, BANNER_SIZE[1] * s)
    ck.expect(image.format == "GIF" and image.mode == "P" and image.size == size,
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


def check_cursor(ck, data, s):
    side = CURSOR_SIZE * s
    ico = read_ico(data)
    ck.expect(ico["kind"] == 1 and ico["count"] == 1 and (ico["w"], ico["h"]) == (side, side)
              and ico["bits"] == ico["header_bits"] == 8 and ico["used"] == 256
              and ico["header_h"] == 2 * side and ico["end"], f"cursor layout {ico}")
    image = Image.open(io.BytesIO(data)).convert("RGBA")
    alpha = [image.getpixel((x, y))[3] for y in range(side) for x in range(side)]
    ck.expect(0 in alpha and 255 in alpha, "cursor has no transparency mask")
    hx, hy = CURSOR_HOT_SPOT[0] * s, CURSOR_HOT_SPOT[1] * s
    ck.expect(image.getpixel((hx, hy)) == (0, 0, 0, 255),
              f"cursor hot spot is not the fingertip outline @{s}x")
    ck.expect(image.getpixel((hx, hy - 1))[3] == 0, f"cursor has ink above the fingertip @{s}x")
    ck.expect(image.getpixel((hx, hy + 3 * s))[:3] == WHITE, f"cursor finger is not white @{s}x")


def scaled_name(name, s):
    """window-background.jpg at scale 2: window-background@2x.jpg."""
    if s == 1:
        return name
    stem, dot, suffix = name.rpartition(".")
    return f"{stem}@{s}x{dot}{suffix}"


# The painted text of the background picture, at 1x.
TEXT_PLACES = (("input caption", INPUT_CAPTION_BOX), ("product title", TITLE_TEXT_BOX)) + tuple(
    (f"row header {text}", (left, top, right, bottom))
    for (text, left, right), (top, bottom) in zip(ROW_HEADERS, GRID_ROWS)) + tuple(
    (f"caption {text}", (left, STRIP_BOX[1], right, STRIP_BOX[3]))
    for text, left, right in BAR_CAPTIONS)


def uneven_blocks(image, box):
    """The share of the 2 x 2 blocks of box (given at 1x) in a 2x image whose four pixels
    are not all alike: none where a 1x picture was doubled pixel by pixel."""
    x0, y0, x1, y1 = box
    uneven = 0
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            block = [image.getpixel((2 * x + dx, 2 * y + dy)) for dy in (0, 1) for dx in (0, 1)]
            spread = max(max(c[i] for c in block) - min(c[i] for c in block) for i in range(3))
            uneven += spread > 24
    return uneven / ((x1 - x0 + 1) * (y1 - y0 + 1))


def check_drawn_for_2x(ck, image1, image2):
    """The painted text of the 2x picture is drawn for 2x: edges finer than a 1x pixel,
    where the 1x picture doubled pixel by pixel would have none."""
    doubled = image1.resize(image2.size, Image.Resampling.NEAREST)
    for what, box in TEXT_PLACES:
        share = uneven_blocks(image2, box)
        ck.samples[f"{what}: uneven 2x2 blocks @2x"] = (box[0] * 2, box[1] * 2, round(share, 3),
                                                       0.08)
        ck.expect(share >= 0.08, f"{what} @2x: only {share:.1%} of its 2x2 blocks uneven")
        ck.expect(uneven_blocks(doubled, box) < 0.01, f"{what}: the doubling test sees no doubling")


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
    backgrounds = {}
    for s in SCALES:
        name = scaled_name("window-background.jpg", s)
        if name in on_disk:
            backgrounds[s] = Image.open(io.BytesIO(on_disk[name])).convert("RGB")
            check_background(ck, backgrounds[s], s)
        if scaled_name("banner.gif", s) in on_disk:
            check_banner(ck, on_disk[scaled_name("banner.gif", s)], s)
        if scaled_name("link-cursor.ico", s) in on_disk:
            check_cursor(ck, on_disk[scaled_name("link-cursor.ico", s)], s)
    if 1 in backgrounds and 2 in backgrounds:
        check_drawn_for_2x(ck, backgrounds[1], backgrounds[2])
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
