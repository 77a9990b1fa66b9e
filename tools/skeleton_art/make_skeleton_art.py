#!/usr/bin/env python3
"""Writes the skeleton pictures' art and data: the SVGs under assets/art/game, their sheet
assets/atlases/game/skeletons.sprites.json and the skeletons assets/skeletons/skeletons.json.

Garage: an engine and a battery for each of the 31 part bands (the storage's eight materials, one
to four stripes each) and a hull top for each of the 10 hull bands (the middle hull's colours).
Mine: the two ladles at the sides of the drill's body. Run from anywhere; it rewrites its files."""
import json
import math
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
ART = os.path.join(ROOT, "assets", "art", "game")
SHEET = os.path.join(ROOT, "assets", "atlases", "game", "skeletons.sprites.json")
DATA = os.path.join(ROOT, "assets", "skeletons", "skeletons.json")

PART_BANDS = 31
HULL_BANDS = 10
# The storage's materials, four part bands each (fill, outline).
MATERIALS = [("#9AA7B1", "#3A4650"), ("#C98E4A", "#5E3A14"), ("#D8753F", "#6A2C12"), ("#7FA8CF", "#26415E"),
             ("#EDC040", "#6B4E08"), ("#4CC486", "#145A36"), ("#DE5468", "#641826"), ("#A46AD8", "#3E1C62")]
# The middle hull's colours, one per hull band.
HULLS = [("#E9A21B", "#6B3F0A"), ("#B9C2C9", "#3A4650"), ("#5FA3D9", "#1D4466"), ("#63C07A", "#1F5A2E"),
         ("#E06A4A", "#6A2414"), ("#F0C84A", "#6E5208"), ("#8D7BD8", "#33266A"), ("#46C6C0", "#135E5A"),
         ("#E078B8", "#66204E"), ("#F2F2F2", "#555C63")]
# Garage sprites are drawn 3.5 times their sheet size, like the rest of the garage's drill.
GARAGE_SCALE = 3.5

sprites = {}  # name -> (svg text, sheet width, sheet height)


def svg(w, h, body):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%g" height="%g" viewBox="0 0 %g %g">\n%s</svg>\n'
            % (w, h, w, h, "".join(line + "\n" for line in body)))


def add(name, w, h, body, scale):
    sprites[name] = (svg(w, h, body), max(1, math.ceil(w / scale)), max(1, math.ceil(h / scale)))


