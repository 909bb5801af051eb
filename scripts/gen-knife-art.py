#!/usr/bin/env python3
"""Writes data/art/knife_game.json: the pictures of the knife game.

The fairground tent behind the game, the knife, the targets of
data/knife_game.json (wooden discs, painted rings, a cartwheel, a sunburst,
a harlequin board, a moon), the tomatoes, the splinters of a burst target,
sparks, confetti, the life heart and the target's stand. One world unit of
the play field is 100 px. Run it again after changing a look here; edit this
script, not the file it writes.
"""
import json
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "data", "art", "knife_game.json")

sprites = {}


def circle(cx, cy, r, fill=None, outline=None, width=None):
    s = {"type": "circle", "center": [round(cx, 2), round(cy, 2)], "radius": round(r, 2)}
    if fill:
        s["fill"] = fill
    if outline:
        s["outline"] = outline
        s["outlineWidth"] = width or 2
    return s


def poly(points, fill=None, outline=None, width=None):
    s = {"type": "polygon", "points": [[round(x, 2), round(y, 2)] for x, y in points]}
    if fill:
        s["fill"] = fill
    if outline:
        s["outline"] = outline
        s["outlineWidth"] = width or 2
    return s


def line(a, b, color, width):
    return {"type": "line", "from": [round(a[0], 2), round(a[1], 2)], "to": [round(b[0], 2), round(b[1], 2)],
            "color": color, "width": width}


def rect(x, y, w, h, fill, radius=None, outline=None, width=None):
    s = {"type": "roundrect" if radius is not None else "rect", "rect": [x, y, w, h], "fill": fill}
    if radius is not None:
        s["radius"] = radius
    if outline:
        s["outline"] = outline
        s["outlineWidth"] = width or 2
    return s


def sector(cx, cy, r, a0, a1, fill, steps=6):
    pts = [(cx, cy)]
    for i in range(steps + 1):
        a = math.radians(a0 + (a1 - a0) * i / steps)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return poly(pts, fill)


