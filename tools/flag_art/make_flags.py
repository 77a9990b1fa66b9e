#!/usr/bin/env python3
"""Writes the country picker's flags as plain-colour SVGs (32 x 24) into assets/art/core.

Each flag is a short list of shapes in a simple form: stripes, crosses, discs, stars, triangles and
a canton. Run it from the repository root after changing a flag below:
    python3 tools/flag_art/make_flags.py
Only the codes listed here are written; the other flags are drawn by hand.
"""
import math
import os
import sys

W, H = 32, 24

# Colours used by many flags.
RED, DRED, WHITE, BLUE, NAVY, SKY = "#CE1126", "#8D1B3D", "#FFFFFF", "#0038A8", "#012169", "#4AADD6"
GREEN, DGREEN, YELLOW, GOLD, BLACK, ORANGE = "#009A44", "#006233", "#FCD116", "#FFC72C", "#000000", "#FF8200"

UK = [("union",)]


def stripes(colours, vertical=False, weights=None):
    weights = weights or [1] * len(colours)
    total = float(sum(weights))
    out, pos = [], 0.0
    for colour, weight in zip(colours, weights):
        size = (W if vertical else H) * weight / total
        if vertical:
            out.append(f'<rect x="{pos:.2f}" y="0" width="{size + 0.1:.2f}" height="{H}" fill="{colour}"/>')
        else:
            out.append(f'<rect x="0" y="{pos:.2f}" width="{W}" height="{size + 0.1:.2f}" fill="{colour}"/>')
        pos += size
    return out


def star_path(cx, cy, r, points=5, inner=0.4):
    pts = []
    for i in range(points * 2):
        rr = r if i % 2 == 0 else r * inner
        a = math.pi / 2 + i * math.pi / points
        pts.append(f"{cx + rr * math.cos(a):.2f} {cy - rr * math.sin(a):.2f}")
    return "M" + " L".join(pts) + " Z"


