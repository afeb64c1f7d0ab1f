"""The application icon: one drawing of a globe under a magnifier, rendered as a PNG at
every size of the desktop's icon theme and written as a scalable SVG.

The drawing lives on a 32-unit grid. Stroke widths are in units, which are pixels at
32 px; below 32 px they keep those pixel widths, so a one-pixel outline stays crisp,
and from 32 px up they grow with the icon, as they do in the SVG.

The shapes are painted in order and each one replaces what lies under it, translucent
ones included (that is how Pillow draws on RGBA): through the pale lens and the grid
lines the desktop shows, not the globe. The SVG keeps that with a mask per shape.
"""

import io
import math
import subprocess
import xml.etree.ElementTree as ElementTree

from PIL import Image, ImageDraw

# The sizes of the icon theme's fixed-size folders (hicolor/<n>x<n>/apps).
SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
GRID = 32
SUPERSAMPLE = 8

BLUE = (30, 110, 200, 255)
DARK_BLUE = (15, 60, 120, 255)
LAND = (90, 180, 90, 255)
MERIDIAN = (190, 220, 250, 200)
HANDLE = (90, 60, 30, 255)
LENS = (230, 245, 255, 150)
RING = (60, 60, 70, 255)
GLINT = (255, 255, 255, 230)

# (kind, geometry, fill, outline, width in units); boxes are (x0, y0, x1, y1), arcs add
# their start and end angle in degrees, clockwise from three o'clock.
SHAPES = (
    ("ellipse", (1, 1, 25, 25), BLUE, DARK_BLUE, 1),
    ("polygon", ((6, 6), (12, 4), (13, 9), (9, 12), (10, 17), (6, 15), (4, 10)), LAND, None, 0),
    ("polygon", ((15, 12), (21, 10), (23, 15), (19, 21), (16, 18)), LAND, None, 0),
    ("ellipse", (8, 1.5, 18, 24.5), None, MERIDIAN, 0.5),
    ("line", (13, 1.5, 13, 24.5), None, MERIDIAN, 0.5),
    ("line", (2, 13, 24, 13), None, MERIDIAN, 0.5),
    ("line", (23, 23, 30, 30), None, HANDLE, 4.5),
    ("ellipse", (13, 13, 27, 27), LENS, None, 0),
    ("ellipse", (13, 13, 27, 27), None, RING, 2.2),
    ("arc", (16, 16, 24, 24, 190, 260), None, GLINT, 1),
)


def file_name(size):
    return f"app-icon-{size}.png"


SVG_NAME = "app-icon.svg"


def stroke_scale(size):
    return max(1, size / GRID)


# ---------------------------------------------------------------------------
# Raster: drawn eight times larger, then reduced.


def draw_app_icon_rgba(size):
    s = size * SUPERSAMPLE
    big = Image.new("RGBA", (s, s), (0, 0, 0, 0))
    d = ImageDraw.Draw(big)

    def pt(x, y):
        return (x * s / GRID, y * s / GRID)

    def box(x0, y0, x1, y1):
        return pt(x0, y0) + pt(x1, y1)

    k = stroke_scale(size)
    for kind, geometry, fill, outline, units in SHAPES:
        width = int(units * SUPERSAMPLE * k)
        if kind == "ellipse":
            if outline:
                d.ellipse(box(*geometry), fill=fill, outline=outline, width=width)
            else:
                d.ellipse(box(*geometry), fill=fill)
        elif kind == "polygon":
            d.polygon([pt(x, y) for x, y in geometry], fill=fill)
        elif kind == "line":
            d.line(box(*geometry), fill=outline, width=width)
        elif kind == "arc":
            d.arc(box(*geometry[:4]), geometry[4], geometry[5], fill=outline, width=width)
    return big.resize((size, size), Image.Resampling.LANCZOS)


# ---------------------------------------------------------------------------
# SVG.


def number(value):
    return f"{value:.4f}".rstrip("0").rstrip(".")


def paint(colour):
    r, g, b, a = colour
    return f"#{r:02x}{g:02x}{b:02x}", (None if a == 255 else number(a / 255))


def svg_element(shape, silhouette=False):
    """The shape as one SVG element; as a silhouette it is plain black, for a mask."""
    kind, geometry, fill, outline, units = shape
    attributes = []
    for role, colour in (("fill", fill), ("stroke", outline)):
        if colour is None:
            attributes.append(f'{role}="none"')
            continue
        value, opacity = paint(colour)
        attributes.append(f'{role}="{"#000" if silhouette else value}"')
        if opacity and not silhouette:
            attributes.append(f'{role}-opacity="{opacity}"')
    if outline:
        attributes.append(f'stroke-width="{number(units)}"')
    paint_attributes = " ".join(attributes)
    # Pillow strokes an ellipse or arc inside its box; SVG strokes centred on the path.
    inset = units / 2 if outline else 0
    if kind in ("ellipse", "arc"):
        x0, y0, x1, y1 = geometry[:4]
        cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
        rx, ry = (x1 - x0) / 2 - inset, (y1 - y0) / 2 - inset
    if kind == "ellipse":
        return (f'<ellipse cx="{number(cx)}" cy="{number(cy)}" rx="{number(rx)}" '
                f'ry="{number(ry)}" {paint_attributes}/>')
    if kind == "polygon":
        points = " ".join(f"{number(x)},{number(y)}" for x, y in geometry)
        return f'<polygon points="{points}" {paint_attributes}/>'
    if kind == "line":
        x0, y0, x1, y1 = geometry
        return (f'<line x1="{number(x0)}" y1="{number(y0)}" x2="{number(x1)}" y2="{number(y1)}" '
                f'{paint_attributes}/>')
    start, end = (math.radians(a) for a in geometry[4:6])
    sx, sy = cx + rx * math.cos(start), cy + ry * math.sin(start)
    ex, ey = cx + rx * math.cos(end), cy + ry * math.sin(end)
    large = 1 if (geometry[5] - geometry[4]) % 360 > 180 else 0
    return (f'<path d="M{number(sx)},{number(sy)} A{number(rx)},{number(ry)} 0 {large} 1 '
            f'{number(ex)},{number(ey)}" {paint_attributes}/>')


