#!/usr/bin/python3
"""Draws the three stored built-in images and writes BuiltinImageData.cpp.

Development tool, never run by the build or CI: the generated source is
committed. Needs python3-pil and the fonts-dejavu-core font (Debian
packages). Run it from anywhere:

    /usr/bin/python3 core/assets/make_builtin_images.py [--png DIR]

--png also writes each image as a PNG (top row first, as a viewer expects)
for a look.

Every image is 256 x 256 RGB8 and uses only a few flat colours (the text is
drawn without anti-aliasing), so the runs of one colour in memory order are
long. Memory order puts the bottom row of the picture first.
"""

import argparse
import os
import sys

from PIL import Image, ImageDraw, ImageFont

SIDE = 256
FRAME = 8
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"

WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
# Frame and cross colours by quarter of the picture (u right, v up).
LOWER_LEFT = (128, 255, 0)
LOWER_RIGHT = (0, 255, 255)
UPPER_LEFT = (128, 0, 255)
UPPER_RIGHT = (255, 0, 0)

SYMBOLS = {
    WHITE: "w",
    BLACK: "k",
    LOWER_LEFT: "g",
    LOWER_RIGHT: "c",
    UPPER_LEFT: "p",
    UPPER_RIGHT: "r",
}

HERE = os.path.dirname(os.path.abspath(__file__))


def quarter_color(x, y):
    """Colour of the quarter holding PIL pixel (x, y); y grows downwards."""
    upper = y < SIDE // 2
    left = x < SIDE // 2
    if upper:
        return UPPER_LEFT if left else UPPER_RIGHT
    return LOWER_LEFT if left else LOWER_RIGHT


def new_image():
    image = Image.new("RGB", (SIDE, SIDE), WHITE)
    draw = ImageDraw.Draw(image)
    draw.fontmode = "1"  # no anti-aliasing: flat colours only
    return image, draw


def draw_frame(image, colored):
    pixels = image.load()
    for y in range(SIDE):
        for x in range(SIDE):
            if min(x, y, SIDE - 1 - x, SIDE - 1 - y) < FRAME:
                pixels[x, y] = quarter_color(x, y) if colored else BLACK


def fitting_font(words, width):
    """The largest size at which every word fits into width pixels."""
    size = 8
    while True:
        font = ImageFont.truetype(FONT, size + 1)
        if max(font.getlength(w) for w in words) > width:
            return ImageFont.truetype(FONT, size)
        size += 1


def draw_two_words(draw, upper, lower):
    """Both words in one font size, centred across the middle."""
    font = fitting_font([upper, lower], SIDE - 2 * FRAME - 24)
    gap = 8
    for word, anchor_y in ((upper, SIDE // 2 - gap // 2), (lower, SIDE // 2 + gap // 2)):
        anchor = "mb" if word is upper else "mt"
        draw.text((SIDE // 2, anchor_y), word, fill=BLACK, font=font, anchor=anchor)


def draw_cross(image):
    """Four diagonal arms from the centre, each in its quarter's colour."""
    pixels = image.load()
    half = SIDE // 2
    arm, width = 36, 3
    for y in range(half - arm, half + arm):
        for x in range(half - arm, half + arm):
            dx, dy = x + 0.5 - half, y + 0.5 - half
            if abs(abs(dx) - abs(dy)) <= width:
                pixels[x, y] = quarter_color(x, y)


def draw_corner_labels(draw):
    font = ImageFont.truetype(FONT, 16)
    margin = FRAME + 6
    corners = (
        ("u=0", "v=0", "left", "bottom"),
        ("u=1", "v=0", "right", "bottom"),
        ("u=0", "v=1", "left", "top"),
        ("u=1", "v=1", "right", "top"),
    )
    line = 18
    for u_text, v_text, side, edge in corners:
        x = margin if side == "left" else SIDE - margin
        anchor_x = "l" if side == "left" else "r"
        top = margin if edge == "top" else SIDE - margin - 2 * line
        draw.text((x, top), u_text, fill=BLACK, font=font, anchor=anchor_x + "t")
        draw.text((x, top + line), v_text, fill=BLACK, font=font, anchor=anchor_x + "t")


def unknown_texture():
    image, draw = new_image()
    draw_frame(image, colored=True)
    draw_two_words(draw, "Unknown", "Texture")
    return image


def unknown_asset():
    image, draw = new_image()
    draw_frame(image, colored=False)
    draw_two_words(draw, "Unknown", "Asset")
    return image


def uv_test():
    image, draw = new_image()
    draw_frame(image, colored=True)
    draw_cross(image)
    draw_corner_labels(draw)
    return image


def runs_of(image):
    """Run-length text of the pixels, bottom row first."""
    bottom_up = image.transpose(Image.Transpose.FLIP_TOP_BOTTOM)
    out = []
    previous, length = None, 0
    for pixel in bottom_up.getdata():
        if pixel == previous:
            length += 1
            continue
        if previous is not None:
            out.append(SYMBOLS[previous] + (str(length) if length > 1 else ""))
        previous, length = pixel, 1
    out.append(SYMBOLS[previous] + (str(length) if length > 1 else ""))
    return "".join(out), {p for p in bottom_up.getdata()}


def c_image(variable, image):
    runs, colors = runs_of(image)
    palette = sorted(colors, key=lambda c: SYMBOLS[c])
    lines = [f"const PaletteColor {variable}Palette[] = {{"]
    for c in palette:
        lines.append(f"    {{'{SYMBOLS[c]}', {c[0]}, {c[1]}, {c[2]}}},")
    lines.append("};")
    lines.append(f"const CompactImage {variable} = {{")
    lines.append(f"    {SIDE}, {SIDE}, {variable}Palette, {len(palette)},")
    width = 100
    for i in range(0, len(runs), width):
        lines.append(f'    "{runs[i:i + width]}"')
    lines[-1] += "};"
    return "\n".join(lines), len(runs)


IMAGES = (
    ("kUnknownTextureImage", "unknowntexture.png", unknown_texture),
    ("kUnknownAssetImage", "unknownasset.png", unknown_asset),
    ("kUVTestImage", "uvtest.png", uv_test),
)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--png", metavar="DIR", help="also write the images as PNG files into DIR")
    args = parser.parse_args()

    parts = []
    for variable, name, make in IMAGES:
        image = make()
        if args.png:
            os.makedirs(args.png, exist_ok=True)
            image.save(os.path.join(args.png, name))
        text, size = c_image(variable, image)
        parts.append(f"// {name}: {size} bytes of runs.\n{text}")
        print(f"{name}: {size} bytes of runs", file=sys.stderr)

    source = (
        "//===- core/assets/BuiltinImageData.cpp - The stored images, packed -------===//\n"
        "//\n"
        "// Written by make_builtin_images.py in this folder; do not edit. See\n"
        "// BuiltinImages.h for the run format.\n"
        "//\n"
        "//===----------------------------------------------------------------------===//\n"
        '#include "core/assets/BuiltinImages.h"\n\n'
        "// clang-format off\n"
        "namespace vrdx {\nnamespace detail {\n\n" + "\n\n".join(parts) + "\n\n"
        "} // namespace detail\n} // namespace vrdx\n"
        "// clang-format on\n"
    )
    with open(os.path.join(HERE, "BuiltinImageData.cpp"), "w", encoding="ascii") as f:
        f.write(source)


if __name__ == "__main__":
    main()