def shape(s):
    kind = s[0]
    if kind == "h":
        return stripes(s[1], False, s[2] if len(s) > 2 else None)
    if kind == "v":
        return stripes(s[1], True, s[2] if len(s) > 2 else None)
    if kind == "bg":
        return [f'<rect width="{W}" height="{H}" fill="{s[1]}"/>']
    if kind == "rect":  # x, y, w, h, colour
        x, y, w, h, c = s[1:]
        return [f'<rect x="{x}" y="{y}" width="{w}" height="{h}" fill="{c}"/>']
    if kind == "nordic":  # cross colour, width, optional inner colour and width
        c, w = s[1], s[2]
        out = [f'<rect x="{10 - w / 2:.2f}" y="0" width="{w}" height="{H}" fill="{c}"/>',
               f'<rect x="0" y="{12 - w / 2:.2f}" width="{W}" height="{w}" fill="{c}"/>']
        if len(s) > 3:
            c2, w2 = s[3], s[4]
            out += [f'<rect x="{10 - w2 / 2:.2f}" y="0" width="{w2}" height="{H}" fill="{c2}"/>',
                    f'<rect x="0" y="{12 - w2 / 2:.2f}" width="{W}" height="{w2}" fill="{c2}"/>']
        return out
    if kind == "cross":  # centred cross: colour, width
        c, w = s[1], s[2]
        return [f'<rect x="{16 - w / 2:.2f}" y="0" width="{w}" height="{H}" fill="{c}"/>',
                f'<rect x="0" y="{12 - w / 2:.2f}" width="{W}" height="{w}" fill="{c}"/>']
    if kind == "saltire":
        c, w = s[1], s[2]
        return [f'<path d="M0 0 L{W} {H} M{W} 0 L0 {H}" stroke="{c}" stroke-width="{w}"/>']
    if kind == "disc":  # colour, cx, cy, r
        c, cx, cy, r = s[1:]
        return [f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{c}"/>']
    if kind == "ring":  # colour, cx, cy, r, width
        c, cx, cy, r, w = s[1:]
        return [f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="none" stroke="{c}" stroke-width="{w}"/>']
    if kind == "star":  # colour, cx, cy, r
        c, cx, cy, r = s[1:5]
        return [f'<path d="{star_path(cx, cy, r)}" fill="{c}"/>']
    if kind == "tri":  # hoist triangle: colour, depth (fraction of the width)
        c, d = s[1], s[2]
        return [f'<path d="M0 0 L{W * d:.2f} 12 L0 {H} Z" fill="{c}"/>']
    if kind == "poly":  # colour, points
        c, pts = s[1], s[2]
        return [f'<path d="M' + " L".join(f"{x} {y}" for x, y in pts) + f' Z" fill="{c}"/>']
    if kind == "diag":  # lower-left and upper-right halves
        a, b = s[1], s[2]
        return [f'<path d="M0 0 L{W} 0 L0 {H} Z" fill="{a}"/>', f'<path d="M{W} 0 L{W} {H} L0 {H} Z" fill="{b}"/>']
    if kind == "band":  # a diagonal band from lower-left to upper-right: colour, width
        c, w = s[1], s[2]
        return [f'<path d="M0 {H} L{W} 0" stroke="{c}" stroke-width="{w}"/>']
    if kind == "crescent":  # colour, background, cx, cy, r
        c, bg, cx, cy, r = s[1:]
        return [f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{c}"/>',
                f'<circle cx="{cx + r * 0.3:.2f}" cy="{cy}" r="{r * 0.8:.2f}" fill="{bg}"/>']
    if kind == "raw":
        return [s[1]]
    if kind == "union":  # the British flag in the whole field
        return ['<rect width="32" height="24" fill="#012169"/>',
                '<path d="M0 0 L32 24 M32 0 L0 24" stroke="#FFFFFF" stroke-width="4.8"/>',
                '<path d="M0 0 L32 24 M32 0 L0 24" stroke="#C8102E" stroke-width="1.6"/>',
                '<rect x="13" y="0" width="6" height="24" fill="#FFFFFF"/><rect x="0" y="9" width="32" height="6" fill="#FFFFFF"/>',
                '<rect x="14.2" y="0" width="3.6" height="24" fill="#C8102E"/><rect x="0" y="10.2" width="32" height="3.6" fill="#C8102E"/>']
    if kind == "ensign":  # a blue (or red) ensign: the British flag in the canton
        bg = s[1]
        return [f'<rect width="32" height="24" fill="{bg}"/>', '<g transform="scale(0.5)">'] + shape(("union",)) + ["</g>"]
    raise ValueError(kind)


FLAGS = {
    "ad": [("v", [BLUE, YELLOW, "#D0103A"])],
    "ae": [("h", ["#00732F", WHITE, BLACK]), ("rect", 0, 0, 8, 24, "#FF0000")],
    "af": [("v", [BLACK, "#BE0000", "#007A36"])],
    "ag": [("bg", "#CE1126"), ("poly", BLACK, [(4, 0), (28, 0), (16, 24)]), ("poly", "#0072C6", [(10, 12), (22, 12), (16, 24)]),
           ("poly", WHITE, [(13.5, 18), (18.5, 18), (16, 24)]), ("disc", YELLOW, 16, 6, 3.5)],
    "ai": [("ensign", NAVY), ("disc", ORANGE, 24, 12, 4)],
    "al": [("bg", "#E41E20"), ("star", BLACK, 16, 12, 7)],
    "ao": [("h", ["#CC092F", BLACK]), ("disc", YELLOW, 16, 12, 4), ("disc", "#CC092F", 16, 12, 2.5)],
    "aq": [("bg", "#3A7DCE"), ("poly", WHITE, [(10, 7), (22, 6), (24, 14), (16, 18), (9, 14)])],
    "as": [("bg", "#000066"), ("poly", RED, [(32, 0), (0, 12), (32, 24)]), ("poly", WHITE, [(32, 3), (6, 12), (32, 21)])],
    "au": [("ensign", NAVY), ("star", WHITE, 8, 19, 3), ("star", WHITE, 24, 6, 2), ("star", WHITE, 27, 12, 2), ("star", WHITE, 24, 19, 2)],
    "aw": [("bg", "#418FDE"), ("rect", 0, 15, 32, 1.5, YELLOW), ("rect", 0, 18, 32, 1.5, YELLOW), ("star", "#EF3340", 7, 7, 3.5)],
    "ax": [("bg", "#0053A5"), ("nordic", YELLOW, 6, "#D52B1E", 2.5)],
    "az": [("h", ["#00B5E2", "#EF3340", "#509E2F"]), ("crescent", WHITE, "#EF3340", 15, 12, 3.2), ("star", WHITE, 19, 12, 1.5)],
    "ba": [("bg", "#002395"), ("poly", "#FECB00", [(8, 0), (24, 0), (24, 24)]), ("star", WHITE, 6, 3, 1.5),
           ("star", WHITE, 10, 8, 1.5), ("star", WHITE, 14, 13, 1.5), ("star", WHITE, 18, 18, 1.5)],
    "bb": [("v", ["#00267F", "#FFC726", "#00267F"]), ("poly", BLACK, [(13, 7), (16, 16), (19, 7)])],
    "bf": [("h", ["#EF2B2D", "#009E49"]), ("star", "#FCD116", 16, 12, 4)],
    "bh": [("bg", "#CE1126"), ("poly", WHITE, [(0, 0), (9, 0), (13, 2.4), (9, 4.8), (13, 7.2), (9, 9.6), (13, 12), (9, 14.4),
                                               (13, 16.8), (9, 19.2), (13, 21.6), (9, 24), (0, 24)])],
    "bi": [("bg", "#CE1126"), ("poly", "#1EB53A", [(0, 0), (16, 12), (0, 24)]), ("poly", "#1EB53A", [(32, 0), (16, 12), (32, 24)]),
           ("saltire", WHITE, 3.5), ("disc", WHITE, 16, 12, 6), ("star", "#CE1126", 16, 12, 2.5)],
    "bj": [("h", ["#FCD116", "#E8112D"]), ("rect", 0, 0, 12, 24, "#008751")],
    "bm": [("ensign", "#C8102E"), ("disc", WHITE, 24, 12, 4)],
    "bn": [("bg", "#F7E017"), ("band", WHITE, 4), ("band", BLACK, 2), ("disc", "#CF1126", 16, 12, 4)],
    "bq": [("bg", WHITE), ("poly", "#012A87", [(12, 24), (32, 24), (32, 8)]), ("poly", "#F9E300", [(0, 0), (16, 0), (0, 12)]),
           ("star", "#DC171D", 12, 11, 2.5)],
    "bs": [("h", ["#00778B", "#FFC72C", "#00778B"]), ("tri", BLACK, 0.45)],
    "bt": [("diag", "#FFD520", "#FF4E12"), ("disc", WHITE, 16, 12, 4)],
    "bv": [("bg", "#BA0C2F"), ("nordic", WHITE, 6, "#00205B", 3)],
    "bw": [("h", ["#6DA9D2", WHITE, BLACK, WHITE, "#6DA9D2"], [9, 1, 4, 1, 9])],
    "by": [("h", ["#C8313E", "#4AA657"], [2, 1]), ("rect", 0, 0, 5, 24, WHITE), ("rect", 1.5, 0, 2, 24, "#C8313E")],
    "bz": [("h", ["#CE1126", "#003F87", "#CE1126"], [1, 10, 1]), ("disc", WHITE, 16, 12, 6), ("ring", "#007A3D", 16, 12, 5, 1.2)],
    "cc": [("bg", "#008000"), ("star", YELLOW, 24, 6, 2.5), ("star", YELLOW, 27, 13, 2), ("disc", YELLOW, 9, 12, 4),
           ("disc", "#008000", 10, 12, 3)],
    "cd": [("bg", "#007FFF"), ("band", "#F7D618", 6), ("band", "#CE1021", 3.5), ("star", "#F7D618", 6, 6, 4)],
    "cf": [("h", ["#003082", WHITE, "#289728", "#FFCE00"]), ("rect", 14, 0, 4, 24, "#D21034"), ("star", "#FFCE00", 6, 3, 2)],
    "cg": [("diag", "#009543", "#DC241F"), ("band", "#FBDE4A", 8)],
    "ck": [("ensign", NAVY), ("ring", WHITE, 24, 12, 5, 1.5)],
    "cl": [("h", [WHITE, "#D52B1E"]), ("rect", 0, 0, 11, 12, "#0039A6"), ("star", WHITE, 5.5, 6, 3)],
    "cm": [("v", ["#007A5E", "#CE1126", "#FCD116"]), ("star", "#FCD116", 16, 12, 3.5)],
    "cr": [("h", ["#002B7F", WHITE, "#CE1126", WHITE, "#002B7F"], [1, 1, 2, 1, 1])],
    "cu": [("h", ["#002A8F", WHITE, "#002A8F", WHITE, "#002A8F"]), ("tri", "#CF142B", 0.45), ("star", WHITE, 5, 12, 3)],
    "cv": [("h", ["#003893", WHITE, "#CF2027", WHITE, "#003893"], [6, 1, 1, 1, 3]), ("ring", "#F7D116", 11, 15, 4, 1)],
    "cw": [("bg", "#002B7F"), ("rect", 0, 15, 32, 3, "#F9E814"), ("star", WHITE, 5, 5, 2), ("star", WHITE, 9, 8, 2.5)],
    "cx": [("diag", "#0021AD", "#1C8A42"), ("disc", "#FFC639", 16, 12, 4), ("star", WHITE, 6, 18, 2), ("star", "#FFC639", 26, 6, 2)],
    "cy": [("bg", WHITE), ("poly", "#D57800", [(8, 9), (14, 7), (22, 8), (25, 11), (18, 13), (10, 12)]),
           ("rect", 12, 15, 8, 1.5, "#4E5B31")],
    "cz": [("h", [WHITE, "#D7141A"]), ("tri", "#11457E", 0.5)],
    "dj": [("h", ["#6AB2E7", "#12AD2B"]), ("tri", WHITE, 0.5), ("star", "#D7141A", 5, 12, 2.5)],
    "dm": [("bg", "#006B3F"), ("cross", YELLOW, 3), ("cross", BLACK, 1), ("disc", "#D41C30", 16, 12, 5)],
    "do": [("bg", WHITE), ("rect", 0, 0, 14, 10, "#002D62"), ("rect", 18, 0, 14, 10, "#CE1126"),
           ("rect", 0, 14, 14, 10, "#CE1126"), ("rect", 18, 14, 14, 10, "#002D62")],
    "dz": [("v", ["#006233", WHITE]), ("crescent", "#D21034", WHITE, 16, 12, 5), ("star", "#D21034", 18.5, 12, 2)],
    "ec": [("h", ["#FFD100", "#034EA2", "#EF3340"], [2, 1, 1]), ("disc", "#8B5E3C", 16, 11, 3)],
    "eh": [("h", [BLACK, WHITE, "#007A3D"]), ("tri", "#C4111B", 0.35), ("crescent", "#C4111B", WHITE, 16, 12, 3)],
    "er": [("poly", "#12AD2B", [(0, 0), (32, 0), (0, 12)]), ("poly", "#4189DD", [(0, 24), (32, 24), (0, 12)]),
           ("poly", "#EA0437", [(0, 0), (32, 12), (0, 24)]), ("ring", "#F8D633", 8, 12, 4, 1.5)],
    "et": [("h", ["#078930", "#FCDD09", "#DA121A"]), ("disc", "#0F47AF", 16, 12, 6), ("star", "#FCDD09", 16, 12, 4)],
    "fj": [("ensign", "#68BFE5"), ("rect", 20, 7, 8, 10, WHITE), ("rect", 20, 7, 8, 3, "#CE1126")],
    "fk": [("ensign", NAVY), ("disc", "#4AADD6", 24, 12, 4), ("rect", 21, 12, 6, 3, WHITE)],
    "fm": [("bg", "#75B2DD"), ("star", WHITE, 16, 6, 2.5), ("star", WHITE, 10, 12, 2.5), ("star", WHITE, 22, 12, 2.5),
           ("star", WHITE, 16, 18, 2.5)],
    "fo": [("bg", WHITE), ("nordic", "#0065BD", 6, "#EF303E", 3)],
    "gd": [("bg", "#CE1126"), ("rect", 3, 3, 26, 18, "#007A5E"), ("poly", "#FCD116", [(3, 3), (29, 3), (16, 12)]),
           ("poly", "#FCD116", [(3, 21), (29, 21), (16, 12)]), ("disc", "#CE1126", 16, 12, 3)],
    "ge": [("bg", WHITE), ("cross", "#FF0000", 4), ("rect", 6, 4, 2, 2, "#FF0000"),
           ("rect", 24, 4, 2, 2, "#FF0000"), ("rect", 6, 18, 2, 2, "#FF0000"), ("rect", 24, 18, 2, 2, "#FF0000")],
    "gg": [("bg", WHITE), ("cross", "#E8112D", 6), ("cross", "#F9DD16", 2)],
    "gh": [("h", ["#CE1126", "#FCD116", "#006B3F"]), ("star", BLACK, 16, 12, 4)],
    "gi": [("h", [WHITE, "#DA000C"], [2, 1]), ("rect", 12, 6, 8, 8, "#DA000C"), ("rect", 14, 4, 4, 4, "#DA000C")],
    "gl": [("h", [WHITE, "#C8102E"]), ("raw", '<path d="M5 12 A7 7 0 0 1 19 12 Z" fill="#C8102E"/>'),
           ("raw", '<path d="M5 12 A7 7 0 0 0 19 12 Z" fill="#FFFFFF"/>')],
    "gm": [("h", ["#CE1126", WHITE, "#0C1C8C", WHITE, "#3A7728"], [6, 1, 4, 1, 6])],
    "gq": [("h", ["#3E9A00", WHITE, "#E32118"]), ("tri", "#0073CE", 0.3), ("disc", "#A7A7A7", 16, 12, 2.5)],
    "gs": [("ensign", NAVY), ("ring", WHITE, 24, 12, 4, 1.5)],
    "gu": [("bg", "#C62139"), ("rect", 1.5, 1.5, 29, 21, "#00297B"), ("poly", "#4AADD6", [(16, 5), (21, 12), (16, 19), (11, 12)])],
    "gw": [("h", ["#FCD116", "#009E49"]), ("rect", 0, 0, 11, 24, "#CE1126"), ("star", BLACK, 5.5, 12, 3)],
    "gy": [("bg", "#009E49"), ("tri", WHITE, 1.0), ("tri", "#FCD116", 0.92), ("tri", BLACK, 0.5), ("tri", "#CE1126", 0.44)],
    "hk": [("bg", "#DE2910"), ("disc", WHITE, 16, 12, 6), ("disc", "#DE2910", 16, 12, 2)],
    "hm": [("ensign", NAVY), ("star", WHITE, 8, 19, 3), ("star", WHITE, 24, 7, 2), ("star", WHITE, 24, 18, 2)],
    "hr": [("h", ["#FF0000", WHITE, "#171796"]), ("rect", 12, 6, 8, 10, "#FF0000"), ("rect", 14, 8, 4, 6, WHITE)],
    "ht": [("h", ["#00209F", "#D21034"]), ("rect", 12, 8, 8, 8, WHITE)],
    "il": [("bg", WHITE), ("rect", 0, 3, 32, 3, "#0038B8"), ("rect", 0, 18, 32, 3, "#0038B8"),
           ("poly", "#0038B8", [(16, 7.5), (20, 14.5), (12, 14.5)]), ("poly", "#0038B8", [(16, 16.5), (12, 9.5), (20, 9.5)]),
           ("poly", WHITE, [(16, 9.5), (18.3, 13.5), (13.7, 13.5)]), ("poly", WHITE, [(16, 14.5), (13.7, 10.5), (18.3, 10.5)])],
    "im": [("bg", "#CF142B"), ("ring", WHITE, 16, 12, 4, 2)],
    "io": [("bg", WHITE), ("h", [WHITE, "#000066"] * 5), ("rect", 0, 0, 14, 10, NAVY)],
    "je": [("bg", WHITE), ("saltire", "#DF112D", 3), ("rect", 13, 1, 6, 6, "#DF112D")],
    "jm": [("bg", "#009B3A"), ("poly", BLACK, [(0, 0), (16, 12), (0, 24)]), ("poly", BLACK, [(32, 0), (16, 12), (32, 24)]),
           ("saltire", "#FED100", 3.5)],
    "jo": [("h", [BLACK, WHITE, "#007A3D"]), ("tri", "#CE1126", 0.5), ("star", WHITE, 5.5, 12, 2)],
    "ke": [("h", [BLACK, WHITE, "#BB0000", WHITE, "#006600"], [5, 1, 5, 1, 5]), ("poly", "#BB0000", [(16, 4), (19, 12), (16, 20), (13, 12)])],
    "kg": [("bg", "#E8112D"), ("disc", "#FFEF00", 16, 12, 6), ("disc", "#E8112D", 16, 12, 3.5), ("ring", "#FFEF00", 16, 12, 2.5, 1)],
    "kh": [("h", ["#032EA1", "#E00025", "#032EA1"], [1, 2, 1]), ("rect", 11, 9, 10, 7, WHITE), ("rect", 14.5, 6.5, 3, 3, WHITE)],
    "ki": [("h", ["#CE1126", "#003F87"]), ("disc", "#FCD116", 16, 12, 4), ("rect", 0, 12, 32, 12, "#003F87"),
           ("rect", 0, 15, 32, 1.5, WHITE), ("rect", 0, 19, 32, 1.5, WHITE)],
    "km": [("h", ["#FFC61E", WHITE, "#CE1126", "#3A75C4"]), ("tri", "#3D8E33", 0.5), ("crescent", WHITE, "#3D8E33", 6, 12, 3.5)],
    "kn": [("diag", "#009E49", "#CE1126"), ("band", "#FCD116", 9), ("band", BLACK, 6), ("star", WHITE, 11, 15, 2), ("star", WHITE, 21, 9, 2)],
    "kp": [("h", ["#024FA2", WHITE, "#ED1C27", WHITE, "#024FA2"], [3, 0.5, 8, 0.5, 3]), ("disc", WHITE, 11, 12, 4),
           ("star", "#ED1C27", 11, 12, 3.5)],
    "kw": [("h", ["#007A3D", WHITE, "#CE1126"]), ("poly", BLACK, [(0, 0), (9, 8), (9, 16), (0, 24)])],
    "ky": [("ensign", NAVY), ("rect", 20, 7, 8, 10, WHITE), ("rect", 20, 7, 8, 3, "#C8102E")],
    "kz": [("bg", "#00AFCA"), ("disc", "#FEC50C", 16, 11, 4.5), ("rect", 2, 3, 2, 18, "#FEC50C")],
    "la": [("h", ["#CE1126", "#002868", "#CE1126"], [1, 2, 1]), ("disc", WHITE, 16, 12, 4.5)],
    "lb": [("h", ["#ED1C24", WHITE, "#ED1C24"], [1, 2, 1]), ("poly", "#00A651", [(16, 7), (21, 16), (11, 16)])],
    "lc": [("bg", "#65CFFF"), ("poly", WHITE, [(16, 3), (23, 21), (9, 21)]), ("poly", BLACK, [(16, 6), (21.5, 21), (10.5, 21)]),
           ("poly", "#FCD116", [(16, 13), (21.5, 21), (10.5, 21)])],
    "li": [("h", ["#002B7F", "#CE1126"]), ("poly", "#FFD83D", [(5, 4), (11, 4), (11, 8), (5, 8)])],
    "lk": [("bg", "#FFBE29"), ("rect", 2, 2, 5, 20, "#00534E"), ("rect", 7, 2, 5, 20, "#EB7400"), ("rect", 13, 2, 17, 20, "#8D153A")],
    "lr": [("h", ["#BF0A30", WHITE] * 5 + ["#BF0A30"]), ("rect", 0, 0, 12, 11, "#002868"), ("star", WHITE, 6, 5.5, 3.5)],
    "ls": [("h", ["#00209F", WHITE, "#009543"], [1, 2, 1]), ("poly", BLACK, [(16, 8), (20, 15), (12, 15)])],
    "ly": [("h", ["#E70013", BLACK, "#239E46"], [1, 2, 1]), ("crescent", WHITE, BLACK, 15, 12, 4), ("star", WHITE, 19, 12, 1.8)],
    "ma": [("bg", "#C1272D"), ("ring", "#006233", 16, 12, 5, 1.2)],
    "md": [("v", ["#0046AE", "#FFD200", "#CC092F"]), ("rect", 13, 8, 6, 8, "#B07E2A")],
    "me": [("bg", "#C40308"), ("rect", 1.5, 1.5, 29, 21, "#C40308"), ("ring", "#D4AF3A", 16, 12, 13, 1.5),
           ("disc", "#D4AF3A", 16, 12, 5)],
    "mg": [("h", ["#FC3D32", "#007E3A"]), ("rect", 0, 0, 11, 24, WHITE)],
    "mh": [("bg", "#003893"), ("band", "#DD7500", 3), ("band", WHITE, 1.5), ("star", WHITE, 8, 7, 4)],
    "mk": [("bg", "#D20000"), ("saltire", "#FFE600", 3), ("cross", "#FFE600", 3), ("disc", "#FFE600", 16, 12, 4),
           ("ring", "#D20000", 16, 12, 4.5, 1)],
    "mm": [("h", ["#FECB00", "#34B233", "#EA2839"]), ("star", WHITE, 16, 13, 8)],
    "mn": [("v", ["#C4272F", "#015197", "#C4272F"]), ("disc", "#F9CF02", 5.3, 9, 2), ("rect", 3.3, 12, 4, 7, "#F9CF02")],
    "mo": [("bg", "#00785E"), ("disc", WHITE, 16, 13, 4.5), ("rect", 10, 13, 12, 5, "#00785E"), ("star", "#FBD116", 16, 6, 2)],
    "mp": [("bg", "#0071BC"), ("ring", "#A0A0A0", 16, 12, 7, 1.5), ("star", WHITE, 16, 12, 5)],
    "mr": [("h", ["#D01C1F", "#00A95C", "#D01C1F"], [1, 5, 1]), ("crescent", "#FFD700", "#00A95C", 16, 11, 5),
           ("rect", 10, 4, 12, 4, "#00A95C"), ("star", "#FFD700", 16, 7, 2)],
    "ms": [("ensign", NAVY), ("rect", 21, 7, 6, 10, "#4AADD6")],
    "mt": [("v", [WHITE, "#CF142B"]), ("rect", 2, 2, 5, 5, "#A0A0A0")],
    "mu": [("h", ["#EA2839", "#1A206D", "#FFD500", "#00A551"])],
    "mv": [("bg", "#D21034"), ("rect", 5, 5, 22, 14, "#007E3A"), ("crescent", WHITE, "#007E3A", 15.5, 12, 4.5)],
    "mw": [("h", [BLACK, "#CE1126", "#339E35"]), ("disc", "#CE1126", 16, 8, 3.5), ("rect", 10, 4, 12, 4, BLACK)],
    "my": [("h", ["#CC0001", WHITE] * 7), ("rect", 0, 0, 16, 13, "#010066"), ("crescent", "#FFCC00", "#010066", 6, 6.5, 4),
           ("star", "#FFCC00", 11, 6.5, 2.5)],
    "mz": [("h", ["#007168", WHITE, BLACK, WHITE, "#FCE100"], [6, 1, 6, 1, 6]), ("tri", "#D21034", 0.45), ("star", "#FCE100", 5, 12, 3)],
    "na": [("diag", "#003580", "#009543"), ("band", WHITE, 9), ("band", "#D21034", 6), ("star", "#FFCE00", 6, 6, 3)],
    "ne": [("h", ["#E05206", WHITE, "#0DB02B"]), ("disc", "#E05206", 16, 12, 2.5)],
    "nf": [("v", ["#007934", WHITE, "#007934"], [1, 1.2, 1]), ("poly", "#007934", [(16, 5), (19, 18), (13, 18)])],
    "np": [("bg", WHITE), ("poly", "#DC143C", [(6, 1), (22, 12), (13, 12), (22, 23), (6, 23)]),
           ("poly", "#003893", [(6, 1), (22, 12), (13, 12), (22, 23), (6, 23), (6, 22), (20, 22), (11, 11), (19, 11), (7, 2.8)]),
           ("disc", WHITE, 10.5, 9, 1.6), ("disc", WHITE, 10.5, 17.5, 2)],
    "nr": [("bg", "#002B7F"), ("rect", 0, 11, 32, 2, "#FFC61E"), ("star", WHITE, 8, 18, 3)],
    "nu": [("bg", "#FEDD00"), ("rect", 0, 0, 16, 12, NAVY), ("rect", 7, 0, 2, 12, WHITE), ("rect", 0, 5, 16, 2, WHITE),
           ("rect", 7.5, 0, 1, 12, "#C8102E"), ("rect", 0, 5.5, 16, 1, "#C8102E"), ("disc", NAVY, 8, 6, 2), ("star", "#FEDD00", 8, 6, 1.5)],
    "nz": [("ensign", NAVY), ("star", "#C8102E", 24, 5, 2), ("star", "#C8102E", 21, 11, 2), ("star", "#C8102E", 27, 10, 2),
           ("star", "#C8102E", 24, 19, 2.4)],
    "om": [("h", [WHITE, "#DB161B", "#008000"]), ("rect", 0, 0, 9, 24, "#DB161B")],
    "pa": [("bg", WHITE), ("rect", 16, 0, 16, 12, "#DA121A"), ("rect", 0, 12, 16, 12, "#072357"), ("star", "#072357", 8, 6, 3),
           ("star", "#DA121A", 24, 18, 3)],
    "pf": [("h", ["#CE1126", WHITE, "#CE1126"], [1, 2, 1]), ("disc", "#FFD700", 16, 12, 3.5), ("rect", 12, 12, 8, 3.5, "#083D9C")],
    "pg": [("diag", BLACK, "#CE1126"), ("star", WHITE, 7, 14, 2), ("star", WHITE, 10, 19, 2), ("star", WHITE, 4, 19, 1.5),
           ("poly", "#FCD116", [(18, 5), (28, 4), (24, 9), (27, 12), (20, 9)])],
    "ph": [("h", ["#0038A8", "#CE1126"]), ("tri", WHITE, 0.55), ("disc", "#FCD116", 6, 12, 2.5)],
    "pk": [("bg", "#01411C"), ("rect", 0, 0, 8, 24, WHITE), ("crescent", WHITE, "#01411C", 19, 12, 6), ("star", WHITE, 23, 9, 2.2)],
    "pn": [("ensign", NAVY), ("rect", 21, 7, 6, 10, "#4AADD6"), ("rect", 21, 12, 6, 5, "#007934")],
    "pr": [("h", ["#ED0000", WHITE] * 2 + ["#ED0000"]), ("tri", "#0050F0", 0.5), ("star", WHITE, 5.5, 12, 3)],
    "ps": [("h", [BLACK, WHITE, "#009736"]), ("tri", "#EE2A35", 0.42)],
    "pt": [("v", ["#006600", "#FF0000"], [2, 3]), ("disc", "#FFFF00", 12.8, 12, 5), ("disc", "#FF0000", 12.8, 12, 3.5),
           ("rect", 11, 9.5, 3.6, 5, WHITE)],
    "pw": [("bg", "#4AADD6"), ("disc", "#FFDE00", 13, 12, 6)],
    "py": [("h", ["#D52B1E", WHITE, "#0038A8"]), ("ring", "#3A7728", 16, 12, 3, 1)],
    "qa": [("bg", "#8D1B3D"), ("poly", WHITE, [(0, 0), (9, 0), (12, 1.3), (9, 2.7), (12, 4), (9, 5.3), (12, 6.7), (9, 8), (12, 9.3),
                                               (9, 10.7), (12, 12), (9, 13.3), (12, 14.7), (9, 16), (12, 17.3), (9, 18.7), (12, 20),
                                               (9, 21.3), (12, 22.7), (9, 24), (0, 24)])],
    "rs": [("h", ["#C6363C", "#0C4076", WHITE]), ("rect", 7, 5, 6, 10, "#C6363C"), ("rect", 8.5, 6.5, 3, 7, WHITE)],
    "rw": [("h", ["#00A1DE", "#FAD201", "#20603D"], [2, 1, 1]), ("disc", "#E5BE01", 26, 5, 3)],
    "sa": [("bg", "#006C35"), ("rect", 7, 9, 18, 2, WHITE), ("rect", 9, 15, 14, 1.5, WHITE)],
    "sb": [("diag", "#0051BA", "#215B33"), ("band", "#FCD116", 2.5), ("star", WHITE, 5, 5, 1.6), ("star", WHITE, 10, 5, 1.6),
           ("star", WHITE, 7.5, 9, 1.6)],
    "sc": [("poly", "#003F87", [(0, 24), (0, 0), (11, 0)]), ("poly", "#FCD856", [(0, 24), (11, 0), (22, 0)]),
           ("poly", "#D62828", [(0, 24), (22, 0), (32, 0), (32, 8)]), ("poly", WHITE, [(0, 24), (32, 8), (32, 16)]),
           ("poly", "#007A3D", [(0, 24), (32, 16), (32, 24)])],
    "sd": [("h", ["#D21034", WHITE, BLACK]), ("tri", "#007229", 0.4)],
    "sg": [("h", ["#EF3340", WHITE]), ("crescent", WHITE, "#EF3340", 7, 6, 4), ("star", WHITE, 12, 4, 1.2), ("star", WHITE, 14, 7, 1.2)],
    "sh": [("ensign", NAVY), ("rect", 21, 7, 6, 10, WHITE), ("rect", 21, 7, 6, 4, "#4AADD6")],
    "si": [("h", [WHITE, "#0000FF", "#FF0000"]), ("rect", 6, 4, 7, 8, "#0000FF"), ("poly", WHITE, [(7, 10), (9.5, 6), (12, 10)])],
    "sj": [("bg", "#BA0C2F"), ("nordic", WHITE, 6, "#00205B", 3)],
    "sk": [("h", [WHITE, "#0B4EA2", "#EE1C25"]), ("rect", 6, 5, 9, 12, "#EE1C25"), ("rect", 9.7, 6, 1.6, 10, WHITE),
           ("rect", 7.5, 8, 6, 1.5, WHITE), ("rect", 8, 14, 5, 3, "#0B4EA2")],
    "sm": [("h", [WHITE, "#5EB6E4"]), ("disc", "#F1BF31", 16, 12, 3.5)],
    "sn": [("v", ["#00853F", "#FDEF42", "#E31B23"]), ("star", "#00853F", 16, 12, 4)],
    "so": [("bg", "#4189DD"), ("star", WHITE, 16, 12, 6)],
    "sr": [("h", ["#377E3F", WHITE, "#B40A2D", WHITE, "#377E3F"], [2, 1, 4, 1, 2]), ("star", "#ECC81D", 16, 12, 4)],
    "ss": [("h", [BLACK, WHITE, "#DA121A", WHITE, "#078930"], [5, 1, 5, 1, 5]), ("tri", "#0F47AF", 0.4), ("star", "#FCDD09", 4.5, 12, 2.5)],
    "st": [("h", ["#12AD2B", "#FFCE00", "#12AD2B"], [1, 1.5, 1]), ("tri", "#D21034", 0.3), ("star", BLACK, 14, 12, 2.5),
           ("star", BLACK, 22, 12, 2.5)],
    "sx": [("h", ["#ED2939", WHITE]), ("tri", WHITE, 0.5), ("disc", "#F9D90F", 6, 12, 2.5)],
    "sz": [("h", ["#3E5EB9", "#FFD900", "#B10C0C", "#FFD900", "#3E5EB9"], [3, 0.5, 5, 0.5, 3]), ("disc", WHITE, 16, 12, 4),
           ("rect", 12, 8, 4, 8, BLACK)],
    "tc": [("ensign", NAVY), ("rect", 21, 7, 6, 10, "#FCD116")],
    "tf": [("bg", "#002395"), ("rect", 0, 0, 4, 8, BLUE), ("rect", 4, 0, 4, 8, WHITE), ("rect", 8, 0, 4, 8, "#ED2939"),
           ("star", WHITE, 22, 14, 2), ("star", WHITE, 26, 18, 1.5), ("star", WHITE, 20, 19, 1.5)],
    "tg": [("h", ["#006A4E", "#FFCE00"] * 2 + ["#006A4E"]), ("rect", 0, 0, 13, 14.4, "#D21034"), ("star", WHITE, 6.5, 7.2, 4)],
    "tj": [("h", ["#CC0000", WHITE, "#006600"], [2, 3, 2]), ("disc", "#F8C300", 16, 12, 2.2)],
    "tk": [("bg", "#00247D"), ("poly", "#FED100", [(6, 20), (26, 16), (22, 5), (12, 18)]), ("star", WHITE, 8, 6, 1.8)],
    "tl": [("bg", "#DC241F"), ("tri", "#FFC726", 0.55), ("tri", BLACK, 0.35), ("star", WHITE, 4, 12, 2.5)],
    "tm": [("bg", "#00843D"), ("rect", 5, 0, 6, 24, "#D22630"), ("crescent", WHITE, "#00843D", 17, 7, 3)],
    "tn": [("bg", "#E70013"), ("disc", WHITE, 16, 12, 6), ("crescent", "#E70013", WHITE, 15, 12, 4.5), ("star", "#E70013", 18, 12, 2)],
    "to": [("bg", "#C10000"), ("rect", 0, 0, 13, 11, WHITE), ("rect", 5.3, 2, 2.4, 7, "#C10000"),
           ("rect", 3, 4.3, 7, 2.4, "#C10000")],
    "tt": [("bg", "#CE1126"), ("band", WHITE, 9), ("band", BLACK, 6)],
    "tv": [("ensign", "#5B97B1"), ("star", "#FFCE00", 20, 16, 1.8), ("star", "#FFCE00", 24, 10, 1.8), ("star", "#FFCE00", 28, 18, 1.8),
           ("star", "#FFCE00", 28, 6, 1.8)],
    "tw": [("bg", "#FE0000"), ("rect", 0, 0, 16, 12, "#000095"), ("disc", WHITE, 8, 6, 3.5), ("disc", "#000095", 8, 6, 2),
           ("disc", WHITE, 8, 6, 1.7)],
    "tz": [("diag", "#1EB53A", "#00A3DD"), ("band", "#FCD116", 10), ("band", BLACK, 7)],
    "ug": [("h", [BLACK, "#FCDC04", "#D90000"] * 2), ("disc", WHITE, 16, 12, 4.5), ("disc", "#A0A0A0", 16, 12, 2)],
    "um": [("bg", WHITE), ("h", ["#B22234", WHITE] * 6 + ["#B22234"]), ("rect", 0, 0, 14, 13, "#3C3B6E")],
    "uy": [("h", [WHITE, "#0038A8"] * 4 + [WHITE]), ("rect", 0, 0, 13, 13.3, WHITE), ("disc", "#FCD116", 6.5, 6.7, 3.5)],
    "uz": [("h", ["#0099B5", WHITE, "#1EB53A"]), ("rect", 0, 7.6, 32, 0.8, "#CE1126"), ("rect", 0, 15.6, 32, 0.8, "#CE1126"),
           ("crescent", WHITE, "#0099B5", 5, 4, 2.6)],
    "va": [("v", ["#FFE000", WHITE]), ("disc", "#A0A0A0", 24, 12, 3.5)],
    "vc": [("v", ["#002674", "#FCD022", "#009E60"], [1, 2, 1]), ("poly", "#009E60", [(12, 8), (14, 12), (12, 16), (10, 12)]),
           ("poly", "#009E60", [(20, 8), (22, 12), (20, 16), (18, 12)]), ("poly", "#009E60", [(16, 12), (18, 16), (16, 20), (14, 16)])],
    "ve": [("h", ["#FFCC00", "#00247D", "#CF142B"]), ("star", WHITE, 11, 11, 1.2), ("star", WHITE, 14, 9.5, 1.2), ("star", WHITE, 18, 9.5, 1.2),
           ("star", WHITE, 21, 11, 1.2)],
    "vg": [("ensign", NAVY), ("rect", 21, 7, 6, 10, "#007934"), ("rect", 22, 8, 4, 8, WHITE)],
    "vi": [("bg", WHITE), ("poly", "#FFD700", [(10, 8), (22, 8), (19, 17), (13, 17)]), ("disc", "#003399", 16, 11, 2.5)],
    "vu": [("h", ["#D21034", "#009543"]), ("poly", BLACK, [(0, 0), (15, 12), (0, 24)]), ("rect", 0, 11, 32, 2, "#FDCE12"),
           ("poly", "#FDCE12", [(0, 1.5), (13, 12), (0, 22.5), (0, 20), (10.5, 12), (0, 4)]), ("ring", "#FDCE12", 5, 12, 2.5, 1)],
    "wf": [("bg", "#ED2939"), ("rect", 0, 0, 4, 8, BLUE), ("rect", 4, 0, 4, 8, WHITE), ("rect", 8, 0, 4, 8, "#ED2939"),
           ("poly", WHITE, [(18, 10), (24, 10), (24, 16), (18, 16)])],
    "ws": [("bg", "#CE1126"), ("rect", 0, 0, 16, 12, "#002B7F"), ("star", WHITE, 8, 3, 1.5), ("star", WHITE, 5, 6, 1.5),
           ("star", WHITE, 11, 6, 1.5), ("star", WHITE, 8, 9.5, 1.8)],
    "za": [("h", ["#E03C31", "#001489"]), ("poly", WHITE, [(0, 0), (6, 0), (16, 8.5), (32, 8.5), (32, 15.5), (16, 15.5), (6, 24), (0, 24)]),
           ("poly", "#007749", [(0, 1.5), (3.5, 1.5), (14.5, 10), (32, 10), (32, 14), (14.5, 14), (3.5, 22.5), (0, 22.5)]),
           ("poly", "#FFB81C", [(0, 4.5), (10, 12), (0, 19.5)]), ("poly", BLACK, [(0, 6), (8, 12), (0, 18)])],
    "zm": [("bg", "#198A00"), ("rect", 20, 10, 4, 14, "#DE2010"), ("rect", 24, 10, 4, 14, BLACK), ("rect", 28, 10, 4, 14, "#EF7D00"),
           ("disc", "#EF7D00", 26, 6, 2.5)],
    "zw": [("h", ["#006400", "#FFD200", "#D40000", BLACK, "#D40000", "#FFD200", "#006400"]), ("tri", WHITE, 0.42),
           ("star", "#D40000", 5, 12, 3)],
}

HEAD = ('<svg xmlns="http://www.w3.org/2000/svg" width="32" height="24" viewBox="0 0 32 24">\n'
        '<defs><clipPath id="c"><rect x="0.5" y="0.5" width="31" height="23" rx="3"/></clipPath></defs>\n')
TAIL = ('\n<rect x="0.5" y="0.5" width="31" height="23" rx="3" fill="none" stroke="#1E2633" stroke-opacity="0.35"/>\n'
        '</svg>\n')


def svg(parts):
    body = "".join(p for s in parts for p in shape(s))
    return HEAD + '<g clip-path="url(#c)">' + body + "</g>" + TAIL


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    out = os.path.join(root, "assets", "art", "core")
    for code, parts in sorted(FLAGS.items()):
        with open(os.path.join(out, code + ".svg"), "w") as f:
            f.write(svg(parts))
    print(f"{len(FLAGS)} flags written to {os.path.normpath(out)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