def material(band):
    return MATERIALS[min(band // 4, len(MATERIALS) - 1)], band % 4 + 1


def engine(band):
    (fill, line), stripes = material(band)
    body = [
        '<rect x="4" y="4" width="70" height="42" rx="7" fill="%s" stroke="%s" stroke-width="2.5"/>' % (fill, line),
        '<rect x="9" y="8" width="60" height="7" rx="3" fill="#FFFFFF" opacity="0.3"/>',
        '<rect x="10" y="18" width="30" height="14" rx="3" fill="%s" opacity="0.85"/>' % line,
        '<circle cx="17" cy="25" r="3.2" fill="#F6C34A"/><circle cx="27" cy="25" r="3.2" fill="%s"/>' % fill,
    ]
    for i in range(stripes):
        body.append('<rect x="%g" y="18" width="4" height="22" rx="1.5" fill="%s" opacity="0.8"/>' % (46 + 6 * i, line))
    body.append('<rect x="8" y="36" width="62" height="3" fill="%s" opacity="0.5"/>' % line)
    add("skel_engine_%d" % band, 78, 50, body, GARAGE_SCALE)


def battery(band):
    (fill, line), stripes = material(band)
    body = [
        '<rect x="14" y="2" width="12" height="7" rx="2" fill="#D8453A" stroke="%s" stroke-width="1.8"/>' % line,
        '<rect x="52" y="2" width="12" height="7" rx="2" fill="#3A4650" stroke="%s" stroke-width="1.8"/>' % line,
        '<rect x="4" y="7" width="70" height="40" rx="6" fill="%s" stroke="%s" stroke-width="2.5"/>' % (fill, line),
        '<rect x="9" y="11" width="60" height="6" rx="3" fill="#FFFFFF" opacity="0.3"/>',
        '<rect x="24" y="19" width="30" height="16" rx="3" fill="#2C343B" stroke="%s" stroke-width="1.6"/>' % line,
    ]
    for i in range(stripes):
        body.append('<rect x="%g" y="20" width="3" height="12" rx="1" fill="#59CC76"/>' % (8 + 4 * i))
    add("skel_battery_%d" % band, 78, 50, body, GARAGE_SCALE)


def hull_top(band):
    fill, line = HULLS[band]
    body = ['<path d="M12 2 H288 L298 20 H2 Z" fill="%s" stroke="%s" stroke-width="2.5" stroke-linejoin="round"/>'
            % (fill, line),
            '<rect x="18" y="5" width="264" height="4" rx="2" fill="#FFFFFF" opacity="0.3"/>']
    vents = band + 1
    for i in range(vents):
        body.append('<rect x="%g" y="11" width="6" height="5" rx="1.2" fill="%s" opacity="0.7"/>' % (30 + 9 * i, line))
        body.append('<rect x="%g" y="11" width="6" height="5" rx="1.2" fill="%s" opacity="0.7"/>' % (264 - 9 * i, line))
    add("skel_hull_top_%d" % band, 300, 22, body, GARAGE_SCALE)


def shared_pieces():
    add("skel_engine_piston", 12, 18, [
        '<rect x="4" y="6" width="4" height="11" fill="#8FA3B0" stroke="#3A4650" stroke-width="1.4"/>',
        '<rect x="1" y="1" width="10" height="7" rx="2" fill="#5A6670" stroke="#2C343B" stroke-width="1.6"/>'],
        GARAGE_SCALE)
    add("skel_battery_charge", 30, 16, [
        '<path d="M17 1 L8 9 H14 L12 15 L22 6 H16 Z" fill="#F6C34A" stroke="#6B4E08" stroke-width="1.2" stroke-linejoin="round"/>'],
        GARAGE_SCALE)
    add("skel_hull_beacon", 26, 20, [
        '<rect x="3" y="14" width="20" height="5" rx="1.5" fill="#3A4650"/>',
        '<path d="M6 15 V9 A7 7 0 0 1 20 9 V15 Z" fill="#F2713C" stroke="#6A2414" stroke-width="1.6"/>',
        '<rect x="9" y="6" width="3" height="6" rx="1.5" fill="#FFFFFF" opacity="0.55"/>'],
        GARAGE_SCALE)
    # The mine's ladles, near the world's one unit per sheet pixel; drawn for the left side, mirrored right.
    arm = ['<rect x="3" y="2" width="12" height="40" rx="5" fill="#8FA3B0" stroke="#3A4650" stroke-width="4"/>',
           '<circle cx="9" cy="9" r="3.5" fill="#3A4650"/>']
    scoop = ['<path d="M4 6 H44 L38 40 Q24 46 10 40 Z" fill="#E9A21B" stroke="#6B3F0A" stroke-width="4" stroke-linejoin="round"/>',
             '<rect x="8" y="10" width="32" height="6" rx="3" fill="#FFFFFF" opacity="0.3"/>',
             '<path d="M9 40 L6 46 M19 43 L18 48 M29 43 L30 48 M39 40 L42 46" stroke="#5A6670" stroke-width="4" stroke-linecap="round"/>']
    for side, mirror in (("left", False), ("right", True)):
        for name, w, h, body in (("arm", 18, 44, arm), ("scoop", 48, 50, scoop)):
            if mirror:
                body = ['<g transform="translate(%g 0) scale(-1 1)">' % w] + body + ['</g>']
            add("skel_mine_ladle_%s_%s" % (name, side), w, h, body, 1.0)


def part(sprite, at, size, order=0, motion=None):
    p = {"sprite": sprite, "at": at, "size": size}
    if order:
        p["order"] = order
    if motion:
        p["motion"] = {"Work": motion}
    return p


def skeletons():
    out = {}
    # Boxes as the garage's drill picture gives them: engine and battery 90 x 60 (drawn 110 x 74),
    # the hull top 320 x 60 over them, its roof on the middle hull's top edge.
    for band in range(PART_BANDS):
        out["drill_engine_%d" % band] = {"size": [90, 60], "parts": [
            part("skel_engine_piston", [-16, 22], [12, 18], -1, {"bob": [0, 4], "period": 0.5}),
            part("skel_engine_piston", [16, 22], [12, 18], -1, {"bob": [0, 4], "period": 0.5, "phase": 0.5}),
            part("skel_engine_%d" % band, [0, 0], [78, 50], 0, {"bob": [0, 0.8], "period": 0.25}),
        ]}
        out["drill_battery_%d" % band] = {"size": [90, 60], "parts": [
            part("skel_battery_%d" % band, [0, 0], [78, 50]),
            part("skel_battery_charge", [0, 2], [26, 14], 1, {"pulse": 0.18, "period": 1.2}),
        ]}
    for band in range(HULL_BANDS):
        out["drill_hull_top_%d" % band] = {"size": [320, 60], "parts": [
            part("skel_hull_top_%d" % band, [0, -15], [300, 22]),
            part("skel_hull_beacon", [0, 2], [26, 20], 1, {"pulse": 0.1, "period": 0.8}),
        ]}
    # The mine's ladles under the drill's body (244 x 150 of its 280 x 240 around the drill's
    # centre, its bottom edge at -94), either side of the bit and inside the body's width, so they
    # stay in the narrowest shaft; hung behind the body, the scoops dig in turn.
    for side, sign, phase in (("left", -1, 0.0), ("right", 1, 0.5)):
        out["mine_ladle_" + side] = {"size": [240, 280], "parts": [
            part("skel_mine_ladle_arm_" + side, [sign * 92, -92], [18, 44], 0,
                 {"bob": [0, 3], "period": 0.9, "phase": phase}),
            part("skel_mine_ladle_scoop_" + side, [sign * 94, -120], [50, 52], 1,
                 {"bob": [0, 6], "period": 0.9, "phase": phase}),
        ]}
    return out


def pack(width):
    # Shelves from the tallest down, 2 pixels apart.
    order = sorted(sprites, key=lambda n: (-sprites[n][2], n))
    x = y = shelf = 0
    rects = {}
    for name in order:
        _, w, h = sprites[name]
        if x + w > width:
            x, y, shelf = 0, y + shelf + 2, 0
        rects[name] = [x, y, w, h]
        x += w + 2
        shelf = max(shelf, h)
    return rects, y + shelf


def main():
    for band in range(PART_BANDS):
        engine(band)
        battery(band)
    for band in range(HULL_BANDS):
        hull_top(band)
    shared_pieces()
    for name, (text, _, _) in sprites.items():
        with open(os.path.join(ART, name + ".svg"), "w") as f:
            f.write(text)
    width = 256
    rects, height = pack(width)
    lines = ['    {"name": "%s", "rect": %s}' % (n, json.dumps(rects[n])) for n in sorted(rects)]
    with open(SHEET, "w") as f:
        f.write('{\n  "width": %d,\n  "height": %d,\n  "sprites": [\n%s\n  ]\n}\n' % (width, height, ",\n".join(lines)))
    os.makedirs(os.path.dirname(DATA), exist_ok=True)
    with open(DATA, "w") as f:
        json.dump({"skeletons": skeletons()}, f, indent=1)
        f.write("\n")
    print("%d sprites on a %d x %d sheet, %d skeletons" % (len(sprites), width, height, len(skeletons())))


if __name__ == "__main__":
    main()
