#!/usr/bin/env python3
"""Draws the cave's pictures (SVG, one set per location), their sprite sheets and the stone
palette, the locations' previews (their background and walls are the cave's) and the beams' (three looks
by health). Deterministic: run it again after changing a colour or a size.

    tools/cave_art/make_cave_art.py   (from the project folder)
"""
import json
import math
import random
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
ART = ROOT / "assets" / "art" / "game"
SHEETS = ROOT / "assets" / "atlases" / "game"
CAVE = ROOT / "assets" / "cave"

# The rock of each location, in play order (red, green, blue from 0 to 1).
ROCK = [
    (0.62, 0.47, 0.33),  # sandstone
    (0.58, 0.32, 0.22),  # red clay
    (0.70, 0.55, 0.25),  # ochre
    (0.42, 0.44, 0.47),  # slate
    (0.36, 0.26, 0.19),  # umber
    (0.43, 0.45, 0.28),  # moss
    (0.66, 0.36, 0.18),  # rust
    (0.30, 0.33, 0.40),  # basalt
    (0.75, 0.72, 0.64),  # chalk
    (0.30, 0.22, 0.28),  # obsidian
]


def hexc(c, k=1.0):
    return "#%02x%02x%02x" % tuple(max(0, min(255, round(v * k * 255))) for v in c)


def svg(w, h, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n'
            + body + "</svg>\n")


def blob(rng, cx, cy, r, points=9):
    pts = []
    for i in range(points):
        a = 2 * math.pi * i / points
        rr = r * rng.uniform(0.7, 1.15)
        pts.append(f"{cx + rr * math.cos(a):.1f},{cy + rr * 0.8 * math.sin(a):.1f}")
    return " ".join(pts)


def wrapped(w, h, cx, cy, r):
    """The copies of a shape near an edge that keep the picture seamless when repeated."""
    out = []
    for dx in (-w, 0, w):
        for dy in (-h, 0, h):
            x, y = cx + dx, cy + dy
            if -r <= x <= w + r and -r <= y <= h + r:
                out.append((x, y))
    return out


def ground(rng, c):
    w, h = 256, 512
    body = f'<rect width="{w}" height="{h}" fill="{hexc(c)}"/>\n'
    # Strata: bands of a lighter and a darker rock, periodic in x and y.
    for band in range(8):
        y0 = band * 64 + rng.uniform(0, 20)
        k = rng.choice([0.82, 0.9, 1.08, 1.15])
        amp, phase = rng.uniform(4, 12), rng.uniform(0, 2 * math.pi)
        top = [(x, y0 + amp * math.sin(2 * math.pi * x / w + phase)) for x in range(0, w + 1, 16)]
        thick = rng.uniform(10, 26)
        pts = " ".join(f"{x},{y:.1f}" for x, y in top) + " " + " ".join(
            f"{x},{y + thick:.1f}" for x, y in reversed(top))
        for dy in (-h, 0, h):
            body += f'<polygon points="{pts}" fill="{hexc(c, k)}" transform="translate(0 {dy})"/>\n'
    # Pebbles and their shadows.
    for _ in range(70):
        cx, cy, r = rng.uniform(0, w), rng.uniform(0, h), rng.uniform(3, 13)
        k = rng.choice([0.6, 0.7, 1.25, 1.35])
        shape = blob(rng, 0, 0, r)
        for x, y in wrapped(w, h, cx, cy, r * 1.3):
            body += (f'<polygon points="{shape}" fill="{hexc(c, 0.5)}" transform="translate({x + 1.5:.1f} {y + 2:.1f})"/>'
                     f'<polygon points="{shape}" fill="{hexc(c, k)}" transform="translate({x:.1f} {y:.1f})"/>\n')
    return svg(w, h, body)


