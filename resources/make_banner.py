#!/usr/bin/env python3
"""Draws the updater's download banner, banner.jpg: 394 x 113 pixels on
white, a glossy blue round button with a dark downward arrow at the left,
the word Download in large bold blue letters, and a faint reflection of
both below. Saved as a baseline JPEG with three components.

Run: python3 make_banner.py (needs python3-pil and the DejaVu fonts)."""

from pathlib import Path

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

W, H = 394, 113
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
BLUE_DARK, BLUE, BLUE_LIGHT = (10, 60, 150), (30, 105, 215), (120, 185, 255)


def radial_button(size: int) -> Image.Image:
    """A glossy sphere-like button: a blue disc shaded from light to dark,
    a bright highlight over its upper half, a dark arrow pointing down."""
    scale = 4  # draw large, scale down for smooth edges
    s = size * scale
    button = Image.new("RGBA", (s, s), (0, 0, 0, 0))
    d = ImageDraw.Draw(button)
    steps = 60
    for i in range(steps):
        t = i / steps
        colour = tuple(int(BLUE_DARK[c] + (BLUE_LIGHT[c] - BLUE_DARK[c]) * t) for c in range(3))
        inset = int(t * s * 0.28)
        offset = int(t * s * 0.10)
        d.ellipse((inset, inset + offset, s - inset, s - inset + offset * 0), fill=colour + (255,))
    d.ellipse((0, 0, s - 1, s - 1), outline=BLUE_DARK + (255,), width=3 * scale)
    gloss = Image.new("RGBA", (s, s), (0, 0, 0, 0))
    ImageDraw.Draw(gloss).ellipse((s * 0.16, s * 0.05, s * 0.84, s * 0.52), fill=(255, 255, 255, 110))
    button = Image.alpha_composite(button, gloss.filter(ImageFilter.GaussianBlur(scale * 2)))
    arrow = ImageDraw.Draw(button)
    cx = s // 2
    arrow.rectangle((cx - s * 0.09, s * 0.24, cx + s * 0.09, s * 0.55), fill=(20, 30, 60, 255))
    arrow.polygon([(cx - s * 0.24, s * 0.50), (cx + s * 0.24, s * 0.50), (cx, s * 0.80)], fill=(20, 30, 60, 255))
    return button.resize((size, size), Image.LANCZOS)


def word(text: str, height: int) -> Image.Image:
    font = ImageFont.truetype(FONT, height)
    left, top, right, bottom = font.getbbox(text)
    img = Image.new("RGBA", (right - left + 8, bottom - top + 8), (0, 0, 0, 0))
    mask = Image.new("L", img.size, 0)
    ImageDraw.Draw(mask).text((4 - left, 4 - top), text, font=font, fill=255)
    # Blue letters, lighter at the top.
    gradient = Image.new("RGBA", img.size)
    gd = ImageDraw.Draw(gradient)
    for y in range(img.size[1]):
        t = y / max(1, img.size[1] - 1)
        gd.line([(0, y), (img.size[0], y)],
                fill=tuple(int(BLUE[c] * (1 - t) + BLUE_DARK[c] * t) for c in range(3)) + (255,))
    img.paste(gradient, (0, 0), mask)
    return img


def reflection(img: Image.Image, height: int, strength: int = 70) -> Image.Image:
    flipped = img.transpose(Image.FLIP_TOP_BOTTOM).crop((0, 0, img.size[0], height))
    fade = Image.new("L", flipped.size)
    for y in range(height):
        ImageDraw.Draw(fade).line([(0, y), (flipped.size[0], y)], fill=int(strength * (1 - y / height)))
    alpha = ImageChops.multiply(flipped.getchannel("A"), fade)
    flipped.putalpha(alpha)
    return flipped


def main() -> None:
    banner = Image.new("RGBA", (W, H), (255, 255, 255, 255))
    button = radial_button(70)
    text = word("Download", 50)
    bx, by = 16, 10
    tx, ty = 100, by + (70 - text.size[1]) // 2
    banner.alpha_composite(button, (bx, by))
    banner.alpha_composite(text, (tx, ty))
    banner.alpha_composite(reflection(button, 28), (bx, by + 72))
    banner.alpha_composite(reflection(text, 22), (tx, ty + text.size[1] - 2))
    out = Path(__file__).with_name("banner.jpg")
    banner.convert("RGB").save(out, "JPEG", quality=97, subsampling=0, progressive=False, optimize=False)
    print(f"wrote {out} ({out.stat().st_size} bytes)")


if __name__ == "__main__":
    main()