def star(cx, cy, r_out, r_in, n, fill, outline=None, turn=-90):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(turn + 180 * i / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return poly(pts, fill, outline)


# ---------------------------------------------------------------- the tent

def backdrop():
    w, h = 960, 540
    shapes = [rect(0, 0, w, h, "#5A1E2A")]
    stripe = 60
    for i in range(w // stripe):
        if i % 2 == 0:
            shapes.append(poly([(i * stripe, 0), ((i + 1) * stripe, 0), ((i + 1) * stripe + 24, h), (i * stripe + 24, h)],
                               "#7A2A36"))
    shapes.append({"type": "ellipse", "center": [510, 230], "radii": [330, 250], "fill": "#F2C46A40"})
    shapes.append({"type": "ellipse", "center": [510, 230], "radii": [220, 170], "fill": "#FFE0A040"})
    # The scalloped top of the tent and its bunting.
    shapes.append(rect(0, 0, w, 30, "#F3E3C3"))
    for i in range(0, w, 80):
        shapes.append(circle(i + 40, 30, 40, "#F3E3C3"))
    colours = ["#E04848", "#F2C23C", "#4FB46A", "#3C8CE0"]
    for i in range(16):
        x = 20 + i * 60
        shapes.append(poly([(x, 78), (x + 44, 78), (x + 22, 112)], colours[i % 4], "#00000040", 2))
    shapes.append(line((0, 78), (w, 78), "#3A2A1A", 3))
    # The wooden floor of the booth.
    shapes.append(rect(0, 450, w, 90, "#6B4226"))
    for i in range(0, w, 120):
        shapes.append(line((i, 450), (i + 40, 540), "#4E2E18", 4))
    shapes.append(rect(0, 444, w, 10, "#8C5A34"))
    sprites["knife/backdrop"] = {"size": [w, h], "shapes": shapes}


# ---------------------------------------------------------------- the knife

def knife():
    # Lying, the blade to the left; the game turns it so the blade points up.
    shapes = [
        poly([(0, 15), (26, 4), (120, 4), (120, 26), (26, 26)], "#D9DEE6", "#6E7684", 2),
        line((20, 15), (118, 15), "#A9B1BE", 2),
        rect(118, 0, 12, 30, "#D4A537", 3, "#7A5A12", 2),
        rect(130, 6, 70, 18, "#7A4A26", 6, "#3E2412", 2),
        circle(150, 15, 3, "#D4A537"),
        circle(178, 15, 3, "#D4A537"),
    ]
    sprites["knife/knife"] = {"size": [200, 30], "shapes": shapes}
    # Standing, for the knives-left panel.
    icon = [
        poly([(20, 0), (31, 16), (31, 70), (9, 70), (9, 16)], "#D9DEE6", "#6E7684", 2),
        rect(3, 70, 34, 8, "#D4A537", 3, "#7A5A12", 2),
        rect(12, 78, 16, 42, "#7A4A26", 5, "#3E2412", 2),
    ]
    sprites["knife/knife_icon"] = {"size": [40, 120], "shapes": icon}


# ---------------------------------------------------------------- the targets

R = 200  # px: a radius of 2 units
C = 200


def rim(colour="#5C3A1E", inner="#8A5A30"):
    return [circle(C, C, R, colour), circle(C, C, R - 10, inner)]


def target_oak():
    shapes = [circle(C, C, R, "#6A4322"), circle(C, C, R - 12, "#C8955A")]
    for i, r in enumerate(range(170, 10, -24)):
        shapes.append(circle(C + (i % 2) * 3, C - (i % 3), r, None, "#9C6A38", 3))
    shapes.append(circle(C + 4, C - 2, 12, "#8A5A30"))
    shapes.append(line((C + 30, C - 40), (C + 120, C - 120), "#7A4E28", 3))
    shapes.append(line((C - 60, C + 80), (C - 140, C + 110), "#7A4E28", 3))
    return shapes


def target_bullseye():
    shapes = rim()
    colours = ["#F4EDE0", "#D93A3A"]
    for i, r in enumerate(range(186, 20, -28)):
        shapes.append(circle(C, C, r, colours[i % 2]))
    shapes.append(circle(C, C, 26, "#2F6FD0"))
    shapes.append(circle(C, C, 10, "#F2C23C"))
    return shapes


def target_cartwheel():
    shapes = [circle(C, C, R, "#4E2E16"), circle(C, C, R - 6, "#9A6432"), circle(C, C, R - 34, "#E8D2A8")]
    for i in range(12):
        a = math.radians(i * 30)
        shapes.append(line((C + 40 * math.cos(a), C + 40 * math.sin(a)),
                           (C + (R - 30) * math.cos(a), C + (R - 30) * math.sin(a)), "#7A4A22", 16))
    for i in range(16):
        a = math.radians(i * 22.5)
        shapes.append(circle(C + (R - 18) * math.cos(a), C + (R - 18) * math.sin(a), 5, "#3A3A3A"))
    shapes.append(circle(C, C, 46, "#6A4020", "#3A2210", 4))
    shapes.append(circle(C, C, 18, "#3A3A3A"))
    return shapes


def target_sunburst():
    shapes = rim("#8A3A10", "#F2A23C")
    for i in range(16):
        shapes.append(sector(C, C, R - 12, i * 22.5, i * 22.5 + 11.25, "#F9D65C"))
    shapes.append(star(C, C, 90, 50, 12, "#F26B2C", "#A83A10"))
    shapes.append(circle(C, C, 42, "#FFE58A", "#C8781E", 3))
    return shapes


def target_harlequin():
    shapes = rim("#2E1A3A", "#6A3C8A")
    for i in range(12):
        shapes.append(sector(C, C, R - 12, i * 30, i * 30 + 30, "#8E4FC0" if i % 2 else "#3FAF8A"))
    shapes.append(circle(C, C, 120, None, "#F2C23C", 6))
    for i in range(12):
        a = math.radians(i * 30 + 15)
        shapes.append(circle(C + 155 * math.cos(a), C + 155 * math.sin(a), 9, "#F2C23C"))
    shapes.append(circle(C, C, 36, "#E04878", "#7A1A3A", 4))
    return shapes


def target_moon():
    shapes = [circle(C, C, R, "#3A4A6A"), circle(C, C, R - 10, "#CFD8E8")]
    for x, y, r in [(130, 140, 34), (260, 120, 22), (250, 250, 44), (120, 270, 20), (200, 320, 16), (310, 190, 14)]:
        shapes.append(circle(x, y, r, "#AEB8CC", "#8F9AB0", 3))
    shapes.append(star(C, C - 10, 40, 16, 5, "#F2D45C", "#B08A1A"))
    return shapes


TARGETS = {
    "oak": (target_oak, ["#C8955A", "#8A5A30"]),
    "bullseye": (target_bullseye, ["#D93A3A", "#F4EDE0"]),
    "cartwheel": (target_cartwheel, ["#9A6432", "#E8D2A8"]),
    "sunburst": (target_sunburst, ["#F9D65C", "#F26B2C"]),
    "harlequin": (target_harlequin, ["#8E4FC0", "#3FAF8A"]),
    "moon": (target_moon, ["#CFD8E8", "#AEB8CC"]),
}


def targets():
    for name, (draw, colours) in TARGETS.items():
        sprites["knife/target_" + name] = {"size": [400, 400], "shapes": draw()}
        # A splinter of the burst target: a sharp shard of its paint.
        sprites["knife/splinter_" + name] = {"size": [64, 64], "shapes": [
            poly([(6, 40), (30, 4), (58, 22), (40, 60)], colours[0], "#00000060", 3),
            poly([(20, 38), (32, 18), (44, 30)], colours[1]),
        ]}
    sprites["knife/target_flash"] = {"size": [400, 400], "shapes": [circle(C, C, R - 2, "#FFFFFF70")]}
    sprites["knife/stand"] = {"size": [160, 360], "shapes": [
        poly([(70, 0), (90, 0), (150, 360), (122, 360)], "#6B4226", "#3E2412", 3),
        poly([(70, 0), (90, 0), (38, 360), (10, 360)], "#7A4E2C", "#3E2412", 3),
        rect(30, 250, 100, 16, "#5A361E", 4),
    ]}


# ---------------------------------------------------------------- small pieces

def pieces():
    sprites["knife/tomato"] = {"size": [60, 60], "shapes": [
        circle(30, 33, 26, "#E0352C", "#8E1A14", 3),
        circle(21, 25, 7, "#FF8A7A"),
        star(30, 10, 12, 5, 5, "#3C9A3C", "#1E5A1E"),
    ]}
    sprites["knife/tomato_drop"] = {"size": [30, 30], "shapes": [circle(15, 15, 13, "#D8281E")]}
    sprites["knife/spark"] = {"size": [26, 26], "shapes": [star(13, 13, 13, 4, 4, "#FFE27A")]}
    sprites["knife/confetti"] = {"size": [30, 30], "shapes": [rect(0, 8, 30, 14, "#FFFFFF")]}
    heart = []
    for i in range(40):
        t = 2 * math.pi * i / 40
        x = 16 * math.sin(t) ** 3
        y = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
        heart.append((46 + 2.6 * x, 44 - 2.6 * y))
    sprites["knife/life"] = {"size": [92, 92], "shapes": [poly(heart, "#E0384A", "#7A101E", 4),
                                                          circle(30, 30, 8, "#FF9AA6")]}


backdrop()
knife()
targets()
pieces()
with open(OUT, "w", encoding="utf-8") as f:
    json.dump({"comment": "Written by scripts/gen-knife-art.py: the knife game's pictures. Edit the script, not this file.",
               "sprites": sprites}, f, indent=1, ensure_ascii=False)
    f.write("\n")
print("wrote", OUT, len(sprites), "sprites")