def wall(rng, c):
    w, h = 128, 256
    # A column of rock, solid in the middle, ragged on both sides; the edges meet themselves at
    # the top and the bottom, so pieces stack without a seam.
    steps = 16
    left = [rng.uniform(10, 38) for _ in range(steps)]
    right = [rng.uniform(10, 38) for _ in range(steps)]
    left.append(left[0])
    right.append(right[0])
    pts = [f"{left[i]:.1f},{i * h / steps:.1f}" for i in range(steps + 1)]
    pts += [f"{w - right[i]:.1f},{i * h / steps:.1f}" for i in reversed(range(steps + 1))]
    body = f'<polygon points="{" ".join(pts)}" fill="{hexc(c, 0.55)}"/>\n'
    inner = [f"{left[i] + 8:.1f},{i * h / steps:.1f}" for i in range(steps + 1)]
    inner += [f"{w - right[i] - 8:.1f},{i * h / steps:.1f}" for i in reversed(range(steps + 1))]
    body += f'<polygon points="{" ".join(inner)}" fill="{hexc(c, 0.72)}"/>\n'
    for _ in range(14):
        cx, cy, r = rng.uniform(44, 84), rng.uniform(10, h - 10), rng.uniform(5, 12)
        body += f'<polygon points="{blob(rng, cx, cy, r)}" fill="{hexc(c, rng.choice([0.5, 0.9, 1.0]))}"/>\n'
    for _ in range(4):
        x, y = rng.uniform(48, 80), rng.uniform(0, h - 40)
        body += (f'<polyline points="{x:.1f},{y:.1f} {x + rng.uniform(-8, 8):.1f},{y + 20:.1f} '
                 f'{x + rng.uniform(-8, 8):.1f},{y + 40:.1f}" fill="none" stroke="{hexc(c, 0.4)}" stroke-width="2"/>\n')
    return svg(w, h, body)


def background(rng, c):
    w = h = 128
    dark = tuple(v * 0.42 for v in c)
    body = f'<rect width="{w}" height="{h}" fill="{hexc(dark)}"/>\n'
    for _ in range(16):
        cx, cy, r = rng.uniform(0, w), rng.uniform(0, h), rng.uniform(6, 20)
        shape = blob(rng, 0, 0, r, 7)
        k = rng.choice([0.8, 0.9, 1.15, 1.25])
        for x, y in wrapped(w, h, cx, cy, r * 1.3):
            body += f'<polygon points="{shape}" fill="{hexc(dark, k)}" transform="translate({x:.1f} {y:.1f})"/>\n'
    return svg(w, h, body)


def beam_ground(rng, c):
    w, h = 128, 64
    top = [(x, rng.uniform(6, 16)) for x in range(0, w + 1, 16)]
    pts = " ".join(f"{x},{y:.1f}" for x, y in top) + f" {w},{h} 0,{h}"
    body = f'<polygon points="{pts}" fill="{hexc(c, 0.8)}"/>\n'
    for _ in range(10):
        body += f'<polygon points="{blob(rng, rng.uniform(8, w - 8), rng.uniform(24, 56), rng.uniform(4, 9))}" fill="{hexc(c, 0.6)}"/>\n'
    return svg(w, h, body)


def preview(rng, c):
    """The next location's badge: a disc of its rock with a lit face and a few pebbles."""
    w = h = 64
    body = f'<circle cx="32" cy="33" r="30" fill="{hexc(c, 0.35)}"/>\n'
    body += f'<circle cx="32" cy="32" r="28" fill="{hexc(c, 0.8)}"/>\n'
    for _ in range(7):
        a, d = rng.uniform(0, 2 * math.pi), rng.uniform(4, 18)
        shape = blob(rng, 32 + d * math.cos(a), 34 + d * math.sin(a), rng.uniform(3, 6), 7)
        body += f'<polygon points="{shape}" fill="{hexc(c, rng.choice([0.55, 1.2]))}"/>\n'
    body += '<ellipse cx="32" cy="20" rx="18" ry="8" fill="#fff" opacity="0.22"/>\n'
    body += f'<circle cx="32" cy="32" r="28" fill="none" stroke="{hexc(c, 1.3)}" stroke-width="3"/>\n'
    return svg(w, h, body)