def is_translucent(shape):
    return any(colour and colour[3] < 255 for colour in shape[2:4])


def draw_app_icon_svg():
    lines = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{GRID}" height="{GRID}" '
        f'viewBox="0 0 {GRID} {GRID}">',
        "<title>Site Presence</title>",
        "<defs>",
    ]
    body = []
    masks = {}  # the translucent shapes a mask cuts out -> its id
    for index, shape in enumerate(SHAPES):
        # Translucent shapes painted later cut their place out of this one.
        later = tuple(other for other in SHAPES[index + 1:] if is_translucent(other))
        if not later:
            body.append(svg_element(shape))
            continue
        if later not in masks:
            masks[later] = f"under-{index}"
            lines.append(f'<mask id="{masks[later]}" maskUnits="userSpaceOnUse" x="0" y="0" '
                         f'width="{GRID}" height="{GRID}">')
            lines.append(f'<rect width="{GRID}" height="{GRID}" fill="#fff"/>')
            lines.extend(svg_element(other, silhouette=True) for other in later)
            lines.append("</mask>")
        body.append(f'<g mask="url(#{masks[later]})">{svg_element(shape)}</g>')
    lines.append("</defs>")
    lines.extend(body)
    lines.append("</svg>")
    return ("\n".join(lines) + "\n").encode("utf-8")


# ---------------------------------------------------------------------------


def outputs(encode_png):
    """File name to drawing function, for every file of the icon set."""
    made = {file_name(size): (lambda size=size: encode_png(draw_app_icon_rgba(size)))
            for size in SIZES}
    made[SVG_NAME] = draw_app_icon_svg
    return made


# How far the SVG, as librsvg renders it, may stray from the 256 px PNG: the mean over all
# pixels and channels of the difference, on white and on black.
SVG_MEAN_TOLERANCE = 2.0


def render_svg(data, size):
    try:
        png = subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size)], input=data,
                             capture_output=True, check=True).stdout
    except (OSError, subprocess.CalledProcessError) as error:
        return None, f"rsvg-convert failed ({error}); install librsvg2-bin"
    return Image.open(io.BytesIO(png)).convert("RGBA"), None


def mean_difference(a, b, background):
    flat_a = Image.alpha_composite(Image.new("RGBA", a.size, background), a).convert("RGB")
    flat_b = Image.alpha_composite(Image.new("RGBA", b.size, background), b).convert("RGB")
    values = [abs(x - y) for pa, pb in zip(flat_a.getdata(), flat_b.getdata())
              for x, y in zip(pa, pb)]
    return sum(values) / len(values)


def check_set(ck, on_disk):
    """Each PNG has its size, a transparent surround and an opaque globe; the SVG is the
    same drawing."""
    for size in SIZES:
        data = on_disk.get(file_name(size))
        if data is None:
            continue
        image = Image.open(io.BytesIO(data))
        ck.expect(image.format == "PNG" and image.mode == "RGBA"
                  and image.size == (size, size), f"{file_name(size)}: {image.format} "
                  f"{image.mode} {image.size}")
        # The magnifier's handle runs into the bottom right corner; the others are empty.
        corners = [image.getpixel(xy)[3] for xy in ((0, 0), (size - 1, 0), (0, size - 1))]
        ck.expect(corners == [0, 0, 0], f"{file_name(size)}: corners not transparent")
        inside = (5 * size // GRID, 19 * size // GRID)  # on the globe, clear of the grid lines
        # Lanczos reduction rings a little: an opaque area may come out a few steps short.
        ck.expect(image.getpixel(inside)[3] >= 240,
                  f"{file_name(size)}: globe not opaque at {inside}")
    svg = on_disk.get(SVG_NAME)
    if svg is None:
        return
    try:
        root = ElementTree.fromstring(svg)
        ck.expect(root.get("viewBox") == f"0 0 {GRID} {GRID}", f"{SVG_NAME}: viewBox")
    except ElementTree.ParseError as error:
        ck.expect(False, f"{SVG_NAME}: not XML: {error}")
    largest = on_disk.get(file_name(SIZES[-1]))
    if largest is None:
        return
    rendered, failure = render_svg(svg, SIZES[-1])
    ck.expect(rendered is not None, f"{SVG_NAME}: {failure}")
    if rendered is not None:
        png = Image.open(io.BytesIO(largest)).convert("RGBA")
        for background in ((255, 255, 255, 255), (0, 0, 0, 255)):
            mean = mean_difference(rendered, png, background)
            print(f"{SVG_NAME} against {file_name(SIZES[-1])} on {background[:3]}: "
                  f"mean difference {mean:.2f}")
            ck.expect(mean <= SVG_MEAN_TOLERANCE,
                      f"{SVG_NAME} strays from {file_name(SIZES[-1])} on {background[:3]}: "
                      f"mean difference {mean:.2f}")
