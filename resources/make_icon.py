#!/usr/bin/env python3
"""Draws the program icon that both programs share: a blue rounded tile
with an open white book and a small gold arrow pointing down into it
(the suite, kept current). Writes nivra.ico with 16, 24, 32, 48 and 256
pixel images. Run: python3 make_icon.py (needs python3-pil)."""

from pathlib import Path

from PIL import Image, ImageDraw

SIZE = 256


def draw() -> Image.Image:
    img = Image.new("RGBA", (SIZE, SIZE), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    # Tile with a light top edge for some depth.
    d.rounded_rectangle((8, 8, 248, 248), radius=48, fill=(22, 84, 170, 255))
    d.rounded_rectangle((8, 8, 248, 128), radius=48, fill=(44, 112, 200, 255))
    d.rectangle((8, 88, 248, 128), fill=(44, 112, 200, 255))
    d.rectangle((8, 128, 248, 200), fill=(22, 84, 170, 255))
    d.rounded_rectangle((8, 8, 248, 248), radius=48, outline=(12, 52, 120, 255), width=6)
    # Open book: two pages meeting at a spine.
    d.polygon([(40, 120), (124, 136), (124, 216), (40, 200)], fill=(250, 250, 250, 255))
    d.polygon([(216, 120), (132, 136), (132, 216), (216, 200)], fill=(235, 240, 248, 255))
    for y in (150, 166, 182):
        d.line([(56, y - 10), (112, y + 4)], fill=(150, 170, 200, 255), width=5)
        d.line([(200, y - 10), (144, y + 4)], fill=(150, 170, 200, 255), width=5)
    # Arrow into the book.
    d.rectangle((112, 30, 144, 84), fill=(250, 196, 40, 255))
    d.polygon([(88, 80), (168, 80), (128, 124)], fill=(250, 196, 40, 255))
    return img


def main() -> None:
    out = Path(__file__).with_name("nivra.ico")
    draw().save(out, sizes=[(16, 16), (24, 24), (32, 32), (48, 48), (256, 256)])
    print(f"wrote {out}")


if __name__ == "__main__":
    main()