def beam(rng, big, look):
    """A beam across the shaft: a timber plank (small) or a riveted girder (big); look 0 is whole,
    1 cracked, 2 nearly broken."""
    w, h = 288, 96
    if big:
        face, edge, dark = (0.55, 0.58, 0.62), (0.78, 0.80, 0.84), (0.28, 0.30, 0.33)
    else:
        face, edge, dark = (0.62, 0.42, 0.24), (0.78, 0.58, 0.36), (0.34, 0.22, 0.12)
    body = f'<rect x="4" y="14" width="{w - 8}" height="{h - 24}" rx="8" fill="{hexc(dark)}"/>\n'
    body += f'<rect x="4" y="10" width="{w - 8}" height="{h - 24}" rx="8" fill="{hexc(face)}"/>\n'
    body += f'<rect x="10" y="14" width="{w - 20}" height="8" rx="4" fill="{hexc(edge)}" opacity="0.8"/>\n'
    if big:
        for x in range(24, w - 8, 40):
            for y in (26, 62):
                body += f'<circle cx="{x}" cy="{y}" r="5" fill="{hexc(dark)}"/><circle cx="{x - 1}" cy="{y - 1}" r="3" fill="{hexc(edge)}"/>\n'
        body += f'<rect x="10" y="42" width="{w - 20}" height="6" fill="{hexc(dark)}" opacity="0.5"/>\n'
    else:
        for _ in range(5):
            y = rng.uniform(30, 70)
            body += (f'<path d="M12 {y:.1f} Q {w / 2:.0f} {y + rng.uniform(-8, 8):.1f} {w - 12} {y + rng.uniform(-4, 4):.1f}" '
                     f'fill="none" stroke="{hexc(dark)}" stroke-width="2" opacity="0.55"/>\n')
        for x in (22, w - 22):
            body += f'<circle cx="{x}" cy="46" r="6" fill="{hexc(dark)}"/>\n'
    for _ in range(look * 3):
        x, y = rng.uniform(40, w - 40), 12
        pts = [f"{x:.1f},{y}"]
        for _ in range(4):
            x += rng.uniform(-14, 14)
            y += rng.uniform(12, 18)
            pts.append(f"{x:.1f},{y:.1f}")
        body += f'<polyline points="{" ".join(pts)}" fill="none" stroke="#1a120c" stroke-width="{2 + look}" stroke-linejoin="round"/>\n'
    if look == 2:
        for x in (rng.uniform(60, 110), rng.uniform(180, 230)):
            body += f'<polygon points="{x:.1f},10 {x + 18:.1f},10 {x + 6:.1f},40" fill="#1a120c"/>\n'
    return svg(w, h, body)


def stone():
    rng = random.Random(99)
    body = f'<polygon points="{blob(rng, 16, 16, 13, 8)}" fill="#d8d8d8" stroke="#6a6a6a" stroke-width="1.5"/>\n'
    body += '<polygon points="9,11 15,7 20,10 14,14" fill="#ffffff" opacity="0.7"/>\n'
    return svg(32, 32, body)


def main():
    ART.mkdir(parents=True, exist_ok=True)
    palette = []
    for n, c in enumerate(ROCK):
        rng = random.Random(1000 + n)
        (ART / f"cave_ground_{n}.svg").write_text(ground(rng, c))
        (ART / f"cave_wall_{n}_a.svg").write_text(wall(rng, c))
        (ART / f"cave_wall_{n}_b.svg").write_text(wall(rng, c))
        for k in range(3):
            (ART / f"cave_bg_{n}_{k}.svg").write_text(background(rng, c))
        (ART / f"cave_beam_ground_{n}.svg").write_text(beam_ground(rng, c))
        # The location's preview, from its own seed so the cave's pictures stay as they are (the
        # three draws before it keep the previews as first made).
        loc = random.Random(5000 + n)
        for draw in (background, wall, wall):
            draw(loc, c)
        (ART / f"loc_preview_{n}.svg").write_text(preview(loc, c))
        sprites = [
            {"name": f"cave_ground_{n}", "rect": [0, 0, 256, 512]},
            {"name": f"cave_wall_{n}_a", "rect": [256, 0, 128, 256]},
            {"name": f"cave_wall_{n}_b", "rect": [384, 0, 128, 256]},
            {"name": f"cave_bg_{n}_0", "rect": [256, 256, 128, 128]},
            {"name": f"cave_bg_{n}_1", "rect": [384, 256, 128, 128]},
            {"name": f"cave_bg_{n}_2", "rect": [256, 384, 128, 128]},
            {"name": f"cave_beam_ground_{n}", "rect": [384, 384, 128, 64]},
        ]
        if n == 0:
            sprites.append({"name": "cave_stone", "rect": [384, 448, 48, 48]})
        sheet = {"width": 512, "height": 512, "sprites": sprites}
        (SHEETS / f"cave_{n}.sprites.json").write_text(
            "{\n  \"width\": 512,\n  \"height\": 512,\n  \"sprites\": [\n"
            + ",\n".join("    " + json.dumps(s) for s in sheet["sprites"]) + "\n  ]\n}\n")
        # The stones are a lighter shade of the rock.
        palette.append({str(n + 1): [round(min(1.0, v * 1.25 + 0.08), 3) for v in c]})
    (ART / "cave_stone.svg").write_text(stone())
    for look in range(3):
        rng = random.Random(7000 + look)
        (ART / f"beam_small_{look}.svg").write_text(beam(rng, False, look))
        (ART / f"beam_big_{look}.svg").write_text(beam(rng, True, look))
    CAVE.mkdir(parents=True, exist_ok=True)
    (CAVE / "stone_palette.json").write_text(
        "{\"Colors\": [\n" + ",\n".join("  " + json.dumps(p) for p in palette) + "\n]}\n")


if __name__ == "__main__":
    main()
