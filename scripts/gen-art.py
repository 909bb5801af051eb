#!/usr/bin/env python3
"""Writes the drawings of the game's content sprites into data/art/.

Reads data/units.json, cards.json, fortresses.json and online_assets.json and
writes data/art/units.json (every unit standing, in its poses, frozen and
its army icon), cards.json, fortresses.json, avatars.json, story.json (the
first-run story's pictures), fairground.json (the fairground host and the
spin wheel), battle.json (the battlefield, shots, status
icons and heads-up pieces), bosses.json (each world boss's portrait, from
data/bosses.json) and,
from data/backgrounds.json, backgrounds.json (the battlefield's picture
layers and floors).
The output depends only on the input files: run it again after changing the
catalogs. Python 3 standard library only.

    scripts/gen-art.py [--data DIR]
"""
import argparse
import colorsys
import json
import os
import re
import sys

# Art pixels per world unit (units are one world unit tall: 100 px).
PPU = 100
# Shots fly in field pixels (60 per world unit): their art keeps 100 px per
# world unit through this pixels-per-unit.
SHOT_PPU = PPU / 60.0


# ---------------------------------------------------------------- colours

def hexc(rgb, alpha=None):
    if len(rgb) == 4 and alpha is None:
        alpha = rgb[3]
    r, g, b = (max(0, min(255, int(round(c)))) for c in rgb[:3])
    if alpha is None:
        return "#%02X%02X%02X" % (r, g, b)
    return "#%02X%02X%02X%02X" % (r, g, b, max(0, min(255, int(round(alpha)))))


def hsv(h, s, v):
    r, g, b = colorsys.hsv_to_rgb(h % 1.0, s, v)
    return (r * 255, g * 255, b * 255)


def shade(rgb, f):
    """f < 1 darkens, f > 1 lightens towards white."""
    if f <= 1:
        return tuple(c * f for c in rgb)
    t = f - 1
    return tuple(c + (255 - c) * t for c in rgb)


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def unit_colour(uid):
    # Golden-ratio hues: neighbouring ids get far-apart colours.
    h = (uid * 0.618033988749895 + 0.11) % 1.0
    s = 0.55 + 0.2 * ((uid * 7) % 3) / 2
    v = 0.72 + 0.16 * ((uid * 5) % 4) / 3
    return hsv(h, s, v)


SKIN = (236, 194, 150)
DARK = (40, 34, 44)
STEEL = (190, 198, 210)
WOOD = (139, 94, 52)
ICE = (190, 230, 255)


# ---------------------------------------------------------------- shape helpers

def rect(x, y, w, h, fill=None, outline=None, ow=None):
    s = {"type": "rect", "rect": [r2(x), r2(y), r2(w), r2(h)]}
    return paint(s, fill, outline, ow)


def rrect(x, y, w, h, fill=None, outline=None, ow=None, radius=None):
    s = {"type": "roundrect", "rect": [r2(x), r2(y), r2(w), r2(h)]}
    if radius is not None:
        s["radius"] = r2(radius)
    return paint(s, fill, outline, ow)


def circle(cx, cy, r, fill=None, outline=None, ow=None):
    return paint({"type": "circle", "center": [r2(cx), r2(cy)], "radius": r2(r)}, fill, outline, ow)


def ellipse(cx, cy, rx, ry, fill=None, outline=None, ow=None):
    return paint({"type": "ellipse", "center": [r2(cx), r2(cy)], "radii": [r2(rx), r2(ry)]}, fill, outline, ow)


def poly(points, fill=None, outline=None, ow=None):
    kind = "triangle" if len(points) == 3 else "polygon"
    return paint({"type": kind, "points": [[r2(x), r2(y)] for x, y in points]}, fill, outline, ow)


def line(x0, y0, x1, y1, colour, width=2):
    return {"type": "line", "from": [r2(x0), r2(y0)], "to": [r2(x1), r2(y1)], "width": r2(width),
            "color": colour if isinstance(colour, str) else hexc(colour)}


def paint(s, fill, outline, ow):
    if fill is not None:
        s["fill"] = fill if isinstance(fill, str) else hexc(fill)
    if outline is not None:
        s["outline"] = outline if isinstance(outline, str) else hexc(outline)
        if ow is not None:
            s["outlineWidth"] = r2(ow)
    return s


def r2(v):
    v = round(float(v), 2)
    return int(v) if v == int(v) else v


def text(t, colour="#FFFFFF", size=None, at=None, outline=None):
    d = {"text": t, "color": colour if isinstance(colour, str) else hexc(colour)}
    if size is not None:
        d["size"] = r2(size)
    if at is not None:
        d["at"] = [r2(at[0]), r2(at[1])]
    if outline is not None:
        d["outline"] = outline if isinstance(outline, str) else hexc(outline)
    return d


def star_points(cx, cy, r_out, r_in, n=5, turn=-90):
    import math
    pts = []
    for i in range(n * 2):
        a = math.radians(turn + i * 180.0 / n)
        r = r_out if i % 2 == 0 else r_in
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def arc_points(cx, cy, r, a0, a1, steps=10):
    import math
    return [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * i / steps)),
             cy + r * math.sin(math.radians(a0 + (a1 - a0) * i / steps))) for i in range(steps + 1)]


def tinted(shapes, toward, t):
    """The same shapes with every colour moved towards `toward` (frozen look)."""
    out = []
    for s in shapes:
        s = dict(s)
        for k in ("fill", "outline", "color"):
            if k in s:
                c = parse_colour(s[k])
                s[k] = hexc(mix(c[:3], toward, t), c[3] if c[3] < 255 else None)
        out.append(s)
    return out


# ---------------------------------------------------------------- units

# ---------------------------------------------------------------- figures
#
# A unit is drawn from a small library of bodies (foot soldier, archer, mage,
# heavy, brute, dwarf, skeleton, rider, flyer, beasts and machines), each
# built from parts in figure space: x forward (the figure faces right), y down,
# the origin on the ground between the feet. A pose bends the parts: legs
# swing to walk, the weapon arm winds up and strikes, the whole body falls and
# fades to die. UNIT_LOOKS gives every unit its body, prop, palette and
# details; every pose of every unit is written as its own sprite.

import math

# The poses written per unit, after the standing drawing itself: the sprite
# `<unit key>/<pose>_<frame>`. The game plays them by the animator's state
# (game/Game/UnitPose.cpp reads the same names).
POSES = [("walk", 2), ("attack", 2), ("death", 2)]


def rot_pt(x, y, deg):
    """(x, y) turned by deg about the origin: positive turns clockwise on screen (y down)."""
    a = math.radians(deg)
    c, s = math.cos(a), math.sin(a)
    return x * c - y * s, x * s + y * c


def along(a):
    """The turn that points the figure-space down direction (0, 1) at angle a:
    0 = down, 90 = forward, 180 = up, 270 = back."""
    return -a


def poly_ellipse(cx, cy, rx, ry, n=14):
    return [(cx + rx * math.cos(2 * math.pi * i / n), cy + ry * math.sin(2 * math.pi * i / n)) for i in range(n)]


def move(shapes, k=1.0, deg=0.0, dx=0.0, dy=0.0):
    """Shapes scaled by k about the origin, turned by deg about it, then moved by (dx, dy)."""
    turned = abs(((deg + 180) % 360) - 180) > 0.01

    def f(x, y):
        x, y = rot_pt(x * k, y * k, deg)
        return x + dx, y + dy

    out = []
    for s in shapes:
        s = dict(s)
        t = s["type"]
        if t in ("rect", "roundrect"):
            x, y, w, h = s["rect"]
            if not turned:
                nx, ny = f(x, y)
                s["rect"] = [nx, ny, w * k, h * k]
                if "radius" in s:
                    s["radius"] = s["radius"] * k
            else:
                r = min(s.get("radius", 0.15 * min(w, h)) if t == "roundrect" else 0, w / 2, h / 2) * 0.6
                pts = [(x + r, y), (x + w - r, y), (x + w, y + r), (x + w, y + h - r), (x + w - r, y + h), (x + r, y + h),
                       (x, y + h - r), (x, y + r)] if r > 0.5 else [(x, y), (x + w, y), (x + w, y + h), (x, y + h)]
                s.pop("rect")
                s.pop("radius", None)
                s["type"] = "polygon"
                s["points"] = [f(px, py) for px, py in pts]
        elif t == "circle":
            s["center"] = list(f(*s["center"]))
            s["radius"] = s["radius"] * k
        elif t == "ellipse":
            (cx, cy), (rx, ry) = s["center"], s["radii"]
            if turned and abs(rx - ry) > 0.5:
                s.pop("center")
                s.pop("radii")
                s["type"] = "polygon"
                s["points"] = [f(px, py) for px, py in poly_ellipse(cx, cy, rx, ry)]
            else:
                s["center"] = list(f(cx, cy))
                s["radii"] = [rx * k, ry * k]
        elif t in ("polygon", "triangle"):
            s["points"] = [f(px, py) for px, py in s["points"]]
        elif t == "line":
            s["from"] = list(f(*s["from"]))
            s["to"] = list(f(*s["to"]))
            s["width"] = s["width"] * k
        if "outlineWidth" in s:
            s["outlineWidth"] = max(1, s["outlineWidth"] * min(1.0, k) if k < 1 else s["outlineWidth"])
        out.append(s)
    return out


def bbox(shapes):
    """Left, top, right, bottom of the shapes (an outline's reach, not exact for turned curves)."""
    xs, ys = [], []
    for s in shapes:
        t = s["type"]
        if "rect" in s:
            x, y, w, h = s["rect"]
            xs += [x, x + w]
            ys += [y, y + h]
        elif t == "circle":
            (cx, cy), r = s["center"], s["radius"]
            xs += [cx - r, cx + r]
            ys += [cy - r, cy + r]
        elif t == "ellipse":
            (cx, cy), (rx, ry) = s["center"], s["radii"]
            xs += [cx - rx, cx + rx]
            ys += [cy - ry, cy + ry]
        elif "points" in s:
            xs += [p[0] for p in s["points"]]
            ys += [p[1] for p in s["points"]]
        elif t == "line":
            w = s["width"] / 2
            for end in ("from", "to"):
                xs += [s[end][0] - w, s[end][0] + w]
                ys += [s[end][1] - w, s[end][1] + w]
    return min(xs), min(ys), max(xs), max(ys)


def parse_colour(h):
    h = h.lstrip("#")
    rgb = tuple(int(h[i:i + 2], 16) for i in (0, 2, 4))
    return rgb + ((int(h[6:8], 16),) if len(h) == 8 else (255,))


def faded(shapes, alpha):
    """The same shapes at `alpha` (0..1) of their opacity."""
    out = []
    for s in shapes:
        s = dict(s)
        for k in ("fill", "outline", "color"):
            if k in s:
                c = parse_colour(s[k])
                s[k] = hexc(c[:3], c[3] * alpha)
        out.append(s)
    return out


def r1(v):
    v = round(float(v), 1)
    return int(v) if v == int(v) else v


def finish(shapes):
    """Coordinates rounded to tenths of a pixel (the files stay small and quick to read)."""
    out = []
    for s in shapes:
        s = dict(s)
        for k in ("rect", "center", "radii", "from", "to"):
            if k in s:
                s[k] = [r1(v) for v in s[k]]
        if "points" in s:
            s["points"] = [[r1(x), r1(y)] for x, y in s["points"]]
        for k in ("radius", "width", "outlineWidth"):
            if k in s:
                s[k] = r1(s[k])
        out.append(s)
    return out


def limb(length, width, colour, edge, end=None, end_r=None, end_colour=None):
    """An arm or a leg hanging from its joint at the origin (down = +y), with a hand or a boot."""
    shapes = [rrect(-width / 2, -width / 2, width, length + width / 2, colour, edge, 1.5, width / 2)]
    if end == "hand":
        shapes.append(circle(0, length, end_r or width * 0.62, end_colour or SKIN, shade(end_colour or SKIN, 0.6), 1.5))
    elif end == "boot":
        shapes.append(rrect(-width * 0.55, length - width * 0.5, width * 1.55, width * 0.85, end_colour or DARK, None, None, 2))
    elif end == "hoof":
        shapes.append(rect(-width * 0.55, length - width * 0.4, width * 1.1, width * 0.6, end_colour or DARK))
    elif end == "claw":
        c = end_colour or (235, 225, 200)
        shapes.append(poly([(-width * 0.3, length), (width * 1.2, length + width * 0.3), (-width * 0.1, length + width * 0.5)], c))
    return shapes


# ---- props, drawn along +y from the hand at the origin (the point or head at the far end)

def prop_shapes(kind, L, n=1.0):
    """A weapon or tool of length scale n in its own space: the grip at the origin, the business end along +y."""
    metal, wood = L.get("metal", STEEL), L.get("wood", WOOD)
    glow = L.get("glow", (170, 110, 255))
    d = shade(metal, 0.5)
    if kind in ("sword", "katana", "greatsword", "flamesword", "gladius"):
        ln = {"sword": 40, "katana": 44, "greatsword": 58, "flamesword": 52, "gladius": 30}[kind] * n
        w = {"sword": 6, "katana": 4.5, "greatsword": 9, "flamesword": 7, "gladius": 7}[kind] * n
        blade = metal if kind != "flamesword" else (255, 190, 70)
        out = [line(0, -6 * n, 0, 4 * n, wood, 4 * n),
               poly([(-w / 2, 4 * n), (w / 2, 4 * n), (w / 2, ln - w), (0, ln), (-w / 2, ln - w)] if kind != "katana" else
                    [(-w / 2, 4 * n), (w / 2, 4 * n), (w * 0.9, ln * 0.7), (0, ln), (-w / 2, ln * 0.75)], blade, shade(blade, 0.55), 1.2)]
        if kind == "flamesword":
            out.insert(0, poly([(-w, 6 * n), (w * 1.4, 10 * n), (w * 1.6, ln * 0.6), (0, ln + 8 * n), (-w * 1.3, ln * 0.5)],
                               (255, 120, 30, 150)))
        out.append(rect(-7 * n, 2 * n, 14 * n, 3.5 * n, L.get("gold", (214, 170, 40)) if kind != "katana" else DARK))
        return out
    if kind == "dagger":
        return [line(0, -3 * n, 0, 3 * n, DARK, 3.5 * n), poly([(-2.5 * n, 3 * n), (2.5 * n, 3 * n), (0, 18 * n)], metal, d, 1)]
    if kind in ("axe", "greataxe", "doubleaxe", "execaxe"):
        ln = {"axe": 36, "greataxe": 50, "doubleaxe": 52, "execaxe": 50}[kind] * n
        hw = {"axe": 14, "greataxe": 20, "doubleaxe": 18, "execaxe": 26}[kind] * n
        out = [line(0, -8 * n, 0, ln, wood, 4.5 * n),
               poly([(0, ln - hw * 1.3), (hw, ln - hw * 1.7), (hw * 1.15, ln - hw * 0.6), (hw, ln + hw * 0.2), (0, ln - hw * 0.3)],
                    metal, d, 1.5)]
        if kind == "doubleaxe":
            out.append(poly([(0, ln - hw * 1.3), (-hw, ln - hw * 1.7), (-hw * 1.15, ln - hw * 0.6), (-hw, ln + hw * 0.2), (0, ln - hw * 0.3)],
                            metal, d, 1.5))
        return out
    if kind in ("mace", "hammer", "warhammer", "club", "spikedclub", "iceclub", "stoneclub"):
        ln = {"mace": 32, "hammer": 36, "warhammer": 52, "club": 46, "spikedclub": 48, "iceclub": 50, "stoneclub": 48}[kind] * n
        if kind == "mace":
            return [line(0, -6 * n, 0, ln, wood, 4 * n), circle(0, ln, 8 * n, metal, d, 1.5),
                    poly(star_points(0, ln, 12 * n, 6 * n, 6), metal, d, 1)]
        if kind in ("hammer", "warhammer"):
            hw = (9 if kind == "hammer" else 14) * n
            return [line(0, -6 * n, 0, ln, wood, 4.5 * n),
                    rrect(-hw * 1.3, ln - hw * 0.9, hw * 2.6, hw * 1.8, metal, d, 1.5, 2 * n)]
        c = {"club": wood, "spikedclub": wood, "iceclub": ICE, "stoneclub": (150, 145, 135)}[kind]
        out = [poly([(-3 * n, -6 * n), (3 * n, -6 * n), (9 * n, ln), (0, ln + 7 * n), (-9 * n, ln)], c, shade(c, 0.55), 1.5)]
        if kind == "spikedclub":
            for t in (0.55, 0.75, 0.92):
                out.append(poly([(7 * n * t, ln * t - 3 * n), (16 * n * t, ln * t), (7 * n * t, ln * t + 3 * n)], STEEL))
        return out
    if kind in ("spear", "pike", "javelin", "lance", "trident", "halberd", "staffspear"):
        ln = {"spear": 64, "pike": 88, "javelin": 50, "lance": 80, "trident": 62, "halberd": 70, "staffspear": 60}[kind] * n
        back = {"spear": 14, "pike": 28, "javelin": 8, "lance": 6, "trident": 12, "halberd": 18, "staffspear": 12}[kind] * n
        out = [line(0, -back, 0, ln - 6 * n, wood if kind != "lance" else L.get("trim", wood), (4 if kind != "lance" else 6) * n)]
        if kind == "lance":
            out = [poly([(-2 * n, -back), (2 * n, -back), (7 * n, 12 * n), (0, ln), (-7 * n, 12 * n)], L.get("trim", (200, 60, 50)),
                        shade(L.get("trim", (200, 60, 50)), 0.5), 1.5),
                   ellipse(0, 12 * n, 9 * n, 3 * n, metal, d, 1)]
        elif kind == "trident":
            out += [line(-7 * n, ln - 14 * n, 7 * n, ln - 14 * n, metal, 3 * n)]
            for x in (-7, 0, 7):
                out.append(poly([(x * n - 2 * n, ln - 14 * n), (x * n + 2 * n, ln - 14 * n), (x * n, ln + 2 * n)], metal, d, 1))
        elif kind == "halberd":
            out += [poly([(0, ln - 26 * n), (13 * n, ln - 30 * n), (15 * n, ln - 14 * n), (0, ln - 12 * n)], metal, d, 1.5),
                    poly([(-2.5 * n, ln - 8 * n), (2.5 * n, ln - 8 * n), (0, ln + 4 * n)], metal, d, 1)]
        else:
            out.append(poly([(-4 * n, ln - 10 * n), (4 * n, ln - 10 * n), (0, ln + 2 * n)], metal, d, 1))
            if kind == "javelin":
                out.append(poly([(-3 * n, -back), (3 * n, -back), (0, -back + 6 * n)], L.get("trim", (200, 60, 50))))
        return out
    if kind in ("staff", "icestaff", "firestaff", "stormstaff", "skullstaff", "runestaff", "bigstaff", "broom"):
        ln = (62 if kind != "bigstaff" else 72) * n
        out = [line(0, -20 * n, 0, ln, wood, 4 * n)]
        if kind == "broom":
            out = [line(0, -40 * n, 0, ln - 10 * n, wood, 3.5 * n),
                   poly([(-3 * n, ln - 12 * n), (3 * n, ln - 12 * n), (10 * n, ln + 10 * n), (-10 * n, ln + 10 * n)], (200, 170, 90), (120, 90, 40), 1.5)]
            return out
        if kind == "icestaff":
            out.append(poly([(0, ln - 6 * n), (7 * n, ln + 6 * n), (0, ln + 20 * n), (-7 * n, ln + 6 * n)], ICE, (90, 150, 210), 1.5))
        elif kind == "skullstaff":
            out += [circle(0, ln + 8 * n, 9 * n, (235, 230, 215), (110, 100, 90), 1.5),
                    circle(-3 * n, ln + 7 * n, 2.2 * n, DARK), circle(3 * n, ln + 7 * n, 2.2 * n, DARK)]
        elif kind == "runestaff":
            out += [rrect(-8 * n, ln - 2 * n, 16 * n, 20 * n, (150, 150, 160), (80, 80, 90), 1.5, 3 * n),
                    line(-3 * n, ln + 3 * n, 3 * n, ln + 13 * n, glow, 2 * n), line(3 * n, ln + 3 * n, -3 * n, ln + 9 * n, glow, 2 * n)]
        elif kind == "stormstaff":
            out += [circle(0, ln + 8 * n, 9 * n, (150, 200, 255), (60, 90, 170), 1.5),
                    poly([(-2 * n, ln + 3 * n), (4 * n, ln + 8 * n), (0, ln + 9 * n), (3 * n, ln + 15 * n), (-4 * n, ln + 8 * n), (0, ln + 7 * n)],
                         (255, 250, 170))]
        else:
            orb = {"staff": glow, "firestaff": (255, 140, 40), "bigstaff": (120, 220, 255)}[kind]
            out += [line(-6 * n, ln - 2 * n, 0, ln + 2 * n, wood, 3 * n), line(6 * n, ln - 2 * n, 0, ln + 2 * n, wood, 3 * n),
                    circle(0, ln + 8 * n, 9 * n, orb, shade(orb, 0.5), 1.5), circle(-3 * n, ln + 5 * n, 2.5 * n, (255, 255, 255, 200))]
        return out
    if kind in ("bow", "longbow", "shortbow", "firebow", "shadowbow", "elfbow"):
        # The bow is held across the hand: its limbs run back and forth along x.
        r = {"bow": 26, "longbow": 36, "shortbow": 20, "firebow": 26, "shadowbow": 28, "elfbow": 30}[kind] * n
        c = {"shadowbow": (70, 50, 90), "elfbow": (200, 170, 90)}.get(kind, wood)
        outer = [(y * 0.0 + r * math.sin(math.radians(a)), -r * 0.35 * math.cos(math.radians(a)) + r * 0.35) for a, y in
                 ((a, 0) for a in range(-80, 81, 20))]
        inner = [(r * 0.92 * math.sin(math.radians(a)), -r * 0.27 * math.cos(math.radians(a)) + r * 0.35) for a in range(80, -81, -20)]
        return [poly(outer + inner, c, shade(c, 0.5), 1), line(outer[0][0], outer[0][1], outer[-1][0], outer[-1][1], "#EEEEEE", 1.2)]
    if kind in ("crossbow", "ballistabow"):
        return [rect(-3 * n, -4 * n, 6 * n, 34 * n, wood, shade(wood, 0.55), 1),
                poly([(-16 * n, 24 * n), (0, 30 * n), (16 * n, 24 * n), (16 * n, 27 * n), (0, 33 * n), (-16 * n, 27 * n)], metal, d, 1),
                line(-15 * n, 25 * n, 0, 12 * n, "#EEEEEE", 1), line(15 * n, 25 * n, 0, 12 * n, "#EEEEEE", 1)]
    if kind in ("musket", "rifle", "blunderbuss", "blowpipe", "handcannon"):
        ln = {"musket": 52, "rifle": 60, "blunderbuss": 40, "blowpipe": 44, "handcannon": 34}[kind] * n
        if kind == "blowpipe":
            return [line(0, -8 * n, 0, ln, (150, 170, 80), 4 * n), line(0, ln * 0.3, 0, ln * 0.34, (90, 60, 30), 5 * n)]
        if kind == "handcannon":
            return [rrect(-8 * n, -10 * n, 16 * n, ln, (60, 62, 70), DARK, 1.5, 5 * n), ellipse(0, ln - 10 * n, 9 * n, 4 * n, DARK)]
        out = [poly([(-4 * n, -14 * n), (4 * n, -12 * n), (3 * n, 8 * n), (-3 * n, 8 * n)], wood, shade(wood, 0.5), 1),
               rect(-2 * n, 4 * n, 4 * n, ln - 4 * n, (80, 80, 88), DARK, 0.8)]
        if kind == "blunderbuss":
            out.append(poly([(-2 * n, ln - 6 * n), (2 * n, ln - 6 * n), (6 * n, ln + 2 * n), (-6 * n, ln + 2 * n)], (170, 130, 50), DARK, 1))
        if kind == "rifle":
            out.append(rect(-6 * n, 14 * n, 4 * n, 14 * n, DARK))
        return out
    if kind == "sling":
        return [line(0, 0, 0, 18 * n, (120, 90, 60), 1.5), circle(0, 20 * n, 4 * n, (150, 150, 150), (80, 80, 80), 1)]
    if kind in ("bomb", "boulder", "fireorb"):
        if kind == "boulder":
            return [poly([(-12 * n, 4 * n), (-4 * n, -6 * n), (10 * n, -4 * n), (14 * n, 8 * n), (4 * n, 16 * n), (-10 * n, 14 * n)],
                         (150, 145, 135), (80, 75, 70), 1.5)]
        if kind == "fireorb":
            return [circle(0, 8 * n, 11 * n, (255, 150, 40, 150)), circle(0, 8 * n, 7 * n, (255, 230, 120))]
        return [circle(0, 6 * n, 8 * n, (50, 50, 58), DARK, 1.5), line(0, -2 * n, 4 * n, -8 * n, (140, 110, 70), 2 * n),
                circle(4 * n, -9 * n, 2.5 * n, (255, 190, 60))]
    return []


SWING = {"sword", "katana", "greatsword", "flamesword", "gladius", "axe", "greataxe", "doubleaxe", "execaxe", "mace", "hammer",
         "warhammer", "club", "spikedclub", "iceclub", "stoneclub", "dagger"}
THRUST = {"spear", "pike", "lance", "trident", "halberd", "staffspear"}
THROW = {"javelin", "bomb", "boulder", "sling", "fireorb"}
STAFF = {"staff", "icestaff", "firestaff", "stormstaff", "skullstaff", "runestaff", "bigstaff", "broom"}
BOW = {"bow", "longbow", "shortbow", "firebow", "shadowbow", "elfbow"}
AIM = {"crossbow", "musket", "rifle", "blunderbuss", "blowpipe", "handcannon"}


def arm_pose(prop, pose, frame):
    """(weapon arm angle, weapon angle, off arm angle) for a pose; angles: 0 down, 90 forward, 180 up."""
    walk = pose == "walk"
    sw = (-1 if frame == 0 else 1) if walk else 0
    if prop in SWING:
        if pose == "attack":
            return (165, 230, 20) if frame == 0 else (85, 105, 40)
        return 25 + 10 * sw, 150 + 6 * sw, 20 - 14 * sw
    if prop in THRUST:
        if pose == "attack":
            return (45, 92, 60) if frame == 0 else (100, 92, 70)
        # A lance is couched forward; a spear or a pike is carried upright.
        return 30 + 6 * sw, 125 if prop == "lance" else 172, 30 - 10 * sw
    if prop in THROW:
        if pose == "attack":
            return (200, 120, 60) if frame == 0 else (100, 90, 40)
        return 25 + 12 * sw, 160, 20 - 14 * sw
    if prop in STAFF:
        if pose == "attack":
            return (150, 175, 60) if frame == 0 else (95, 125, 70)
        return 35 + 4 * sw, 178, 20 - 14 * sw
    if prop in BOW:
        if pose == "attack":
            return (88, 0, 92) if frame == 0 else (92, 0, 70)
        return 40 + 6 * sw, 0, 20 - 12 * sw
    if prop in AIM:
        if pose == "attack":
            return (82, 92, 70) if frame == 0 else (88, 102, 76)
        return 60 + 4 * sw, 118, 55
    # Bare hands, claws and fists.
    if pose == "attack":
        return (160, 0, 40) if frame == 0 else (90, 0, 60)
    return 20 + 16 * sw, 0, 20 - 16 * sw


# ---- heads

def head_shapes(L, r):
    """The head and its headgear, centred on the origin, facing right."""
    skin = L.get("skin", SKIN)
    gear = L.get("head", "bare")
    hc = L.get("helm", STEEL)
    hd = shade(hc, 0.55)
    eye = L.get("eye", DARK)
    out = []
    if gear == "skull":
        out += [circle(0, 0, r, (236, 232, 218), (120, 112, 100), 1.5), rect(-r * 0.1, r * 0.55, r * 0.9, r * 0.55, (236, 232, 218), (120, 112, 100), 1),
                circle(r * 0.35, -r * 0.1, r * 0.28, DARK), circle(r * 0.85, r * 0.35, r * 0.12, DARK)]
    elif gear == "bull":
        out += [ellipse(r * 0.2, 0, r * 1.05, r * 0.9, skin, shade(skin, 0.55), 1.5),
                ellipse(r * 0.95, r * 0.35, r * 0.55, r * 0.45, shade(skin, 1.2), shade(skin, 0.55), 1.5),
                poly([(-r * 0.3, -r * 0.6), (-r * 1.2, -r * 1.6), (-r * 0.9, -r * 0.5)], (240, 230, 205), (120, 110, 90), 1.5),
                poly([(r * 0.2, -r * 0.75), (r * 0.6, -r * 1.9), (r * 0.6, -r * 0.6)], (240, 230, 205), (120, 110, 90), 1.5),
                circle(r * 0.55, -r * 0.15, r * 0.14, (200, 40, 30)), circle(r * 1.2, r * 0.4, r * 0.1, DARK)]
        return out
    elif gear == "wolf":
        out += [circle(0, 0, r, skin, shade(skin, 0.55), 1.5),
                poly([(r * 0.4, -r * 0.5), (r * 1.9, r * 0.1), (r * 1.7, r * 0.5), (r * 0.4, r * 0.7)], skin, shade(skin, 0.55), 1.5),
                poly([(-r * 0.6, -r * 0.6), (-r * 0.3, -r * 1.6), (r * 0.1, -r * 0.8)], shade(skin, 0.8)),
                poly([(r * 1.0, r * 0.5), (r * 1.7, r * 0.5), (r * 1.3, r * 0.75)], (250, 250, 240)),
                circle(r * 0.55, -r * 0.2, r * 0.16, (250, 210, 50)), circle(r * 1.85, r * 0.15, r * 0.14, DARK)]
        return out
    else:
        out.append(circle(0, 0, r, skin, shade(skin, 0.6), 1.5))
        if gear == "cyclops":
            out += [circle(r * 0.45, -r * 0.15, r * 0.36, (250, 250, 240), DARK, 1), circle(r * 0.58, -r * 0.15, r * 0.16, (200, 40, 30))]
        elif gear != "hood_dark":
            out.append(circle(r * 0.55, -r * 0.1, max(1.6, r * 0.13), eye))
        if gear not in ("hood_dark", "exechood", "rock") and not L.get("beard"):
            out.append(line(r * 0.4, r * 0.5, r * 0.78, r * 0.42, shade(skin, 0.5), max(1.2, r * 0.1)))
        if L.get("ears"):
            out.append(poly([(-r * 0.2, -r * 0.2), (-r * 0.4, -r * 1.2), (r * 0.15, -r * 0.5)], skin, shade(skin, 0.6), 1))
        if L.get("tusks"):
            out.append(poly([(r * 0.5, r * 0.45), (r * 0.75, -r * 0.05), (r * 0.85, r * 0.55)], (250, 245, 225)))
        if L.get("beard"):
            bc = L["beard"]
            big = L.get("bigbeard")
            out.append(poly([(-r * 0.5, r * 0.2), (r * 0.95, r * 0.15), (r * 0.7, r * (1.9 if big else 1.2)), (r * 0.1, r * (2.3 if big else 1.4)),
                             (-r * 0.4, r * 0.9)], bc, shade(bc, 0.6), 1))
    if gear in ("helm", "kettle", "morion", "plume", "winged", "horned", "kabuto", "crested", "greathelm", "crown", "crownhelm"):
        if gear == "greathelm":
            out += [rrect(-r * 1.05, -r * 1.1, r * 2.1, r * 2.05, hc, hd, 1.5, r * 0.5), rect(r * 0.15, -r * 0.25, r * 0.9, r * 0.22, DARK)]
        elif gear == "kettle":
            out += [poly(arc_points(0, -r * 0.15, r * 1.05, 180, 360, 8), hc, hd, 1.5), rect(-r * 1.45, -r * 0.3, r * 2.9, r * 0.3, hc, hd, 1)]
        elif gear == "morion":
            out += [poly(arc_points(0, -r * 0.2, r * 1.05, 180, 360, 8), hc, hd, 1.5),
                    poly([(-r * 1.5, -r * 0.05), (-r * 0.9, -r * 0.4), (r * 0.9, -r * 0.4), (r * 1.5, -r * 0.05), (r * 1.1, -r * 0.3), (-r * 1.1, -r * 0.3)], hc, hd, 1),
                    poly([(-r * 0.5, -r * 1.1), (0, -r * 1.6), (r * 0.5, -r * 1.1)], hc, hd, 1)]
        elif gear == "kabuto":
            out += [poly(arc_points(0, -r * 0.2, r * 1.05, 180, 360, 8), hc, hd, 1.5),
                    poly([(-r * 1.4, 0), (-r * 1.0, -r * 0.5), (-r * 0.6, r * 0.1)], hc, hd, 1),
                    poly([(-r * 0.2, -r * 1.1), (-r * 0.7, -r * 2.0), (r * 0.1, -r * 1.2), (r * 0.7, -r * 2.0), (r * 0.4, -r * 1.1)], (214, 170, 40))]
        else:
            out.append(poly([(-r * 1.05, -r * 0.1), (r * 1.0, -r * 0.1), (r * 0.8, -r * 0.95), (0, -r * 1.15), (-r * 0.85, -r * 0.95)], hc, hd, 1.5))
            if gear in ("helm", "plume", "crested", "horned", "winged"):
                out.append(rect(r * 0.35, -r * 0.15, r * 0.22, r * 0.75, hc, hd, 0.8))  # nose guard
        if gear == "plume":
            pc = L.get("plume", (200, 40, 40))
            out.append(poly([(-r * 0.2, -r * 1.1), (r * 0.2, -r * 1.9), (-r * 0.8, -r * 2.2), (-r * 1.6, -r * 1.4), (-r * 0.7, -r * 0.9)], pc, shade(pc, 0.55), 1))
        elif gear == "crested":
            pc = L.get("plume", (200, 40, 40))
            out.append(poly([(-r * 1.1, -r * 0.6), (-r * 0.8, -r * 1.5), (r * 0.6, -r * 1.5), (r * 0.5, -r * 1.0)], pc, shade(pc, 0.55), 1))
        elif gear == "horned":
            hn = (240, 230, 205)
            out += [poly([(-r * 0.6, -r * 0.6), (-r * 1.5, -r * 1.6), (-r * 1.2, -r * 0.3)], hn, (120, 110, 90), 1),
                    poly([(r * 0.5, -r * 0.7), (r * 1.1, -r * 1.8), (r * 0.95, -r * 0.4)], hn, (120, 110, 90), 1)]
        elif gear == "winged":
            out += [poly([(-r * 0.5, -r * 0.7), (-r * 1.9, -r * 1.8), (-r * 1.3, -r * 0.9), (-r * 1.8, -r * 0.7), (-r * 0.7, -r * 0.3)], (250, 250, 250), (150, 150, 160), 1)]
        elif gear in ("crown", "crownhelm"):
            g = (245, 200, 60)
            out.append(poly([(-r * 0.85, -r * 0.85), (-r * 0.9, -r * 1.7), (-r * 0.45, -r * 1.25), (0, -r * 1.85), (r * 0.45, -r * 1.25),
                             (r * 0.9, -r * 1.7), (r * 0.85, -r * 0.85)], g, (150, 110, 10), 1.2))
            out.append(circle(0, -r * 1.15, r * 0.18, (200, 30, 60)))
    elif gear in ("hood", "hood_dark", "exechood"):
        hc2 = L.get("hoodc", L.get("cloth", (90, 90, 90)))
        out.insert(0, poly([(-r * 1.25, r * 0.9), (-r * 1.2, -r * 0.6), (-r * 0.2, -r * 1.35), (r * 0.9, -r * 0.9), (r * 1.15, -r * 0.1),
                            (r * 0.25, -r * 0.6), (-r * 0.1, r * 1.0)], hc2, shade(hc2, 0.55), 1.5))
        if gear == "hood_dark":
            out.append(circle(r * 0.5, -r * 0.05, r * 0.5, (25, 20, 35)))
            out.append(circle(r * 0.62, -r * 0.1, r * 0.13, L.get("eye", (255, 60, 60))))
        if gear == "exechood":
            out += [poly([(-r * 1.05, r * 0.3), (-r * 0.8, -r * 1.0), (0, -r * 1.3), (r * 1.0, -r * 0.7), (r * 1.05, r * 0.4)], (35, 30, 35), DARK, 1),
                    circle(r * 0.5, -r * 0.15, r * 0.14, (255, 230, 200)), circle(r * 0.05, -r * 0.15, r * 0.14, (255, 230, 200))]
    elif gear in ("wizard", "witch", "starhat"):
        hc2 = L.get("hat", L.get("cloth", (80, 60, 150)))
        tip = (-r * 1.2, -r * 3.0) if gear == "witch" else (-r * 0.6, -r * 2.9)
        out += [poly([(-r * 1.0, -r * 0.55), (r * 1.0, -r * 0.55), tip], hc2, shade(hc2, 0.55), 1.5),
                ellipse(0, -r * 0.55, r * (1.6 if gear == "witch" else 1.3), r * 0.25, hc2, shade(hc2, 0.55), 1)]
        if gear == "starhat":
            out.append(poly(star_points(-r * 0.1, -r * 1.4, r * 0.4, r * 0.18), (255, 230, 110)))
    elif gear == "tricorn" or gear == "feather":
        hc2 = L.get("hat", (50, 40, 40))
        out += [poly([(-r * 1.4, -r * 0.45), (-r * 0.8, -r * 1.3), (r * 0.8, -r * 1.3), (r * 1.4, -r * 0.45), (0, -r * 0.75)], hc2, shade(hc2, 0.5), 1.2)]
        if gear == "feather":
            out.append(poly([(-r * 0.4, -r * 1.2), (-r * 1.9, -r * 2.0), (-r * 1.0, -r * 1.1)], L.get("plume", (240, 240, 240))))
    elif gear == "headband":
        out.append(rect(-r * 1.0, -r * 0.55, r * 1.95, r * 0.35, L.get("trim", (200, 40, 40))))
    elif gear == "feathers":
        for i, c in enumerate(((230, 60, 40), (250, 200, 50), (60, 160, 80))):
            out.append(poly([(-r * 0.6 + i * r * 0.35, -r * 0.8), (-r * 0.9 + i * r * 0.4, -r * 2.0), (-r * 0.3 + i * r * 0.35, -r * 0.9)], c))
        out.append(rect(-r * 1.0, -r * 0.75, r * 1.95, r * 0.3, (160, 110, 60)))
    elif gear == "cap":
        hc2 = L.get("hat", L.get("cloth", (90, 130, 60)))
        out += [poly([(-r * 1.1, -r * 0.3), (-r * 0.6, -r * 1.15), (r * 0.8, -r * 0.9), (r * 1.5, -r * 0.35)], hc2, shade(hc2, 0.55), 1.2),
                poly([(-r * 0.4, -r * 1.0), (-r * 1.5, -r * 1.7), (-r * 0.7, -r * 0.8)], L.get("plume", (220, 60, 50)))]
    elif gear == "halo":
        out.append(ellipse(-r * 0.1, -r * 1.45, r * 0.9, r * 0.28, None, (255, 225, 90), 2.5))
        out.append(poly([(-r * 1.0, -r * 0.2), (-r * 0.6, -r * 1.0), (r * 0.5, -r * 1.05), (r * 0.9, -r * 0.55), (-r * 0.2, -r * 0.6)],
                        L.get("hair", (250, 220, 120))))
    elif gear == "horns":
        hn = L.get("horn", (60, 40, 40))
        out += [poly([(-r * 0.5, -r * 0.7), (-r * 1.0, -r * 2.0), (-r * 0.05, -r * 0.9)], hn, shade(hn, 0.5), 1),
                poly([(r * 0.3, -r * 0.8), (r * 0.6, -r * 2.1), (r * 0.85, -r * 0.5)], hn, shade(hn, 0.5), 1)]
    elif gear == "leaves":
        for i in range(4):
            a = 200 + i * 40
            out.append(ellipse(r * math.cos(math.radians(a)) * 0.9, r * math.sin(math.radians(a)) * 0.9, r * 0.55, r * 0.4, (70, 150, 60), (30, 80, 30), 1))
    elif gear == "hair":
        hc2 = L.get("hair", (90, 60, 40))
        out.append(poly([(-r * 1.05, r * 0.5), (-r * 1.0, -r * 0.6), (-r * 0.2, -r * 1.1), (r * 0.8, -r * 0.75), (r * 0.9, -r * 0.4),
                         (-r * 0.2, -r * 0.5), (-r * 0.4, r * 0.6)], hc2, shade(hc2, 0.6), 1))
    elif gear == "rock":
        out = [poly([(-r, -r * 0.6), (-r * 0.3, -r * 1.1), (r * 0.8, -r * 0.8), (r * 1.1, r * 0.2), (r * 0.5, r * 0.9), (-r * 0.8, r * 0.8)],
                    skin, shade(skin, 0.55), 2),
               rect(r * 0.2, -r * 0.25, r * 0.7, r * 0.22, L.get("eye", (255, 180, 60)))]
    return out


def torso_shapes(L, tw, th):
    """The body from the shoulders (y = 0) to the hips (y = th), centred on x = 0."""
    kind = L.get("torso", "tunic")
    c = L.get("cloth", (150, 60, 60))
    t = L.get("trim", shade(c, 0.6))
    d = shade(c, 0.55)
    if kind == "robe":
        return [poly([(-tw * 0.5, 0), (tw * 0.5, 0), (tw * 0.75, th), (-tw * 0.75, th)], c, d, 1.5),
                rect(-tw * 0.1, 0, tw * 0.2, th, t)]
    if kind == "armour":
        m = L.get("metal", STEEL)
        return [rrect(-tw / 2, 0, tw, th, m, shade(m, 0.55), 1.5, tw * 0.3), rect(-tw / 2, th * 0.55, tw, th * 0.2, t),
                ellipse(-tw * 0.2, th * 0.15, tw * 0.3, th * 0.18, shade(m, 1.25), shade(m, 0.55), 1)]
    if kind == "tabard":
        m = L.get("metal", STEEL)
        return [rrect(-tw / 2, 0, tw, th, m, shade(m, 0.55), 1.5, tw * 0.3),
                poly([(-tw * 0.38, th * 0.05), (tw * 0.38, th * 0.05), (tw * 0.42, th * 1.05), (-tw * 0.42, th * 1.05)], c, d, 1),
                rect(-tw * 0.06, th * 0.2, tw * 0.12, th * 0.6, t), rect(-tw * 0.26, th * 0.35, tw * 0.52, th * 0.12, t)]
    if kind == "bare":
        skin = L.get("skin", SKIN)
        return [rrect(-tw / 2, 0, tw, th, skin, shade(skin, 0.6), 1.5, tw * 0.3), rect(-tw / 2, th * 0.75, tw, th * 0.3, c, d, 1),
                line(-tw * 0.45, th * 0.05, tw * 0.4, th * 0.7, t, 3)]
    if kind == "fur":
        return [ellipse(0, th * 0.5, tw * 0.6, th * 0.62, c, d, 2), ellipse(tw * 0.2, th * 0.5, tw * 0.3, th * 0.4, shade(c, 1.15))]
    if kind == "rock":
        return [poly([(-tw * 0.55, th * 0.1), (-tw * 0.2, -th * 0.1), (tw * 0.5, 0), (tw * 0.6, th * 0.6), (tw * 0.3, th), (-tw * 0.5, th * 0.9)],
                     c, d, 2), line(-tw * 0.2, th * 0.2, tw * 0.1, th * 0.6, d, 2)]
    if kind == "bark":
        return [poly([(-tw * 0.45, 0), (tw * 0.45, 0), (tw * 0.55, th), (-tw * 0.55, th)], c, d, 2),
                line(-tw * 0.15, th * 0.1, -tw * 0.2, th * 0.9, d, 2), line(tw * 0.15, th * 0.2, tw * 0.1, th, d, 2)]
    if kind == "bones":
        b = (236, 232, 218)
        return [rect(-tw * 0.08, 0, tw * 0.16, th, b), line(-tw * 0.35, th * 0.2, tw * 0.35, th * 0.2, b, 2.5),
                line(-tw * 0.33, th * 0.42, tw * 0.33, th * 0.42, b, 2.5), line(-tw * 0.28, th * 0.64, tw * 0.28, th * 0.64, b, 2.5),
                ellipse(0, th * 0.95, tw * 0.35, th * 0.12, b)]
    if kind == "leather":
        return [rrect(-tw / 2, 0, tw, th, c, d, 1.5, tw * 0.3), line(-tw * 0.45, th * 0.05, tw * 0.4, th * 0.75, t, 3),
                rect(-tw / 2, th * 0.78, tw, th * 0.14, shade(t, 0.8))]
    return [rrect(-tw / 2, 0, tw, th, c, d, 1.5, tw * 0.3), rect(-tw / 2, th * 0.7, tw, th * 0.14, t)]


def shield_shapes(kind, L, k):
    c = L.get("shieldc", L.get("trim", (180, 60, 50)))
    m = L.get("metal", STEEL)
    if kind == "round":
        return [circle(0, 0, 14 * k, c, shade(c, 0.5), 2), circle(0, 0, 4 * k, m, shade(m, 0.5), 1)]
    if kind == "buckler":
        return [circle(0, 0, 9 * k, m, shade(m, 0.5), 2), circle(0, 0, 3 * k, c)]
    if kind == "kite":
        return [poly([(-11 * k, -16 * k), (11 * k, -16 * k), (11 * k, 2 * k), (0, 20 * k), (-11 * k, 2 * k)], c, shade(c, 0.5), 2),
                line(0, -12 * k, 0, 12 * k, m, 3 * k), line(-7 * k, -6 * k, 7 * k, -6 * k, m, 3 * k)]
    if kind == "tower":
        return [rrect(-13 * k, -26 * k, 26 * k, 50 * k, c, shade(c, 0.5), 2.5, 5 * k), rect(-13 * k, -6 * k, 26 * k, 5 * k, m),
                circle(0, -3.5 * k, 4.5 * k, m, shade(m, 0.5), 1)]
    if kind == "scutum":
        return [rrect(-10 * k, -22 * k, 20 * k, 42 * k, c, shade(c, 0.5), 2, 4 * k), circle(0, -1 * k, 5 * k, (214, 170, 40), (150, 110, 10), 1)]
    if kind == "bone":
        b = (220, 214, 196)
        return [circle(0, 0, 12 * k, (110, 90, 70), (60, 45, 35), 2), line(-8 * k, -8 * k, 8 * k, 8 * k, b, 2.5), line(8 * k, -8 * k, -8 * k, 8 * k, b, 2.5)]
    return []


def wing_shapes(kind, span, lift):
    """A wing from its root at the origin, spread backwards and up by `lift` (degrees)."""
    c = {"feather": (248, 248, 250), "bat": (90, 40, 50), "stone": (130, 128, 124), "fire": (255, 140, 40), "harpy": (150, 110, 80),
         "griffin": (200, 160, 100), "wyvern": (70, 110, 70), "dragon": (140, 30, 30), "gold": (250, 225, 130)}[kind]
    d = shade(c, 0.55)
    s = span
    if kind in ("bat", "wyvern", "dragon", "stone"):
        pts = [(0, 0), (-s * 0.35, -s * 0.75), (-s, -s * 0.55), (-s * 0.8, -s * 0.25), (-s * 0.85, 0), (-s * 0.55, -s * 0.05),
               (-s * 0.45, s * 0.2), (-s * 0.2, s * 0.05)]
    else:
        pts = [(0, 0), (-s * 0.3, -s * 0.7), (-s * 1.0, -s * 0.75), (-s * 0.85, -s * 0.45), (-s * 1.0, -s * 0.3), (-s * 0.7, -s * 0.1),
               (-s * 0.75, s * 0.1), (-s * 0.25, s * 0.2)]
    pts = [rot_pt(x, y, -lift) for x, y in pts]
    out = [poly(pts, c, d, 1.5)]
    if kind not in ("bat", "wyvern", "dragon", "stone"):
        a, b = rot_pt(-s * 0.15, -s * 0.1, -lift), rot_pt(-s * 0.8, -s * 0.5, -lift)
        out.append(line(a[0], a[1], b[0], b[1], shade(c, 0.8), 2))
    return out


# ---- bodies

def humanoid(L, pose, frame, seated=False):
    """A figure on two legs (or seated on a mount: no legs), feet on the origin."""
    s = L.get("scale", 1.0)
    wide = L.get("wide", 1.0)
    leg = 28 * s * L.get("legs", 1.0)
    th = 34 * s * L.get("tall", 1.0)
    tw = 24 * s * wide
    hr = 12 * s * L.get("headk", 1.0)
    armw = 8 * s * L.get("armk", 1.0)
    arml = 26 * s * L.get("armlen", 1.0)
    legw = 9 * s * L.get("legk", 1.0)
    prop = L.get("prop", "fists")
    n = s * L.get("propk", 1.0)
    cloth = L.get("cloth", (150, 60, 60))
    limbc = L.get("limb", shade(cloth, 0.7))
    skin = L.get("skin", SKIN)
    armc = L.get("armc", cloth if L.get("torso") not in ("bare", "fur", "rock", "bark", "bones") else skin)
    if L.get("torso") in ("fur", "rock", "bark"):
        armc = cloth
    handc = L.get("hand", skin if L.get("torso") not in ("rock", "bark", "fur", "bones") else cloth)
    if L.get("torso") == "bones":
        armc, limbc, handc = (236, 232, 218), (236, 232, 218), (236, 232, 218)
    walk = pose == "walk"
    step = (22 if frame == 0 else -22) if walk else 0
    lean = {"attack": (-8 if frame == 0 else 10)}.get(pose, 3 if walk else 0) * L.get("leank", 1.0)
    # Striding legs reach less far down: the hips sink so the feet stay on the ground.
    hip = (0, -leg * math.cos(math.radians(step)))
    out = []
    back, front = [], []
    if not seated:
        foot = L.get("boot", shade(limbc, 0.6))
        end = L.get("foot", "boot")
        back = move(limb(leg, legw, shade(limbc, 0.8), shade(limbc, 0.45), end, None, shade(foot, 0.8)), deg=along(-step), dx=-tw * 0.12, dy=hip[1])
        front = move(limb(leg, legw, limbc, shade(limbc, 0.5), end, None, foot), deg=along(step), dx=tw * 0.12, dy=hip[1])
    # Upper body, turned by the lean about the hips.
    up = []
    shoulder_y = -th
    if L.get("cape"):
        cc = L["cape"]
        sway = 6 * s if walk else 0
        up.append(poly([(-tw * 0.2, shoulder_y + 2 * s), (-tw * 0.6, shoulder_y + 4 * s), (-tw * 1.05 - sway, -2 * s + leg * 0.8 if not seated else 0),
                        (-tw * 0.1, leg * 0.7 if not seated else 0)], cc, shade(cc, 0.5), 1.5))
    wa, wd, oa = arm_pose(prop, pose, frame)
    off = L.get("off")
    # The far arm (shield or free hand) behind the body, unless it holds a shield in front.
    far = move(limb(arml * 0.95, armw, shade(armc, 0.8), shade(armc, 0.45), "hand", None, shade(handc, 0.85)), deg=along(oa),
               dx=-tw * 0.05, dy=shoulder_y + 5 * s)
    if not off or off in ("dagger",):
        up += far
        if off == "dagger":
            hx, hy = -tw * 0.05 + arml * 0.95 * math.sin(math.radians(oa)), shoulder_y + 5 * s + arml * 0.95 * math.cos(math.radians(oa))
            up += move(prop_shapes("dagger", L, n), deg=along(oa + 70), dx=hx, dy=hy)
    if L.get("wings"):
        lift = (30 if frame == 0 else -15) if walk else (40 if pose == "attack" and frame == 0 else 5)
        up += move(wing_shapes(L["wings"], 44 * s * L.get("wingk", 1.0), lift), dx=-tw * 0.2, dy=shoulder_y + 6 * s)
    up += move(torso_shapes(L, tw, th), dy=shoulder_y)
    up += move(head_shapes(L, hr), dx=tw * 0.08, dy=shoulder_y - hr * 0.85)
    if L.get("crowned"):
        # A world's boss wears a crown over whatever its head carries.
        g = L.get("crownc", (245, 200, 60))
        cx, cy = tw * 0.08, shoulder_y - hr * 1.75
        up.append(poly([(cx - hr * 0.7, cy + hr * 0.2), (cx - hr * 0.8, cy - hr * 0.6), (cx - hr * 0.35, cy - hr * 0.2), (cx, cy - hr * 0.8),
                        (cx + hr * 0.35, cy - hr * 0.2), (cx + hr * 0.8, cy - hr * 0.6), (cx + hr * 0.7, cy + hr * 0.2)], g, shade(g, 0.6), 1.2))
    if off and off != "dagger":
        up += far
        sx = tw * 0.55
        up += move(shield_shapes(off, L, s * L.get("shieldk", 1.0)), dx=sx, dy=shoulder_y + th * 0.55)
    # The weapon arm in front, with its prop in hand.
    sh = (tw * 0.05, shoulder_y + 5 * s)
    hand = (sh[0] + arml * math.sin(math.radians(wa)), sh[1] + arml * math.cos(math.radians(wa)))
    thrown = pose == "attack" and frame == 1 and prop in THROW
    fired = pose == "attack" and frame == 1
    if prop in BOW:
        # The bow in the forward hand, the string hand drawn back at the shoulder.
        bow = prop_shapes(prop, L, n)
        up += move(bow, deg=-90, dx=hand[0], dy=hand[1])
        pull = (-4 * s if pose == "attack" and frame == 0 else 6 * s)
        if not fired:
            tip = (hand[0] + 10 * s, hand[1])
            up += [line(sh[0] + pull, hand[1], tip[0], tip[1], (120, 90, 60), 2.2),
                   poly([(tip[0], tip[1] - 3 * s), (tip[0] + 7 * s, tip[1]), (tip[0], tip[1] + 3 * s)], L.get("arrow", STEEL))]
            if prop == "firebow":
                up.append(circle(tip[0] + 5 * s, tip[1], 5 * s, (255, 150, 40, 170)))
        up += [line(sh[0], sh[1], hand[0], hand[1], armc, armw), circle(hand[0], hand[1], armw * 0.62, handc, shade(handc, 0.6), 1.5)]
        up += [line(sh[0] - 2 * s, sh[1] + 2 * s, sh[0] + pull, hand[1], shade(armc, 0.85), armw * 0.9)]
    else:
        arm = limb(arml, armw, armc, shade(armc, 0.5), "hand", None, handc)
        if not thrown:
            up += move(prop_shapes(prop, L, n), deg=along(wd), dx=hand[0], dy=hand[1])
        up += move(arm, deg=along(wa), dx=sh[0], dy=sh[1])
        if L.get("claws"):
            # Claws on the striking hand, pointing the way the arm reaches.
            claw = [poly([(-armw * 0.5 + i * armw * 0.45, arml + armw * 0.3), (-armw * 0.3 + i * armw * 0.45, arml + armw * 1.3),
                          (-armw * 0.1 + i * armw * 0.45, arml + armw * 0.3)], L.get("clawc", (240, 235, 220))) for i in range(3)]
            up += move(claw, deg=along(wa), dx=sh[0], dy=sh[1])
        if prop in AIM and fired:
            far_end = (hand[0] + 50 * n * math.sin(math.radians(wd)), hand[1] + 50 * n * math.cos(math.radians(wd)))
            up += [poly(star_points(far_end[0] + 4 * s, far_end[1], 9 * s, 4 * s, 6), (255, 220, 90, 230)),
                   circle(far_end[0] + 4 * s, far_end[1], 4 * s, (255, 255, 220))]
        if prop in STAFF and pose == "attack":
            tip = (hand[0] + 70 * n * math.sin(math.radians(wd)), hand[1] + 70 * n * math.cos(math.radians(wd)))
            g = L.get("glow", (170, 110, 255))
            up += [circle(tip[0], tip[1], (10 if frame == 0 else 16) * s, g + (110,)), circle(tip[0], tip[1], 5 * s, (255, 255, 255, 220))]
    out += back + front
    out += move(up, deg=lean, dx=0, dy=hip[1])  # turned about the hips
    if back or front:
        # Whatever the stride, the lowest boot stands on the ground line.
        out = move(out, dy=-bbox(back + front)[3])
    return out


def quadruped(L, pose, frame, rider=None):
    """A horse, wolf, griffin or beast on four legs, facing right, with an optional rider on its back."""
    s = L.get("mscale", 1.0) * (1.25 if rider is not None else 1.0)
    c = L.get("mcolour", (130, 90, 60))
    d = shade(c, 0.55)
    kind = L.get("mount", "horse")
    leg = 26 * s * L.get("mlegs", 1.0)
    bw, bh = 34 * s * L.get("mlong", 1.0), 15 * s
    walk = pose == "walk"
    st = (20 if frame == 0 else -20) if walk else 0
    rear = pose == "attack" and frame == 0
    body_y = -leg - bh * 0.6
    legc = shade(c, 0.9)
    legw = 8 * s * L.get("mlegw", 1.0)
    foot = {"horse": "hoof", "wolf": "claw", "griffin": "claw", "beast": "hoof", "lion": "claw", "wyvern": "claw"}.get(kind, "hoof")
    out = []
    legs_back = move(limb(leg, legw, shade(legc, 0.8), d, foot, None, DARK if foot == "hoof" else (235, 225, 200)), deg=along(-st), dx=-bw * 0.7, dy=body_y + bh * 0.3)
    legs_back += move(limb(leg, legw, shade(legc, 0.8), d, foot, None, DARK if foot == "hoof" else (235, 225, 200)), deg=along(st), dx=bw * 0.55, dy=body_y + bh * 0.3)
    body = []
    # Tail
    tc = L.get("tail", shade(c, 0.7))
    if kind == "lion":
        body += [line(-bw * 0.9, body_y - bh * 0.2, -bw * 1.3, body_y - bh * 1.8, tc, 5 * s),
                 line(-bw * 1.3, body_y - bh * 1.8, -bw * 0.8, body_y - bh * 3.0, tc, 5 * s),
                 poly([(-bw * 0.85, body_y - bh * 2.7), (-bw * 0.4, body_y - bh * 3.4), (-bw * 0.75, body_y - bh * 3.3)], (40, 30, 30))]
    elif kind in ("wyvern",):
        body.append(poly([(-bw * 0.8, body_y - bh * 0.3), (-bw * 1.7, body_y + bh * 0.6), (-bw * 1.8, body_y + bh * 0.9), (-bw * 0.8, body_y + bh * 0.5)], c, d, 1.5))
    else:
        body.append(poly([(-bw * 0.9, body_y - bh * 0.4), (-bw * 1.35, body_y + bh * 0.7), (-bw * 1.1, body_y + bh * 1.1), (-bw * 0.85, body_y + bh * 0.2)], tc))
    if L.get("mwings"):
        lift = (35 if frame == 0 else -10) if walk else (45 if rear else 10)
        body += move(wing_shapes(L["mwings"], 48 * s, lift), dx=-bw * 0.1, dy=body_y - bh * 0.6)
    body.append(ellipse(0, body_y, bw, bh, c, d, 2))
    if L.get("saddle"):
        sc = L["saddle"]
        body += [rrect(-bw * 0.35, body_y - bh * 1.05, bw * 0.7, bh * 0.8, sc, shade(sc, 0.5), 1.5, 3),
                 poly([(-bw * 0.35, body_y - bh * 0.5), (bw * 0.3, body_y - bh * 0.5), (bw * 0.2, body_y + bh * 0.9), (-bw * 0.25, body_y + bh * 0.9)], sc, shade(sc, 0.5), 1)]
    # Neck and head
    nx, ny = bw * 0.75, body_y - bh * 0.3
    head = []
    if kind == "horse":
        head += [poly([(-6 * s, 6 * s), (6 * s, 8 * s), (12 * s, -18 * s), (2 * s, -22 * s)], c, d, 1.5),
                 poly([(2 * s, -24 * s), (12 * s, -22 * s), (26 * s, -12 * s), (24 * s, -6 * s), (8 * s, -10 * s)], c, d, 1.5),
                 poly([(0, -22 * s), (-6 * s, -6 * s), (-2 * s, 6 * s), (4 * s, -18 * s)], L.get("mane", shade(c, 0.5))),
                 poly([(6 * s, -24 * s), (7 * s, -31 * s), (10 * s, -23 * s)], c), circle(12 * s, -18 * s, 1.8 * s, DARK)]
    elif kind in ("wolf", "lion"):
        mane = L.get("mane", shade(c, 0.6))
        if kind == "lion":
            head.append(circle(6 * s, -12 * s, 15 * s, mane, shade(mane, 0.6), 1.5))
            head += [ellipse(10 * s, -11 * s, 10 * s, 9 * s, L.get("face", (220, 180, 140)), shade((220, 180, 140), 0.55), 1.5),
                     circle(13 * s, -14 * s, 1.8 * s, DARK), ellipse(20 * s, -8 * s, 3 * s, 2 * s, DARK)]
        else:
            head += [ellipse(4 * s, -8 * s, 11 * s, 9 * s, c, d, 1.5),
                     poly([(8 * s, -14 * s), (26 * s, -7 * s), (24 * s, -2 * s), (8 * s, 0)], c, d, 1.5),
                     poly([(-2 * s, -14 * s), (0, -25 * s), (6 * s, -15 * s)], shade(c, 0.8), d, 1),
                     poly([(12 * s, -2 * s), (22 * s, -3 * s), (16 * s, 2 * s)], (250, 250, 240)),
                     circle(10 * s, -10 * s, 2 * s, (250, 210, 50)), circle(25 * s, -5 * s, 2 * s, DARK)]
    elif kind == "griffin":
        head += [circle(6 * s, -12 * s, 11 * s, (245, 245, 240), (150, 150, 150), 1.5),
                 poly([(14 * s, -16 * s), (26 * s, -9 * s), (15 * s, -4 * s)], (240, 180, 40), (150, 100, 10), 1.5),
                 circle(9 * s, -15 * s, 2 * s, DARK)]
    elif kind == "wyvern":
        head += [poly([(-4 * s, 6 * s), (6 * s, 6 * s), (10 * s, -22 * s), (2 * s, -24 * s)], c, d, 1.5),
                 poly([(0, -30 * s), (12 * s, -30 * s), (30 * s, -22 * s), (28 * s, -16 * s), (8 * s, -18 * s)], c, d, 1.5),
                 poly([(2 * s, -30 * s), (-6 * s, -40 * s), (8 * s, -31 * s)], (230, 220, 190)), circle(12 * s, -26 * s, 2 * s, (250, 200, 40))]
    elif kind == "beast":
        head += [ellipse(10 * s, -4 * s, 16 * s, 13 * s, c, d, 2),
                 poly([(2 * s, -14 * s), (-8 * s, -34 * s), (10 * s, -16 * s)], (240, 230, 205), (120, 110, 90), 1.5),
                 poly([(14 * s, -14 * s), (20 * s, -34 * s), (22 * s, -12 * s)], (240, 230, 205), (120, 110, 90), 1.5),
                 poly([(20 * s, 4 * s), (32 * s, 2 * s), (24 * s, 10 * s)], (240, 230, 205)),
                 circle(16 * s, -6 * s, 2.5 * s, (255, 80, 40))]
    lunge = 8 * s if (pose == "attack" and frame == 1) else 0
    body += move(head, deg=(-12 if rear else (10 if lunge else 0)), dx=nx + lunge, dy=ny)
    if rider is not None:
        body += move(rider, dx=-bw * 0.05, dy=body_y - bh * 0.55)
    legs_front = move(limb(leg, legw, legc, d, foot, None, DARK if foot == "hoof" else (235, 225, 200)), deg=along(st), dx=-bw * 0.55, dy=body_y + bh * 0.4)
    legs_front += move(limb(leg, legw, legc, d, foot, None, DARK if foot == "hoof" else (235, 225, 200)), deg=along(-st + (40 if rear else 0)), dx=bw * 0.7, dy=body_y + bh * 0.4)
    upper = body + legs_front
    if rear:
        # Rearing: the body turns up about the hind feet.
        upper = move(move(upper, dx=bw * 0.7), deg=-14, dx=-bw * 0.7)
    out += legs_back + upper
    # The lowest foot on the ground line, whatever the stride.
    return move(out, dy=-bbox(legs_back + legs_front)[3])


def bird(L, pose, frame):
    """A great bird (the phoenix): body, head and beak, crest, two wings and a fan of tail feathers."""
    s = L.get("scale", 1.0)
    c, t = L.get("cloth", (240, 120, 30)), L.get("trim", (255, 210, 80))
    d = shade(c, 0.55)
    walk = pose == "walk"
    lift = (50 if frame == 0 else -20) if walk else (60 if pose == "attack" and frame == 0 else 15)
    by = -40 * s
    out = [poly([(-14 * s, by), (-52 * s, by + 18 * s), (-46 * s, by + 4 * s), (-56 * s, by + 6 * s), (-40 * s, by - 8 * s)], t, shade(t, 0.6), 1.5)]
    out += move(wing_shapes("fire", 50 * s, lift), dx=-4 * s, dy=by - 8 * s)
    out += [line(-2 * s, by + 10 * s, -6 * s, -3 * s, (120, 80, 40), 3 * s), line(6 * s, by + 10 * s, 8 * s, -3 * s, (120, 80, 40), 3 * s),
            ellipse(0, by, 22 * s, 15 * s, c, d, 2), ellipse(4 * s, by + 4 * s, 12 * s, 8 * s, t)]
    hx, hy = 20 * s, by - 16 * s
    strike = pose == "attack" and frame == 1
    out += [circle(hx, hy, 10 * s, c, d, 1.5),
            poly([(hx - 6 * s, hy - 6 * s), (hx - 14 * s, hy - 24 * s), (hx - 2 * s, hy - 10 * s), (hx + 2 * s, hy - 26 * s), (hx + 4 * s, hy - 8 * s)], t),
            poly([(hx + 8 * s, hy - 3 * s), (hx + 20 * s, hy + 2 * s), (hx + 8 * s, hy + 5 * s)], (250, 220, 60), (150, 110, 10), 1),
            circle(hx + 3 * s, hy - 2 * s, 2 * s, DARK)]
    out += move(wing_shapes("fire", 42 * s, lift - 25), dx=2 * s, dy=by - 6 * s)
    if pose == "attack":
        r = (8 if frame == 0 else 16) * s
        out += [circle(hx + 26 * s, hy + 2 * s, r, (255, 150, 40, 150)), circle(hx + 26 * s, hy + 2 * s, r * 0.5, (255, 240, 160))]
    return out


def hydra(L, pose, frame):
    """A many-headed serpent on a squat body: three necks that sway to walk and lunge to strike."""
    s = L.get("scale", 1.0)
    c = L.get("cloth", (60, 130, 90))
    d, belly = shade(c, 0.55), L.get("trim", (200, 200, 120))
    walk = pose == "walk"
    out = [poly([(-20 * s, -14 * s), (-60 * s, -8 * s), (-62 * s, -2 * s), (-20 * s, -2 * s)], c, d, 1.5)]
    st = (16 if frame == 0 else -16) if walk else 0
    for dx, a in ((-14, -st), (14, st)):
        out += move(limb(16 * s, 9 * s, shade(c, 0.85), d, "claw", None, (235, 225, 200)), deg=along(a), dx=dx * s, dy=-18 * s)
    out.append(ellipse(0, -28 * s, 34 * s, 20 * s, c, d, 2))
    out.append(ellipse(6 * s, -22 * s, 20 * s, 10 * s, belly))
    for i, (base, top) in enumerate((((-8, -40), (-18, -92)), ((6, -42), (14, -100)), ((18, -38), (40, -82)))):
        sway = (6 if (i + frame) % 2 else -6) * s if walk else 0
        reach = 0
        if pose == "attack":
            reach = (-10 if frame == 0 else 26) * s
        tx, ty = top[0] * s + sway + reach, top[1] * s - (reach * 0.3 if reach < 0 else -reach * 0.4)
        bx, by = base[0] * s, base[1] * s
        mx, my = (bx + tx) / 2 - 10 * s, (by + ty) / 2
        out += [line(bx, by, mx, my, c, 11 * s), line(mx, my, tx, ty, c, 10 * s)]
        hc = shade(c, 1.0 + 0.1 * i)
        out += [ellipse(tx + 6 * s, ty, 12 * s, 8 * s, hc, d, 1.5),
                poly([(tx + 10 * s, ty + 2 * s), (tx + 22 * s, ty + 4 * s), (tx + 12 * s, ty + 7 * s)], (250, 250, 240)),
                poly([(tx - 2 * s, ty - 6 * s), (tx - 10 * s, ty - 14 * s), (tx + 4 * s, ty - 7 * s)], (230, 220, 190)),
                circle(tx + 8 * s, ty - 3 * s, 2 * s, (250, 220, 40))]
        if pose == "attack" and frame == 1:
            out.append(circle(tx + 26 * s, ty + 4 * s, 7 * s, (160, 255, 120, 170)))
    return out


def dragon(L, pose, frame):
    """A winged dragon on four legs, with a horned head on a long neck; it breathes fire to strike."""
    s = L.get("scale", 1.0)
    Lq = dict(L, mount="wyvern", mcolour=L.get("cloth", (170, 40, 35)), mscale=s * 1.0, mlong=1.35, mwings="dragon", mlegs=0.9, mlegw=1.6)
    out = quadruped(Lq, pose, frame)
    if pose == "attack" and frame == 1:
        fx, fy = 62 * s, -78 * s
        out += [poly([(fx - 6 * s, fy - 4 * s), (fx + 40 * s, fy - 14 * s), (fx + 48 * s, fy + 6 * s), (fx + 36 * s, fy + 16 * s), (fx - 6 * s, fy + 6 * s)],
                     (255, 130, 30, 190)),
                poly([(fx - 4 * s, fy - 2 * s), (fx + 30 * s, fy - 6 * s), (fx + 30 * s, fy + 6 * s), (fx - 4 * s, fy + 4 * s)], (255, 230, 120, 220))]
    elif pose == "attack":
        out.append(circle(60 * s, -78 * s, 5 * s, (255, 160, 40, 180)))
    return out


def onager(L, pose, frame):
    """A throwing engine on wheels: its crew-less arm swings from back to front to throw."""
    c = L.get("wood", WOOD)
    d = shade(c, 0.55)
    m = L.get("trim", (150, 60, 50))
    spin = (0 if frame == 0 else 45) if pose == "walk" else 20
    arm = {"attack": (-8 if frame == 0 else -110)}.get(pose, -22)
    out = [rect(-52, -40, 104, 14, c, d, 2), poly([(-14, -40), (0, -72), (14, -40)], shade(c, 0.85), d, 2),
           rect(-50, -48, 14, 10, m, shade(m, 0.5), 1.5)]
    px, py = 0, -66
    ax, ay = px + 58 * math.sin(math.radians(90 - arm)) * -1, py - 58 * math.cos(math.radians(90 - arm)) * -1
    ax, ay = px - 58 * math.cos(math.radians(arm)), py + 58 * math.sin(math.radians(arm))
    out += [line(px + 10 * math.cos(math.radians(arm)), py - 10 * math.sin(math.radians(arm)), ax, ay, shade(c, 0.8), 7)]
    if not (pose == "attack" and frame == 1):
        out.append(circle(ax, ay - 6, 10, (150, 150, 150), (80, 80, 80), 2))
    out.append(circle(px, py, 5, DARK))
    out.append(rect(20, -56, 30, 8, m, shade(m, 0.5), 1.5))
    for wx in (-34, 34):
        out += [circle(wx, -15, 15, shade(c, 0.9), d, 3), circle(wx, -15, 4, DARK)]
        for k in range(2):
            a = math.radians(spin + k * 90)
            out.append(line(wx - 11 * math.cos(a), -15 - 11 * math.sin(a), wx + 11 * math.cos(a), -15 + 11 * math.sin(a), d, 2.5))
    return out


def ballista(L, pose, frame):
    """A great crossbow on a wheeled stand: the string is drawn, then the bolt flies."""
    c = L.get("wood", WOOD)
    d = shade(c, 0.55)
    m = L.get("metal", STEEL)
    spin = (0 if frame == 0 else 45) if pose == "walk" else 20
    drawn = not (pose == "attack" and frame == 1)
    tilt = -6 if pose == "attack" else 0
    out = [rect(-46, -36, 92, 12, c, d, 2), poly([(-10, -36), (0, -58), (10, -36)], shade(c, 0.85), d, 2)]
    top = [rect(-44, -68, 96, 10, c, d, 2),
           poly([(36, -64), (46, -98), (54, -96), (44, -64)], m, shade(m, 0.5), 1.5),
           poly([(36, -62), (46, -28), (54, -30), (44, -62)], m, shade(m, 0.5), 1.5)]
    sx = -30 if drawn else 40
    top += [line(48, -96, sx, -63, "#EEEEEE", 2), line(48, -30, sx, -63, "#EEEEEE", 2)]
    if drawn:
        top += [line(sx, -63, 62, -63, (110, 80, 50), 4), poly([(60, -68), (72, -63), (60, -58)], m, DARK, 1)]
    out += move(top, deg=tilt, dx=0, dy=0)
    for wx in (-30, 30):
        out += [circle(wx, -14, 14, shade(c, 0.9), d, 3), circle(wx, -14, 4, DARK)]
        for k in range(2):
            a = math.radians(spin + k * 90)
            out.append(line(wx - 10 * math.cos(a), -14 - 10 * math.sin(a), wx + 10 * math.cos(a), -14 + 10 * math.sin(a), d, 2.5))
    return out


def barrel(L, pose, frame):
    """A barrel of powder on two legs, a skull painted on it, its fuse burning."""
    c = L.get("wood", WOOD)
    d = shade(c, 0.55)
    walk = pose == "walk"
    st = (18 if frame == 0 else -18) if walk else 0
    out = move(limb(20, 8, DARK, None, "boot", None, (60, 50, 40)), deg=along(-st), dx=-10, dy=-20)
    out += move(limb(20, 8, DARK, None, "boot", None, (60, 50, 40)), deg=along(st), dx=10, dy=-20)
    swell = 6 if pose == "attack" and frame == 1 else 0
    body = [rrect(-27 - swell / 2, -82 - swell, 54 + swell, 64 + swell, c, d, 3, 14),
            rect(-27, -72, 54, 6, L.get("trim", (90, 90, 96))), rect(-27, -34, 54, 6, L.get("trim", (90, 90, 96))),
            circle(2, -54, 12, (236, 232, 218), (110, 100, 90), 1.5), rect(-4, -46, 12, 7, (236, 232, 218)),
            circle(-3, -56, 3, DARK), circle(7, -56, 3, DARK), line(-10, -62, 14, -42, (236, 232, 218, 0), 1),
            line(0, -82, 8, -96, (60, 50, 40), 3)]
    flame = 7 if pose == "attack" else 4
    body += [circle(10, -98, flame, (255, 170, 40, 220)), circle(10, -98, flame * 0.5, (255, 250, 200))]
    legs = list(out)
    out += body
    return move(out, dy=-bbox(legs)[3])


BODIES = {"bird": bird, "hydra": hydra, "dragon": dragon, "onager": onager, "ballista": ballista, "barrel": barrel}


def figure(L, pose, frame):
    """The shapes of a unit's look in one pose, in figure space (feet at the origin)."""
    kind = L["body"]
    if kind in BODIES:
        return BODIES[kind](L, pose, frame)
    if kind in ("rider", "beast"):
        rider = None
        if kind == "rider":
            R = dict(L, scale=L.get("scale", 1.0) * 0.9, wings=None, cape=L.get("cape"))
            rider = humanoid(R, pose, frame, seated=True)
        return quadruped(L, pose, frame, rider)
    return humanoid(L, pose, frame)


# ---- the look of every unit
#
# body: soldier (the default), mage, brute... (see figure()); prop: what the
# weapon arm holds; off: what the other hand holds; head: headgear; cloth,
# trim: the palette; the other fields are details (beard, cape, wings...).
# Sizes come from the catalog entry (epic, minion, siege): see unit_frame().

RED, BLUE, GREEN, GOLD, PURPLE = (170, 50, 45), (60, 90, 160), (70, 120, 60), (214, 170, 40), (110, 60, 150)
BROWN, GREY, BLACK, WHITE = (120, 80, 50), (120, 120, 128), (45, 42, 50), (235, 235, 230)
GREENSKIN, BLUESKIN, REDSKIN = (120, 160, 80), (110, 150, 150), (190, 60, 50)

UNIT_LOOKS = {
    "Swordsman": dict(body="soldier", prop="sword", off="round", head="helm", cloth=BLUE, trim=(200, 170, 90), shieldc=(170, 50, 45)),
    "Spearman": dict(body="soldier", prop="spear", off="buckler", head="kettle", cloth=(150, 110, 60), trim=(90, 60, 40)),
    "Slinger": dict(body="soldier", prop="sling", head="headband", torso="leather", cloth=(160, 130, 80), trim=(60, 120, 160)),
    "Shieldbearer": dict(body="soldier", prop="gladius", off="tower", head="helm", torso="armour", cloth=(120, 120, 130), trim=(150, 40, 40),
                         shieldc=(60, 100, 170), wide=1.15, shieldk=1.1),
    "Crossbowman": dict(body="soldier", prop="crossbow", head="kettle", torso="leather", cloth=(100, 110, 70), trim=(150, 40, 40)),
    "Berserker": dict(body="soldier", prop="doubleaxe", head="horned", torso="bare", cloth=(120, 70, 40), trim=(150, 40, 30),
                      beard=(190, 90, 40), wide=1.12, hair=(190, 90, 40)),
    "Ogre": dict(body="brute", prop="spikedclub", crowned=True, cape=(110, 70, 40), head="bare", torso="bare", skin=GREENSKIN, cloth=(110, 80, 50), trim=(70, 50, 30),
                 tusks=True, wide=1.5, headk=1.15, armk=1.5, legk=1.4, propk=1.2),
    "Javelineer": dict(body="soldier", prop="javelin", head="crested", torso="leather", cloth=(180, 140, 70), trim=(120, 60, 40),
                       plume=(60, 120, 60), helm=(200, 170, 90)),
    "Axeman": dict(body="soldier", prop="axe", off="round", head="helm", cloth=(120, 60, 40), trim=(80, 60, 40), beard=(150, 100, 50),
                   shieldc=(90, 120, 70)),
    "SkullBombBarrel": dict(body="barrel", trim=(80, 80, 90)),
    "FireArcher": dict(body="archer", prop="firebow", head="hood", torso="leather", cloth=(190, 70, 40), hoodc=(160, 40, 30), trim=(240, 170, 60)),
    "Maceman": dict(body="soldier", prop="mace", off="kite", head="helm", torso="armour", cloth=(110, 60, 120), trim=(110, 60, 120),
                    shieldc=(110, 60, 120)),
    "Blunderbuss": dict(body="soldier", prop="blunderbuss", head="tricorn", cloth=(70, 90, 130), trim=(220, 200, 150), beard=(60, 50, 40)),
    "Harpy": dict(body="flyer", prop="fists", head="hair", torso="leather", claws=True, clawc=(220, 200, 90), cloth=(140, 100, 70), trim=(100, 70, 50), wings="harpy",
                  hair=(60, 40, 40), foot="claw", limb=(200, 170, 80), skin=(210, 180, 150)),
    "Troll": dict(body="brute", prop="stoneclub", crowned=True, crownc=(150, 150, 160), head="bare", torso="bare", skin=BLUESKIN, cloth=(90, 80, 70), trim=(60, 60, 50),
                  tusks=True, ears=True, wide=1.35, headk=1.05, armk=1.5, legk=1.4, armlen=1.3, propk=1.2),
    "Onager": dict(body="onager", trim=(150, 60, 50)),
    "DartBlower": dict(body="soldier", prop="blowpipe", head="feathers", torso="bare", cloth=(90, 130, 60), trim=(200, 150, 50),
                       skin=(190, 140, 100)),
    "Pikeman": dict(body="soldier", prop="pike", head="morion", torso="armour", cloth=(170, 150, 60), trim=(170, 150, 60)),
    "IceMage": dict(body="mage", prop="icestaff", head="wizard", torso="robe", cloth=(90, 160, 220), trim=(230, 245, 255), hat=(70, 130, 200),
                    beard=(240, 245, 250), glow=(190, 240, 255)),
    "Minotaur": dict(body="brute", prop="doubleaxe", cape=(150, 30, 30), head="bull", torso="bare", skin=(130, 80, 50), cloth=(90, 60, 40), trim=(200, 160, 60),
                     wide=1.4, armk=1.5, legk=1.4, foot="hoof", propk=1.3),
    "Assassin": dict(body="soldier", prop="dagger", off="dagger", head="hood_dark", torso="leather", cloth=(50, 45, 60), hoodc=(40, 36, 50),
                     trim=(150, 30, 40), eye=(255, 70, 70)),
    "Longbowman": dict(body="archer", prop="longbow", head="cap", torso="leather", cloth=(70, 110, 60), hat=(60, 90, 50), trim=(140, 100, 60)),
    "GriffinRider": dict(body="rider", prop="lance", head="plume", torso="armour", cloth=(200, 170, 90), trim=(60, 90, 170), plume=(60, 90, 170),
                         mount="griffin", mcolour=(200, 160, 100), mwings="griffin", mscale=0.85, tail=(200, 160, 100)),
    "Paladin": dict(body="soldier", prop="warhammer", off="kite", head="greathelm", torso="tabard", cloth=(235, 235, 225), trim=(214, 170, 40),
                    shieldc=(235, 235, 225), metal=(215, 215, 205), propk=0.85),
    "Musketeer": dict(body="soldier", prop="musket", head="feather", torso="tabard", cloth=(50, 80, 160), trim=(230, 230, 230),
                      hat=(40, 40, 60), plume=(230, 230, 230), beard=(90, 60, 30)),
    "StoneGolem": dict(body="brute", prop="fists", crowned=True, crownc=(120, 220, 255), head="rock", torso="rock", skin=(150, 145, 135), cloth=(140, 135, 125), eye=(120, 220, 255),
                       wide=1.55, armk=1.9, legk=1.6, hand=(140, 135, 125)),
    "Gladiator": dict(body="soldier", prop="trident", off="buckler", head="crested", torso="bare", cloth=(170, 50, 45), trim=(214, 170, 40),
                      plume=(170, 50, 45), helm=(200, 160, 80)),
    "FireMage": dict(body="mage", prop="firestaff", head="hood", torso="robe", cloth=(180, 50, 30), hoodc=(150, 30, 20), trim=(250, 180, 60),
                     glow=(255, 150, 40)),
    "WolfRider": dict(body="rider", prop="sword", head="horned", torso="leather", cloth=(110, 80, 60), trim=(70, 50, 40), mount="wolf",
                      mcolour=(120, 120, 130), mscale=0.85, skin=(200, 160, 120)),
    "Archer": dict(body="archer", prop="bow", head="hood", torso="leather", cloth=(80, 140, 70), hoodc=(60, 110, 50), trim=(130, 90, 50)),
    "Cyclops": dict(body="brute", prop="boulder", crowned=True, cape=(70, 100, 60), head="cyclops", torso="bare", skin=(200, 150, 110), cloth=(120, 100, 70), trim=(80, 70, 50),
                    wide=1.45, headk=1.25, armk=1.5, legk=1.4, propk=1.5),
    "Halberdier": dict(body="soldier", prop="halberd", head="kettle", torso="tabard", cloth=(150, 40, 40), trim=(230, 200, 80)),
    "Grenadier": dict(body="soldier", prop="bomb", head="cap", torso="tabard", cloth=(60, 110, 90), trim=(220, 200, 150), hat=(40, 50, 60),
                      plume=(220, 60, 40)),
    "WyvernRider": dict(body="rider", prop="crossbow", head="helm", torso="leather", cloth=(90, 70, 110), trim=(160, 130, 60), mount="wyvern",
                        mcolour=(70, 110, 70), mwings="wyvern", mscale=0.85),
    "Samurai": dict(body="soldier", prop="katana", head="kabuto", torso="armour", cloth=(160, 30, 40), trim=(40, 30, 30), metal=(160, 40, 40),
                    helm=(50, 40, 40)),
    "Necromancer": dict(body="mage", prop="skullstaff", head="hood_dark", torso="robe", cloth=(50, 40, 60), hoodc=(40, 32, 50), trim=(120, 220, 120),
                        eye=(120, 255, 140), glow=(120, 255, 140)),
    "Yeti": dict(body="brute", prop="fists", claws=True, crowned=True, crownc=(190, 230, 255), head="bare", torso="fur", skin=(200, 220, 235), cloth=(240, 245, 250), wide=1.5, headk=1.1,
                 armk=1.7, legk=1.5, armc=(240, 245, 250), limb=(230, 236, 242), hand=(200, 220, 235), eye=(60, 120, 200)),
    "Valkyrie": dict(body="flyer", prop="spear", off="round", head="winged", torso="armour", cloth=(200, 200, 210), trim=(60, 110, 180),
                     wings="feather", hair=(250, 220, 120), shieldc=(60, 110, 180)),
    "Ballista": dict(body="ballista"),
    "DwarfWarrior": dict(body="soldier", prop="axe", off="round", head="helm", torso="armour", cloth=(140, 90, 50), trim=(110, 70, 40),
                         beard=(200, 120, 50), bigbeard=True, legs=0.62, tall=0.85, wide=1.3, headk=1.1, shieldc=(140, 40, 40)),
    "ElfRanger": dict(body="archer", prop="elfbow", head="hair", torso="leather", cloth=(120, 170, 90), trim=(200, 170, 90), hair=(240, 220, 150),
                      ears=True, legs=1.1),
    "Behemoth": dict(body="beast", mount="beast", mlegw=1.7, mcolour=(110, 80, 70), mscale=1.2, mlong=1.2, mlegs=1.1),
    "Templar": dict(body="soldier", prop="sword", off="kite", head="greathelm", torso="tabard", cloth=(245, 245, 240), trim=(190, 30, 30),
                    shieldc=(245, 245, 240), cape=(245, 245, 240)),
    "StormMage": dict(body="mage", prop="stormstaff", head="wizard", torso="robe", cloth=(60, 70, 140), trim=(250, 240, 120), hat=(50, 60, 120),
                      beard=(200, 200, 210), glow=(200, 230, 255)),
    "Gargoyle": dict(body="flyer", prop="fists", head="horns", torso="rock", claws=True, clawc=(200, 196, 190), skin=(130, 128, 124), cloth=(130, 128, 124), wings="stone",
                     foot="claw", limb=(120, 118, 114), hand=(120, 118, 114), horn=(90, 88, 84), eye=(255, 80, 40)),
    "Hydra": dict(body="hydra", cloth=(60, 130, 90), trim=(200, 200, 120)),
    "Executioner": dict(body="soldier", prop="execaxe", head="exechood", torso="bare", cloth=(40, 36, 40), trim=(90, 30, 30), wide=1.25,
                        skin=(220, 180, 150), propk=1.1),
    "GrapeshotGunner": dict(body="soldier", prop="handcannon", head="helm", torso="leather", cloth=(110, 90, 70), trim=(60, 50, 40), beard=(130, 130, 130)),
    "Phoenix": dict(body="bird", cloth=(240, 110, 30), trim=(255, 210, 80)),
    "DarkKnight": dict(body="soldier", prop="greatsword", head="plume", torso="armour", cloth=(60, 50, 70), trim=(140, 30, 40), metal=(70, 66, 80),
                       helm=(60, 56, 70), plume=(140, 30, 40), cape=(110, 20, 30)),
    "Witch": dict(body="mage", prop="broom", head="witch", torso="robe", cloth=(60, 40, 80), hat=(40, 30, 50), trim=(120, 200, 80), skin=(160, 200, 130),
                  hair=(40, 30, 30)),
    "FrostGiant": dict(body="brute", prop="iceclub", crowned=True, crownc=(200, 240, 255), cape=(90, 130, 190), head="helm", torso="fur", skin=(170, 210, 235), cloth=(220, 230, 240), armc=(170, 210, 235),
                       limb=(120, 150, 190), beard=(240, 250, 255), bigbeard=True, wide=1.4, armk=1.5, legk=1.4, helm=(200, 220, 235), propk=1.2),
    "LanceKnight": dict(body="rider", prop="lance", off="kite", head="plume", torso="armour", cloth=(60, 100, 170), trim=(220, 190, 80),
                        plume=(220, 190, 80), mount="horse", mcolour=(235, 230, 220), saddle=(60, 100, 170), mscale=0.9, shieldc=(60, 100, 170)),
    "Sharpshooter": dict(body="soldier", prop="rifle", head="cap", torso="leather", cloth=(110, 100, 80), trim=(60, 50, 40), hat=(70, 60, 50),
                         plume=(120, 120, 60)),
    "Treant": dict(body="brute", prop="fists", crowned=True, crownc=(230, 120, 60), head="leaves", torso="bark", skin=(120, 90, 60), cloth=(110, 80, 50), armc=(110, 80, 50),
                   limb=(100, 70, 45), hand=(90, 140, 60), eye=(240, 220, 80), wide=1.3, armk=1.4, legk=1.6, armlen=1.35, tall=1.2),
    "Werewolf": dict(body="soldier", prop="fists", head="wolf", torso="fur", claws=True, headk=1.15, skin=(110, 100, 95), cloth=(110, 100, 95), armc=(110, 100, 95),
                     limb=(100, 90, 85), hand=(90, 80, 75), foot="claw", wide=1.35, armk=1.3, leank=1.6),
    "Archmage": dict(body="mage", prop="bigstaff", head="starhat", torso="robe", cloth=(70, 50, 160), trim=(250, 220, 110), hat=(60, 40, 140),
                     beard=(245, 245, 250), bigbeard=True, glow=(120, 220, 255), cape=(40, 30, 100)),
    "Manticore": dict(body="beast", mount="lion", mlegw=1.4, mcolour=(200, 140, 70), mane=(150, 70, 40), mwings="bat", mscale=1.15, mlong=1.15, tail=(120, 60, 40)),
    "Warlord": dict(body="soldier", prop="greataxe", head="horned", torso="armour", cloth=(120, 40, 30), trim=(214, 170, 40), metal=(150, 140, 130),
                    cape=(150, 30, 30), beard=(60, 40, 30), wide=1.15),
    "Demon": dict(body="brute", prop="trident", cape=(60, 20, 20), head="horns", torso="bare", skin=REDSKIN, cloth=(50, 30, 30), trim=(30, 20, 20), wings="bat",
                  horn=(40, 30, 30), eye=(255, 220, 60), wide=1.3, armk=1.3, legk=1.3, foot="hoof", propk=1.3, wingk=1.2),
    "RuneCaster": dict(body="mage", prop="runestaff", head="hood", torso="robe", cloth=(90, 110, 120), hoodc=(70, 90, 100), trim=(90, 210, 230),
                       beard=(170, 110, 60), glow=(90, 210, 230), legs=0.8),
    "Titan": dict(body="brute", prop="warhammer", head="crownhelm", torso="armour", skin=(220, 180, 140), cloth=(214, 170, 40), trim=(150, 40, 40),
                  metal=(230, 190, 80), helm=(230, 190, 80), cape=(150, 40, 40), wide=1.45, armk=1.5, legk=1.45, limb=(200, 160, 60), propk=1.3),
    "RoyalKnight": dict(body="rider", prop="sword", off="kite", head="crownhelm", torso="tabard", cloth=(120, 40, 140), trim=(245, 200, 60),
                        cape=(150, 30, 40), mount="horse", mcolour=(60, 45, 40), mane=(30, 25, 25), saddle=(120, 40, 140), mscale=0.9,
                        shieldc=(120, 40, 140)),
    "BillySorcerer": dict(body="mage", prop="staff", head="wizard", torso="robe", cloth=(150, 60, 170), hat=(120, 40, 140), trim=(240, 200, 80),
                          beard=(120, 90, 60), glow=(200, 120, 255), propk=1.05),
    "Dragon": dict(body="dragon", cloth=(170, 40, 35)),
    "ShadowArcher": dict(body="archer", prop="shadowbow", head="hood_dark", torso="leather", cloth=(60, 40, 90), hoodc=(50, 30, 70), trim=(150, 90, 220),
                         eye=(200, 140, 255), arrow=(190, 140, 255)),
    "Archangel": dict(body="flyer", prop="flamesword", head="halo", torso="armour", cloth=(250, 245, 230), trim=(240, 200, 80), metal=(250, 235, 190),
                      wings="gold", hair=(250, 220, 120), wingk=1.3),
    "MinionOne": dict(body="skeleton", prop="sword", head="skull", torso="bones", cloth=(236, 232, 218), metal=(170, 170, 160)),
    "MinionTwo": dict(body="skeleton", prop="spear", off="bone", head="skull", torso="bones", cloth=(236, 232, 218), metal=(170, 170, 160)),
}


def unit_scale(u, L):
    """Size class of a unit's figure: a common one stands about 95 px tall (one world
    unit is 100 px), an epic half as tall again, a minion smaller."""
    role, kind = u.get("role", "melee"), u.get("unitType", "Infantry")
    if kind == "Epic":
        return 1.5
    if role == "minion":
        return 0.75
    return 1.05


# Art pixels between a figure's feet and the point the animator stands on (half a unit).
HALF_UNIT = 50
GROUND_MARGIN = 3


def framed(shapes):
    """A sprite holding figure-space shapes (feet at the origin) at one pixel per art
    pixel: the art is as large as the shapes, its pivot half a unit above the feet, so
    every pose of a unit lands on the same feet whatever its reach."""
    x0, y0, x1, _ = bbox(shapes)
    left, right = math.floor(min(x0, -10)) - 2, math.ceil(max(x1, 10)) + 2
    top = math.floor(min(y0 - 2, -HALF_UNIT - 8))
    w, h = right - left, GROUND_MARGIN - top
    d = {"size": [w, h], "pivot": [round(-left / w, 4), round((HALF_UNIT + GROUND_MARGIN) / h, 4)],
         "shapes": finish(move(shapes, dx=-left, dy=-top))}
    return d


def squash(shapes, ky):
    """The shapes pressed flat towards the ground line (y = 0) by ky."""
    out = []
    for s in shapes:
        s = dict(s)
        t = s["type"]
        if "rect" in s:
            x, y, w, h = s["rect"]
            s["rect"] = [x, y * ky, w, h * ky]
            s.pop("radius", None)
        elif t == "circle":
            (cx, cy), r = s.pop("center"), s.pop("radius")
            s.update(type="ellipse", center=[cx, cy * ky], radii=[r, r * ky])
        elif t == "ellipse":
            s["center"] = [s["center"][0], s["center"][1] * ky]
            s["radii"] = [s["radii"][0], s["radii"][1] * ky]
        elif "points" in s:
            s["points"] = [(x, y * ky) for x, y in s["points"]]
        elif t == "line":
            s["from"] = [s["from"][0], s["from"][1] * ky]
            s["to"] = [s["to"][0], s["to"][1] * ky]
        out.append(s)
    return out


# Bodies that fall as a figure does; the others (mounts, beasts, engines) sink and break down.
FALLING = {"soldier", "archer", "mage", "brute", "skeleton", "flyer"}


def death_frame(standing, frame, body):
    """The standing figure falling backwards about its feet, then lying on the ground, fading;
    a beast or an engine tilts, then sinks flat."""
    if body not in FALLING:
        tilt, ky, alpha = ((-8, 0.8, 0.85), (-4, 0.4, 0.5))[frame]
        return faded(squash(move(standing, deg=tilt), ky), alpha)
    turn, alpha = ((-32, 0.85), (-86, 0.5))[frame]
    shapes = move(standing, deg=turn)
    if frame == 1:
        # Lying down: centred on its place, resting on the ground.
        x0, _, x1, y1 = bbox(shapes)
        shapes = move(shapes, dx=-(x0 + x1) / 2, dy=-y1)
    return faded(shapes, alpha)


def unit_frames(u):
    """The unit's figure standing and in every pose of POSES, in figure space at its size."""
    L = UNIT_LOOKS[u["name"]]
    k = unit_scale(u, L)
    standing = move(figure(L, "stand", 0), k=k)
    frames = {}
    for pose, n in POSES:
        for f in range(n):
            shapes = death_frame(standing, f, L["body"]) if pose == "death" else move(figure(L, pose, f), k=k)
            frames["%s_%d" % (pose, f)] = shapes
    return standing, frames


def bust(shapes, size, inset, frame_shapes, rim):
    """A portrait: the figure's (figure-space shapes, feet at the origin) head and shoulders,
    its whole body when it is low and wide, over a background, the rim drawn on top."""
    x0, y0, x1, y1 = bbox(shapes)
    bw, bh = x1 - x0, y1 - y0
    part = 0.62 if bh > bw * 0.9 else 1.0
    avail = size - 2 * inset
    k = min(avail / (bh * part), avail * 1.15 / bw)
    # A bust is centred on the figure's body (its feet's line), not on what it holds out.
    cx = (x0 + x1) / 2 if part == 1.0 else 0.25 * (x0 + x1) / 2
    ox = size / 2 - cx * k
    oy = inset + 2 - y0 * k
    return frame_shapes + move(shapes, k=k, dx=ox, dy=oy) + rim


def unit_sprites(u, uid):
    """A unit's drawings: standing (its key), each pose, frozen and its army icon.
    No letters on them: a figure facing left is the mirror image of the one facing
    right, and letters must never be read backwards."""
    name = u["name"]
    key = u.get("unitPrefabRef") or "units/" + name
    standing, frames = unit_frames(u)
    colour = unit_colour(uid)
    out = {key: framed(standing)}
    for pose, shapes in frames.items():
        out[key + "/" + pose] = framed(shapes)
    x0, y0, x1, _ = bbox(standing)
    out[u.get("frozenImageRef") or key + "/frozen"] = framed(tinted(standing, ICE, 0.6) + [
        line(x0 * 0.5, y0 * 0.6, x0 * 0.2, y0 * 0.4, "#FFFFFFB0", 2), line(x1 * 0.3, y0 * 0.8, x1 * 0.5, y0 * 0.5, "#FFFFFFB0", 2)])
    # Army-button icon: the unit's head and shoulders in a frame of its colour.
    back = [rrect(2, 2, 124, 124, shade(colour, 0.6), None, None, 18), ellipse(64, 40, 56, 34, shade(colour, 0.8))]
    rim = [rrect(2, 2, 124, 124, None, shade(colour, 0.35), 5, 18)]
    out[u.get("icoPrefabRef") or key + "/icon"] = {"size": [128, 128], "shapes": finish(bust(standing, 128, 8, back, rim))}
    return out


def place(s, ox, oy, k):
    """A shape moved by (ox, oy) after scaling by k (for portraits)."""
    s = json.loads(json.dumps(s))
    if "rect" in s:
        x, y, w, h = s["rect"]
        s["rect"] = [r2(ox + x * k), r2(oy + y * k), r2(w * k), r2(h * k)]
    if "center" in s:
        s["center"] = [r2(ox + s["center"][0] * k), r2(oy + s["center"][1] * k)]
    if "radius" in s:
        s["radius"] = r2(s["radius"] * k)
    if "radii" in s:
        s["radii"] = [r2(v * k) for v in s["radii"]]
    if "points" in s:
        s["points"] = [[r2(ox + x * k), r2(oy + y * k)] for x, y in s["points"]]
    for end in ("from", "to"):
        if end in s:
            s[end] = [r2(ox + s[end][0] * k), r2(oy + s[end][1] * k)]
    if "width" in s:
        s["width"] = r2(s["width"] * k)
    return s


# ---------------------------------------------------------------- cards

FAMILIES = {
    "fire": ((222, 86, 34), "flame"), "ice": ((80, 170, 230), "snow"), "poison": ((70, 160, 60), "drop"),
    "defence": ((90, 110, 150), "shield"), "gold": ((214, 170, 40), "coin"), "magic": ((128, 80, 200), "orb"),
    "attack": ((180, 50, 50), "sword"), "life": ((220, 90, 130), "heart"), "speed": ((60, 160, 170), "wing"),
}

CARD_LOOK = {
    "Arrow Rain": ("attack", "arrows"), "Winged Boots": ("speed", "wing"), "Iron Defense": ("defence", "shield"),
    "Flaming Blade": ("fire", "sword"), "Coins Of Charon": ("gold", "coin"), "Source of Mana": ("magic", "orb"),
    "Broken Armor": ("attack", "broken"), "Time Control": ("magic", "clock"), "Burning Spirit": ("fire", "flame"),
    "Demon Rage": ("fire", "horns"), "Fire Defense": ("fire", "shield"), "Fire Storm": ("fire", "meteor"),
    "Lucky Clover": ("gold", "clover"), "Snake Blade": ("poison", "sword"), "Mirror Shield": ("defence", "mirror"),
    "Frozen Spirit": ("ice", "snow"), "Breath of Life": ("life", "heart"), "Swamp Ground": ("poison", "swamp"),
    "Toxic Atmosphere": ("poison", "cloud"), "Poison Defense": ("poison", "shield"),
    "Drunk Blacksmith": ("attack", "hammer"), "Fire Catapult": ("fire", "meteor"), "Silence": ("magic", "silence"),
    "Ghost Guard": ("magic", "ghost"), "Soul Mate": ("life", "twins"),
}


def symbol(kind, cx, cy, r, colour):
    """A card's symbol, about 2r across, centred on (cx, cy)."""
    white, dark = (255, 255, 250), shade(colour, 0.45)
    if kind == "flame":
        return [poly([(cx, cy - r), (cx + r * 0.7, cy + r * 0.1), (cx + r * 0.5, cy + r * 0.8), (cx, cy + r),
                      (cx - r * 0.5, cy + r * 0.8), (cx - r * 0.7, cy + r * 0.1), (cx - r * 0.2, cy - r * 0.3)],
                     (255, 190, 60), (170, 50, 10), 3),
                poly([(cx, cy - r * 0.2), (cx + r * 0.35, cy + r * 0.45), (cx, cy + r * 0.85), (cx - r * 0.35, cy + r * 0.45)],
                     (255, 240, 150))]
    if kind == "snow":
        import math
        out = []
        for i in range(3):
            a = math.radians(90 + i * 60)
            out.append(line(cx - r * math.cos(a), cy - r * math.sin(a), cx + r * math.cos(a), cy + r * math.sin(a), white, 6))
        out.append(circle(cx, cy, r * 0.22, white))
        return out
    if kind == "drop":
        return [poly([(cx, cy - r)] + arc_points(cx, cy + r * 0.3, r * 0.65, -20, 200, 12), (150, 230, 100), dark, 3)]
    if kind in ("shield", "mirror"):
        pts = [(cx - r * 0.8, cy - r * 0.8), (cx + r * 0.8, cy - r * 0.8), (cx + r * 0.8, cy), (cx, cy + r), (cx - r * 0.8, cy)]
        out = [poly(pts, (210, 216, 226) if kind == "shield" else (200, 235, 255), dark, 4)]
        if kind == "mirror":
            out.append(line(cx - r * 0.4, cy - r * 0.4, cx + r * 0.1, cy - r * 0.1, white, 5))
        else:
            out.append(line(cx, cy - r * 0.7, cx, cy + r * 0.7, shade(colour, 0.8), 5))
        return out
    if kind == "coin":
        return [circle(cx, cy, r * 0.85, (250, 205, 60), (150, 110, 10), 5), circle(cx, cy, r * 0.5, None, (150, 110, 10), 3)]
    if kind == "clover":
        return [circle(cx - r * 0.38, cy - r * 0.3, r * 0.38, (90, 190, 80), (30, 90, 30), 3),
                circle(cx + r * 0.38, cy - r * 0.3, r * 0.38, (90, 190, 80), (30, 90, 30), 3),
                circle(cx, cy + r * 0.2, r * 0.38, (90, 190, 80), (30, 90, 30), 3),
                line(cx, cy + r * 0.4, cx + r * 0.2, cy + r, (30, 90, 30), 5)]
    if kind == "orb":
        return [circle(cx, cy, r * 0.8, (120, 200, 255), (40, 60, 160), 4), circle(cx - r * 0.25, cy - r * 0.25, r * 0.2, white)]
    if kind == "clock":
        return [circle(cx, cy, r * 0.85, white, dark, 5), line(cx, cy, cx, cy - r * 0.6, dark, 5),
                line(cx, cy, cx + r * 0.45, cy, dark, 5)]
    if kind == "sword":
        return [line(cx - r * 0.7, cy + r * 0.7, cx + r * 0.75, cy - r * 0.75, STEEL, 9),
                line(cx - r * 0.6, cy + r * 0.2, cx - r * 0.2, cy + r * 0.6, WOOD, 8),
                line(cx - r * 0.75, cy + r * 0.75, cx - r * 0.55, cy + r * 0.55, WOOD, 10)]
    if kind == "broken":
        return [poly([(cx - r * 0.8, cy - r * 0.8), (cx - r * 0.05, cy - r * 0.8), (cx - r * 0.2, cy - r * 0.2), (cx + r * 0.05, cy + r * 0.2),
                      (cx - r * 0.1, cy + r), (cx - r * 0.8, cy)], (200, 200, 210), dark, 3),
                poly([(cx + r * 0.15, cy - r * 0.8), (cx + r * 0.8, cy - r * 0.8), (cx + r * 0.8, cy), (cx + r * 0.1, cy + r * 0.9),
                      (cx + r * 0.25, cy + r * 0.2), (cx, cy - r * 0.2)], (200, 200, 210), dark, 3)]
    if kind == "arrows":
        out = []
        for dx in (-0.55, 0, 0.55):
            x = cx + r * dx
            out += [line(x, cy - r * 0.9, x, cy + r * 0.5, (110, 80, 50), 4),
                    poly([(x - r * 0.16, cy + r * 0.45), (x + r * 0.16, cy + r * 0.45), (x, cy + r * 0.9)], STEEL, DARK, 2)]
        return out
    if kind == "horns":
        return [circle(cx, cy + r * 0.15, r * 0.6, (170, 30, 30), (80, 10, 10), 3),
                poly([(cx - r * 0.45, cy - r * 0.2), (cx - r * 0.9, cy - r), (cx - r * 0.15, cy - r * 0.4)], (240, 230, 210), dark, 2),
                poly([(cx + r * 0.45, cy - r * 0.2), (cx + r * 0.9, cy - r), (cx + r * 0.15, cy - r * 0.4)], (240, 230, 210), dark, 2)]
    if kind == "meteor":
        return [poly([(cx + r * 0.9, cy - r * 0.9), (cx + r * 0.2, cy + r * 0.05), (cx - r * 0.05, cy - r * 0.25)], (255, 200, 80)),
                circle(cx - r * 0.2, cy + r * 0.25, r * 0.55, (255, 120, 30), (150, 40, 10), 4)]
    if kind == "heart":
        return [circle(cx - r * 0.4, cy - r * 0.25, r * 0.45, (240, 70, 90)), circle(cx + r * 0.4, cy - r * 0.25, r * 0.45, (240, 70, 90)),
                poly([(cx - r * 0.82, cy - r * 0.1), (cx + r * 0.82, cy - r * 0.1), (cx, cy + r * 0.85)], (240, 70, 90))]
    if kind == "twins":
        return [circle(cx - r * 0.35, cy, r * 0.45, (240, 70, 90), dark, 3), circle(cx + r * 0.35, cy, r * 0.45, (255, 150, 170), dark, 3)]
    if kind == "wing":
        return [poly([(cx - r * 0.8, cy + r * 0.5), (cx + r * 0.9, cy - r * 0.9), (cx + r * 0.6, cy - r * 0.1), (cx + r * 0.8, cy),
                      (cx + r * 0.3, cy + r * 0.4), (cx + r * 0.5, cy + r * 0.5)], white, dark, 3)]
    if kind == "swamp":
        return [ellipse(cx, cy + r * 0.4, r * 0.9, r * 0.4, (90, 110, 40), dark, 3),
                circle(cx - r * 0.3, cy - r * 0.1, r * 0.15, (150, 180, 70)), circle(cx + r * 0.25, cy - r * 0.35, r * 0.12, (150, 180, 70))]
    if kind == "cloud":
        return [circle(cx - r * 0.4, cy + r * 0.1, r * 0.4, (150, 200, 90)), circle(cx + r * 0.35, cy + r * 0.1, r * 0.45, (150, 200, 90)),
                circle(cx, cy - r * 0.25, r * 0.5, (170, 220, 100))]
    if kind == "silence":
        return [circle(cx, cy, r * 0.8, None, (230, 50, 50), 7), line(cx - r * 0.55, cy - r * 0.55, cx + r * 0.55, cy + r * 0.55, (230, 50, 50), 7)]
    if kind == "ghost":
        return [poly(arc_points(cx, cy - r * 0.2, r * 0.6, 180, 360, 10) +
                     [(cx + r * 0.6, cy + r * 0.8), (cx + r * 0.3, cy + r * 0.6), (cx, cy + r * 0.8), (cx - r * 0.3, cy + r * 0.6),
                      (cx - r * 0.6, cy + r * 0.8)], (235, 240, 255), dark, 3),
                circle(cx - r * 0.2, cy - r * 0.2, r * 0.1, DARK), circle(cx + r * 0.2, cy - r * 0.2, r * 0.1, DARK)]
    if kind == "hammer":
        return [line(cx - r * 0.6, cy + r * 0.8, cx + r * 0.3, cy - r * 0.3, WOOD, 8),
                poly([(cx - r * 0.05, cy - r * 0.75), (cx + r * 0.45, cy - r * 0.95), (cx + r * 0.85, cy - r * 0.25), (cx + r * 0.35, cy - r * 0.05)],
                     (120, 120, 130), DARK, 3)]
    return [circle(cx, cy, r * 0.7, white, dark, 3)]


def card_sprite(c):
    family, sym = CARD_LOOK.get(c["cardName"], ("magic", "orb"))
    colour = FAMILIES[family][0]
    w, h = 160, 200
    shapes = [rrect(0, 0, w, h, shade(colour, 0.55), shade(colour, 0.3), 6, 18),
              rrect(12, 12, w - 24, 136, shade(colour, 1.25), shade(colour, 0.45), 3, 12)]
    shapes += symbol(sym, w / 2, 80, 50, colour)
    return {"size": [w, h], "shapes": shapes,
            "label": text(c["cardName"], "#FFFFFF", 17, (w / 2, 174), outline=DARK)}


# ---------------------------------------------------------------- fortresses

FORTRESS_LOOK = {  # material colour, roof/flag colour, wooden
    "WoodenPalisade": ((150, 100, 55), (200, 60, 50), True), "StockadeFort": ((130, 88, 50), (60, 110, 200), True),
    "StoneKeep": ((150, 148, 140), (200, 60, 50), False), "MotteCastle": ((160, 150, 125), (70, 140, 70), False),
    "BorderCitadel": ((135, 135, 145), (200, 150, 40), False), "RiverFortress": ((125, 140, 150), (40, 110, 190), False),
    "MountainBastion": ((110, 105, 100), (150, 70, 40), False), "IronGate": ((85, 90, 100), (190, 40, 40), False),
    "CrystalSpire": ((120, 200, 225), (170, 90, 230), False), "DesertAlcazar": ((222, 184, 110), (200, 70, 40), False),
    "FrostHold": ((210, 230, 245), (60, 120, 200), False), "ObsidianTower": ((55, 45, 65), (150, 60, 200), False),
    "RoyalCastle": ((225, 220, 210), (40, 70, 170), False), "DragonFortress": ((140, 40, 35), (240, 170, 30), False),
    "SkyCitadel": ((240, 240, 250), (230, 190, 60), False),
}


def fortress_sprite(f):
    fid = f["id"]
    stone, flag, wooden = FORTRESS_LOOK.get(f["fortressName"], (
        hsv(fid * 0.17, 0.2, 0.65), hsv(fid * 0.31, 0.7, 0.8), False))
    w = 280
    h = 300 + 10 * fid
    dark = shade(stone, 0.55)
    shapes = []
    base = h - 2
    wall_h = 110 + 5 * fid
    towers = 1 + fid // 3
    tower_w = 56
    keep_h = h - 40
    if wooden:
        # A palisade of pointed logs, a lookout post behind (a second one for the stockade).
        for i in range(towers):
            tx = 40 + i * 90
            shapes.append(rect(tx, base - keep_h + 40, 40, keep_h - 40, shade(stone, 0.8), dark, 3))
            shapes.append(poly([(tx - 10, base - keep_h + 44), (tx + 50, base - keep_h + 44), (tx + 20, base - keep_h)],
                               flag, shade(flag, 0.5), 3))
        n = 10
        lw = (w - 20) / n
        for i in range(n):
            x = 10 + i * lw
            top = base - wall_h - (8 if i % 2 else 0)
            shapes.append(poly([(x, base), (x, top + 14), (x + lw / 2, top), (x + lw, top + 14), (x + lw, base)],
                               shade(stone, 1.0 + 0.08 * (i % 2)), dark, 2))
        shapes.append(rect(10, base - wall_h * 0.55, w - 20, 8, shade(stone, 0.6)))
    else:
        # Towers from the back (left, tallest) to the front, then the curtain wall.
        for i in range(towers):
            tx = 12 + i * (w - 24 - tower_w) / max(1, towers - 1) if towers > 1 else 30
            th = keep_h - i * (keep_h - wall_h - 30) / max(1, towers)
            top = base - th
            shapes.append(rect(tx, top, tower_w, th, shade(stone, 0.92 + 0.04 * (i % 2)), dark, 3))
            for k in range(3):
                shapes.append(rect(tx + 2 + k * 19, top - 12, 14, 14, shade(stone, 0.92), dark, 2))
            shapes.append(rrect(tx + 20, top + 26, 16, 24, DARK, None, None, 7))
            if i == 0 or fid >= 8:
                shapes.append(poly([(tx - 6, top - 10), (tx + tower_w + 6, top - 10), (tx + tower_w / 2, top - 40 - fid)],
                                   flag, shade(flag, 0.5), 3))
        shapes.append(rect(0, base - wall_h, w, wall_h, stone, dark, 4))
        merlons = 8
        mw = w / (merlons * 2 - 1)
        for k in range(merlons):
            shapes.append(rect(k * 2 * mw, base - wall_h - 16, mw, 18, stone, dark, 3))
        for row in range(1, wall_h // 30):
            y = base - wall_h + row * 30
            shapes.append(line(6, y, w - 6, y, shade(stone, 0.8), 2))
    # The gate faces the field (right; the enemy's drawing is mirrored).
    gw, gh = 64, min(86, wall_h - 16)
    shapes.append(poly([(w - 30 - gw, base)] + arc_points(w - 30 - gw / 2, base - gh + gw / 2, gw / 2, 180, 360, 10) + [(w - 30, base)],
                       (70, 45, 25), DARK, 4))
    for k in range(1, 4):
        shapes.append(line(w - 30 - gw + k * gw / 4, base - gh + 8, w - 30 - gw + k * gw / 4, base - 2, (40, 25, 15), 3))
    # A flag over the keep (the first, tallest tower).
    fx = (60 if wooden else (12 if towers > 1 else 30)) + (0 if wooden else tower_w / 2)
    ftop = base - keep_h - (10 if wooden else 40 + fid) - 30
    ftop = max(2, ftop)
    shapes += [line(fx, ftop, fx, ftop + 36, DARK, 3),
               poly([(fx, ftop + 2), (fx + 30, ftop + 10), (fx, ftop + 18)], flag, shade(flag, 0.5), 2)]
    return {"size": [w, h], "pivot": [0.5, 0], "shapes": shapes}


# ---------------------------------------------------------------- avatars and chat

# A player's portrait is the bust of a figure of the army: the look of a unit,
# some with their own hair, headgear or crown.
AVATAR_LOOKS = {
    "squire": ("Swordsman", dict(head="hair", hair=(150, 100, 50))),
    "archer": ("Archer", {}),
    "shieldmaiden": ("Shieldbearer", dict(head="hair", hair=(235, 195, 110), off="round", shieldc=(60, 100, 170))),
    "ranger": ("Longbowman", dict(beard=(110, 80, 50))),
    "monk": ("BillySorcerer", dict(head="bare", cloth=(150, 100, 60), trim=(110, 70, 40), prop="staff", beard=None, glow=(250, 230, 150))),
    "knight": ("Swordsman", dict(head="plume", plume=(60, 90, 170), torso="armour", off="kite")),
    "huntress": ("ElfRanger", dict(hair=(90, 50, 30), ears=False, cloth=(120, 90, 50))),
    "druid": ("RuneCaster", dict(head="leaves", cloth=(80, 120, 60), prop="staff", glow=(140, 230, 110), beard=(220, 220, 210))),
    "paladin": ("Paladin", {}),
    "sorceress": ("IceMage", dict(head="witch", hat=(120, 50, 150), cloth=(150, 70, 180), beard=None, hair=(230, 190, 90), prop="staff")),
    "samurai": ("Samurai", {}),
    "valkyrie": ("Valkyrie", {}),
    "necromancer": ("Necromancer", {}),
    "dark_knight": ("DarkKnight", {}),
    "elf_queen": ("ElfRanger", dict(head="crown", ears=True)),
    "warlord": ("Warlord", {}),
    "archmage": ("Archmage", {}),
    "dragon_rider": ("WyvernRider", dict(head="plume", plume=(200, 40, 40))),
    "titan": ("Titan", {}),
    "phoenix": ("Phoenix", {}),
    "demon_lord": ("Demon", dict(head="crown", skin=(170, 40, 40))),
    "archangel": ("Archangel", {}),
    "storm_king": ("StormMage", dict(head="crown")),
    "eternal_emperor": ("RoyalKnight", dict(cloth=(214, 170, 40), trim=(120, 30, 40))),
}


def avatar_sprite(key, index):
    """A player's portrait: a figure's head and shoulders in a ring."""
    name = key.split("/")[-1]
    colour = hsv(index * 0.618033988749895 + 0.05, 0.45, 0.85)
    base, changes = AVATAR_LOOKS.get(name, ("Swordsman", {}))
    L = dict(UNIT_LOOKS[base], **changes)
    standing = figure(L, "stand", 0)
    back = [circle(64, 64, 62, shade(colour, 1.2)), ellipse(64, 44, 50, 30, shade(colour, 1.4))]
    rim = [circle(64, 64, 62, None, shade(colour, 0.5), 5)]
    return {"size": [128, 128], "shapes": finish(bust(standing, 128, 10, back, rim))}


CHAT_TEXT = {"hello": "Hi!", "good_luck": "GL", "well_played": "WP", "thanks": "TY", "oops": "Oops", "laugh": "Ha!",
             "wow": "Wow", "hurry": "Go!", "rematch": "Again", "ready": "OK", "sorry": "Sry", "bye": "Bye"}


def chat_sprite(key, index):
    name = key.split("/")[-1]
    colour = hsv(index * 0.083 + 0.55, 0.35, 0.97)
    return {"size": [112, 96], "shapes": [rrect(4, 4, 104, 70, colour, shade(colour, 0.5), 4, 22),
                                          poly([(24, 70), (46, 70), (18, 92)], colour, shade(colour, 0.5), 3)],
            "icon": text(CHAT_TEXT.get(name, name[:4].capitalize()), shade(colour, 0.3), 30, (56, 39))}


# ---------------------------------------------------------------- the first-run story

def small_figure(look, x, ground, k, pose="stand", frame=0, mirror=False, **changes):
    """A unit's figure (UNIT_LOOKS, with changes) standing on `ground` at x, scaled by k."""
    shapes = figure(dict(UNIT_LOOKS[look], **changes), pose, frame)
    if mirror:
        shapes = [mirrored(sh) for sh in shapes]
    return move(shapes, k=k, dx=x, dy=ground)


def mirrored(s):
    """A figure-space shape mirrored about x = 0 (a figure facing left)."""
    s = dict(s)
    if "rect" in s:
        x, y, w, h = s["rect"]
        s["rect"] = [-x - w, y, w, h]
    for k in ("center", "from", "to"):
        if k in s:
            s[k] = [-s[k][0], s[k][1]]
    if "points" in s:
        s["points"] = [(-x, y) for x, y in s["points"]]
    return s


def castle(x, ground, k, stone, roof, flag):
    """A small castle: two towers with roofs, a keep, a gate and a flag, its foot at (x, ground)."""
    d = shade(stone, 0.6)
    shapes = [rect(-34, -62, 68, 62, stone, d, 2), rect(-48, -84, 24, 84, shade(stone, 0.95), d, 2), rect(24, -84, 24, 84, shade(stone, 0.95), d, 2),
              poly([(-52, -84), (-20, -84), (-36, -108)], roof), poly([(20, -84), (52, -84), (36, -108)], roof),
              rect(-14, -94, 28, 32, shade(stone, 1.05), d, 2), poly([(-18, -94), (18, -94), (0, -114)], roof)]
    for i in range(4):
        shapes.append(rect(-34 + i * 20, -70, 10, 9, stone, d, 1.5))
    shapes += [poly([(-9, 0)] + arc_points(0, -18, 9, 180, 360, 8) + [(9, 0)], (90, 60, 35), DARK, 1.5),
               rect(-40, -60, 8, 12, DARK), rect(32, -60, 8, 12, DARK), rect(-4, -84, 8, 12, DARK),
               line(0, -114, 0, -134, DARK, 2), poly([(0, -134), (18, -129), (0, -124)], flag)]
    return move(shapes, k=k, dx=x, dy=ground)


def story_frame(w, h, colour):
    return [rect(0, 0, w, h, None, colour, 6)]


def story_sprites():
    """The three pictures of the first-run story, each showing what its lines tell: the
    kingdom at peace beneath its towers, the shadow's armies crossing the mountains and
    taking a fortress, and the new commander raising the banner with the army."""
    w, h = 260, 170
    out = {}
    # Long ago, the kingdom lived in peace beneath its towers.
    peace = [rect(0, 0, w, h, (140, 200, 240)), rect(0, 90, w, 80, (160, 214, 244)), circle(214, 34, 24, (255, 240, 160, 110)),
             circle(214, 34, 17, (255, 226, 102)),
             ellipse(60, 30, 28, 9, (255, 255, 255, 220)), ellipse(76, 24, 18, 10, (255, 255, 255, 220)),
             poly(bg_ridge(w, h, 112, [10, 6], 0.8), (120, 170, 110)), ellipse(130, 186, 200, 64, (109, 186, 90))]
    peace += castle(128, 128, 0.72, (217, 210, 195), (63, 111, 181), (63, 111, 181))
    peace += [line(128, 128, 128, 170, (200, 170, 110), 10), ellipse(40, 150, 26, 6, (90, 160, 70))]
    peace += small_figure("Swordsman", 70, 150, 0.3, "walk", 0, head="hair", off=None, prop="fists", cloth=(180, 120, 60))
    peace += small_figure("Archer", 186, 152, 0.3, "stand", 0, mirror=True, head="hair", hair=(220, 180, 90), cloth=(200, 80, 110))
    peace += small_figure("Swordsman", 204, 154, 0.22, "walk", 1, mirror=True, head="hair", off=None, prop="fists", cloth=(90, 140, 200))
    for sx, sy in ((30, 140), (48, 146), (222, 160)):
        peace += [ellipse(sx, sy, 8, 5, (250, 250, 245), (160, 160, 160), 1), circle(sx + 7, sy - 2, 3, (60, 60, 60)),
                  line(sx - 4, sy + 4, sx - 4, sy + 8, DARK, 1.5), line(sx + 4, sy + 4, sx + 4, sy + 8, DARK, 1.5)]
    out["tutorial/story_peace"] = {"size": [w, h], "shapes": finish(peace + story_frame(w, h, (74, 58, 38)))}
    # Then the armies of the shadow crossed the mountains and took the fortresses.
    shadow = [rect(0, 0, w, h, (60, 44, 80)), rect(0, 60, w, 110, (84, 58, 96)), circle(60, 32, 14, (230, 220, 200, 200)),
              circle(66, 28, 12, (60, 44, 80)),
              poly([(90, 170), (150, 40), (186, 92), (214, 54), (260, 110), (260, 170)], (46, 38, 58)),
              poly([(150, 40), (162, 62), (140, 62)], (210, 206, 220)), poly([(214, 54), (224, 70), (204, 70)], (210, 206, 220)),
              poly([(0, 170), (0, 136), (120, 128), (170, 150), (260, 142), (260, 170)], (40, 32, 46))]
    shadow += castle(48, 136, 0.55, (120, 110, 120), (70, 40, 60), (30, 20, 30))
    shadow += [poly([(20, 90), (30, 70), (44, 84), (58, 66), (72, 88), (78, 136), (20, 136)], (255, 120, 40, 70))]
    # The column marching down the pass towards the fortress, facing left.
    for i, (x, y) in enumerate(((238, 118), (214, 126), (190, 134), (166, 140), (142, 146), (118, 146))):
        look = "Assassin" if i % 2 else "Necromancer"
        shadow += small_figure(look, x, y, 0.3, "walk", i % 2, mirror=True, prop="spear" if i % 2 else "skullstaff")
    out["tutorial/story_shadow"] = {"size": [w, h], "shapes": finish(shadow + story_frame(w, h, (30, 24, 38)))}
    # Today only one commander can unite the kingdom again.
    hero = [rect(0, 0, w, h, (240, 180, 106)), rect(0, 0, w, 50, (236, 150, 90)), circle(130, 118, 46, (255, 226, 140, 150)),
            circle(130, 118, 30, (255, 240, 190)),
            poly(bg_ridge(w, h, 120, [8, 5], 2.0), (170, 120, 80)), ellipse(130, 196, 170, 66, (138, 106, 58))]
    hero += small_figure("Swordsman", 88, 150, 0.32, "stand", 0, cloth=(63, 111, 181))
    hero += small_figure("Spearman", 176, 150, 0.32, "stand", 0, mirror=True, cloth=(63, 111, 181))
    hero += [line(146, 60, 146, 142, (90, 64, 48), 4), poly([(146, 60), (196, 68), (188, 80), (196, 92), (146, 88)], (63, 111, 181), (39, 71, 122), 2),
             poly(star_points(168, 76, 9, 4), (255, 236, 140))]
    hero += small_figure("Templar", 130, 146, 0.55, "attack", 0, cloth=(63, 111, 181), trim=(240, 200, 80), head="plume", plume=(63, 111, 181),
                         cape=(40, 70, 140), shieldc=(63, 111, 181))
    hero += [poly(star_points(226, 30, 13, 5.5), (255, 243, 176), (200, 160, 60), 1.5)]
    out["tutorial/story_hero"] = {"size": [w, h], "shapes": finish(hero + story_frame(w, h, (107, 74, 34)))}
    return out


# ---------------------------------------------------------------- battle pieces

def battle_sprites():
    out = {}
    bands = [(92, 150, 214), (110, 168, 224), (128, 184, 232), (150, 198, 236), (172, 212, 238), (196, 226, 240)]
    sky = [rect(0, i * 100 / len(bands), 100, 100 / len(bands) + 1, c) for i, c in enumerate(bands)]
    sky += [ellipse(20, 88, 30, 12, (150, 190, 150)), ellipse(70, 90, 40, 14, (140, 182, 140))]
    out["battle/sky"] = {"size": [100, 100], "shapes": sky}
    out["battle/ground"] = {"size": [100, 100], "shapes": [
        rect(0, 0, 100, 100, (108, 84, 52)), rect(0, 0, 100, 34, (96, 160, 70)), rect(0, 0, 100, 6, (74, 130, 54)),
        rect(0, 34, 100, 4, (80, 62, 40))]}
    out["battle/health_back"] = {"size": [170, 22], "border": 8, "shapes": [rrect(0, 0, 170, 22, (40, 30, 30), (15, 10, 10), 3, 8)]}
    out["battle/health_green"] = {"size": [162, 14], "border": 5, "shapes": [rrect(0, 0, 162, 14, (70, 200, 80), None, None, 5),
                                                                            rect(4, 2, 154, 3, (150, 235, 150))]}
    out["battle/health_red"] = {"size": [162, 14], "border": 5, "shapes": [rrect(0, 0, 162, 14, (220, 60, 50), None, None, 5),
                                                                          rect(4, 2, 154, 3, (245, 150, 140))]}
    # Shots (in field pixels, pointing right, the way they fly): drawn well
    # above their colliders' size, bright, with a trail or a glow so a shot
    # is seen at a glance over any background.
    out["projectiles/arrow"] = {"size": [90, 24], "pixelsPerUnit": SHOT_PPU, "shapes": [
        poly([(0, 9), (60, 10), (60, 14), (0, 15)], (255, 250, 220, 110)),
        line(12, 12, 72, 12, (150, 100, 55), 5), poly([(68, 3), (90, 12), (68, 21)], (235, 240, 250), DARK, 2),
        poly([(6, 2), (22, 12), (6, 22)], (255, 255, 255), (120, 120, 120), 1)]}
    out["projectiles/pellet"] = {"size": [40, 28], "pixelsPerUnit": SHOT_PPU, "shapes": [
        poly([(0, 10), (26, 8), (26, 20), (0, 18)], (255, 230, 150, 120)), circle(27, 14, 12, (255, 210, 90, 110)),
        circle(27, 14, 8, (90, 90, 96), DARK, 2), circle(25, 12, 3, (230, 230, 235))]}
    out["projectiles/stone"] = {"size": [60, 60], "pixelsPerUnit": SHOT_PPU, "shapes": [
        circle(30, 30, 29, (255, 240, 200, 90)),
        poly([(10, 20), (26, 4), (50, 10), (56, 33), (43, 55), (17, 53), (4, 37)], (170, 165, 155), (70, 65, 60), 4),
        circle(24, 22, 6, (215, 210, 200))]}
    out["projectiles/bolt"] = {"size": [80, 48], "pixelsPerUnit": SHOT_PPU, "shapes": [
        poly([(0, 18), (50, 10), (50, 38), (0, 30)], (190, 130, 255, 90)), circle(54, 24, 23, (190, 130, 255, 120)),
        circle(54, 24, 14, (220, 180, 255), (120, 50, 220), 3), circle(54, 24, 6, (255, 255, 255))]}
    out["projectiles/barrel"] = {"size": [60, 66], "pixelsPerUnit": SHOT_PPU, "shapes": [
        circle(30, 38, 30, (255, 190, 80, 80)),
        rrect(6, 14, 48, 48, WOOD, shade(WOOD, 0.5), 4, 12), rect(6, 24, 48, 6, DARK), rect(6, 46, 48, 6, DARK),
        line(30, 14, 38, 4, (60, 50, 40), 4), circle(40, 4, 4, (255, 200, 60)), circle(40, 4, 2, (255, 255, 220))]}
    out["projectiles/fireball"] = {"size": [130, 90], "pixelsPerUnit": SHOT_PPU, "shapes": [
        poly([(0, 32), (70, 12), (70, 78), (0, 58)], (255, 150, 40, 110)), circle(84, 45, 44, (255, 170, 60, 100)),
        circle(84, 45, 34, (255, 120, 30), (200, 50, 10), 5), circle(90, 40, 18, (255, 225, 120)), circle(93, 37, 7, (255, 255, 230))]}
    # Drops of the card rains (world units), falling point first, with a streak behind.
    out["rain/arrow"] = {"size": [30, 90], "shapes": [
        poly([(12, 0), (18, 0), (17, 60), (13, 60)], (255, 250, 220, 120)),
        line(15, 6, 15, 72, (150, 100, 55), 5), poly([(5, 68), (25, 68), (15, 90)], (235, 240, 250), DARK, 2),
        poly([(6, 0), (24, 0), (15, 14)], (255, 255, 255), (120, 120, 120), 1)]}
    out["rain/fireball"] = {"size": [60, 100], "shapes": [
        poly([(20, 0), (40, 0), (52, 62), (8, 62)], (255, 150, 40, 120)), circle(30, 70, 29, (255, 170, 60, 100)),
        circle(30, 70, 22, (255, 120, 30), (200, 50, 10), 4), circle(30, 74, 10, (255, 230, 120)), circle(30, 76, 4, (255, 255, 230))]}
    # The coin pickup that rises from a fallen enemy on the battle canvas, and its pick-up sparkle.
    out["battle/coin_pickup"] = {"size": [72, 72], "shapes": [
        circle(36, 36, 34, (90, 60, 0, 90)), circle(36, 34, 30, (245, 197, 24), (166, 124, 0), 5),
        circle(36, 34, 20, None, (255, 228, 120), 3), circle(28, 25, 6, (255, 245, 200))],
        "icon": text("$", "#A67C00", 30, (36, 35))}
    out["battle/coin_sparkle"] = {"size": [110, 110], "shapes": [
        poly(star_points(55, 55, 52, 16), (255, 236, 140, 200)), circle(55, 55, 18, (255, 250, 220, 230))]}
    # The card pickup that may rise from a fallen enemy in the campaign, and its pick-up burst.
    out["battle/card_pickup"] = {"size": [64, 84], "shapes": [
        rrect(4, 6, 58, 78, (40, 20, 60, 90), None, None, 9), rrect(2, 2, 58, 78, (120, 70, 190), (60, 30, 100), 4, 9),
        rrect(9, 9, 44, 64, (168, 120, 232), None, None, 6), poly(star_points(31, 41, 17, 7), (255, 226, 110), (160, 110, 20), 2)]}
    out["battle/card_sparkle"] = {"size": [120, 120], "shapes": [
        poly(star_points(60, 60, 56, 18, 8), (210, 170, 255, 190)), circle(60, 60, 20, (250, 240, 255, 230))]}
    # Status icons over a unit's head.
    for key, colour, kind in (("fx/BurningStatus", (230, 90, 30), "flame"), ("fx/FrozenStatus", (80, 170, 230), "snow"),
                              ("fx/PoisonedStatus", (70, 160, 60), "drop"), ("fx/StunnedStatus", (220, 190, 40), "star")):
        shapes = [circle(12, 12, 11, shade(colour, 0.6), DARK, 2)]
        if kind == "star":
            shapes.append(poly(star_points(12, 12, 8, 3.5), (255, 240, 120)))
        else:
            shapes += [place(s, 0, 0, 1) for s in symbol(kind, 12, 12, 8, colour)]
        out[key] = {"size": [24, 24], "shapes": [fix_widths(s, 0.25) for s in shapes]}
    # Heads-up pieces.
    out["hud/unit_slot"] = {"size": [84, 96], "border": 14, "shapes": [
        rrect(0, 0, 84, 96, (60, 72, 100), (25, 30, 45), 4, 14), rrect(6, 6, 72, 72, (90, 110, 150), None, None, 10)]}
    out["hud/slot_veil"] = {"size": [84, 96], "shapes": [rrect(0, 0, 84, 96, (0, 0, 0, 120), None, None, 14)]}
    out["hud/mana_ball"] = {"size": [170, 170], "shapes": [circle(85, 85, 84, (40, 50, 90), (20, 25, 50), 8)]}
    out["hud/mana_fill"] = {"size": [140, 140], "shapes": [circle(70, 70, 70, (70, 150, 255)), circle(50, 45, 16, (170, 215, 255))]}
    out["hud/elixir_time"] = {"size": [64, 64], "shapes": [
        rrect(22, 4, 20, 12, (140, 100, 60)), poly([(20, 16), (44, 16), (56, 58), (8, 58)], (120, 200, 255), (30, 60, 120), 3),
        circle(32, 40, 10, (255, 255, 255), (30, 60, 120), 2), line(32, 40, 32, 33, (30, 60, 120), 2), line(32, 40, 37, 40, (30, 60, 120), 2)]}
    out["hud/elixir_health"] = {"size": [64, 64], "shapes": [
        rrect(22, 4, 20, 12, (140, 100, 60)), poly([(20, 16), (44, 16), (56, 58), (8, 58)], (240, 90, 110), (120, 20, 40), 3),
        rect(28, 30, 8, 22, (255, 255, 255)), rect(21, 37, 22, 8, (255, 255, 255))]}
    return out


# ---------------------------------------------------------------- battle backgrounds

# Picture layers are drawn at this many art pixels per world unit. A layer
# picture is 32.6 world units wide (the distance between a picture and its
# continuation), so two of them side by side tile.
BG_PPU = 30
BG_WIDTH = 978
# Layer heights in art pixels, farthest first (the sky reaches the top of the view).
BG_HEIGHTS = [480, 240, 150, 105]

# Per background index: sky bands (top to bottom), sun or moon, cloud colour,
# the three silhouettes (far to near), what stands on the near layer, and the
# floor's top (grass, sand, snow...) and soil colours.
BG_THEMES = {
    0: dict(sky=[(92, 150, 214), (120, 176, 230), (156, 200, 238), (196, 226, 242)], sun=(255, 240, 170), moon=False,
            cloud=(255, 255, 255, 215), far=(128, 150, 184), mid=(110, 170, 90), near=(70, 130, 60), deco="bushes",
            top=(96, 160, 70), edge=(74, 130, 54), soil=(108, 84, 52)),
    1: dict(sky=[(110, 170, 196), (138, 192, 212), (170, 212, 222), (204, 230, 228)], sun=(250, 246, 200), moon=False,
            cloud=(240, 248, 248, 200), far=(78, 120, 120), mid=(52, 100, 70), near=(30, 72, 44), deco="pines",
            top=(66, 122, 58), edge=(44, 90, 40), soil=(82, 62, 40)),
    2: dict(sky=[(232, 160, 90), (240, 188, 120), (246, 210, 150), (250, 230, 186)], sun=(255, 250, 220), moon=False,
            cloud=(255, 236, 210, 170), far=(196, 120, 80), mid=(222, 170, 104), near=(120, 150, 70), deco="cacti",
            top=(232, 200, 130), edge=(204, 168, 100), soil=(186, 140, 84)),
    3: dict(sky=[(150, 190, 226), (176, 208, 234), (200, 224, 240), (226, 238, 246)], sun=(255, 255, 236), moon=False,
            cloud=(255, 255, 255, 220), far=(150, 172, 204), mid=(222, 232, 244), near=(60, 96, 90), deco="snowpines",
            top=(240, 246, 252), edge=(200, 216, 232), soil=(120, 130, 150)),
    4: dict(sky=[(120, 60, 60), (170, 90, 72), (212, 138, 108), (236, 180, 140)], sun=(255, 200, 120), moon=False,
            cloud=(90, 70, 70, 150), far=(74, 50, 54), mid=(104, 70, 60), near=(58, 42, 40), deco="rocks",
            top=(96, 74, 66), edge=(200, 80, 30), soil=(60, 44, 42)),
    5: dict(sky=[(26, 32, 70), (40, 52, 104), (62, 76, 130), (96, 104, 150)], sun=(236, 236, 210), moon=True,
            cloud=(120, 130, 170, 120), far=(60, 56, 100), mid=(40, 50, 76), near=(24, 34, 50), deco="trees",
            top=(52, 86, 70), edge=(36, 64, 52), soil=(44, 40, 44)),
}


def bg_ridge(w, h, base, amps, phase, step=20):
    """A closed silhouette whose top repeats every w pixels (whole waves only)."""
    import math
    pts = []
    xs = list(range(0, w, step)) + [w]
    for x in xs:
        y = base
        for k, a in enumerate(amps):
            y -= a * math.sin(2 * math.pi * (k + 1) * x / w + phase * (k + 1))
        pts.append((x, max(2, min(h, y))))
    return [(0, h)] + pts + [(w, h)]


def bg_wrapped(x, w, make):
    """`make(x)` at x and at its two neighbours one picture away (cut off at the edges)."""
    out = []
    for dx in (-w, 0, w):
        out += make(x + dx)
    return out


def bg_sky(t, w, h):
    bands = []
    for i in range(len(t["sky"]) - 1):
        for k in range(3):
            bands.append(mix(t["sky"][i], t["sky"][i + 1], k / 3.0))
    bands.append(t["sky"][-1])
    shapes = [rect(0, i * h / len(bands), w, h / len(bands) + 2, c) for i, c in enumerate(bands)]
    if t["moon"]:
        for i in range(24):
            shapes.append(circle((i * 197) % w + 10, (i * 71) % (h // 2) + 12, 1.6 + (i % 3) * 0.7, (255, 255, 240, 220)))
        shapes += [circle(560, 90, 36, t["sun"]), circle(574, 80, 30, bands[1])]
    else:
        shapes += [circle(560, 110, 52, tuple(t["sun"][:3]) + (70,)), circle(560, 110, 38, t["sun"])]
    for cx, cy, k in ((170, 120, 1.0), (450, 70, 0.8), (860, 160, 0.9)):
        c = t["cloud"]
        shapes += [ellipse(cx, cy, 70 * k, 22 * k, c), ellipse(cx - 30 * k, cy - 12 * k, 36 * k, 22 * k, c),
                   ellipse(cx + 28 * k, cy - 16 * k, 40 * k, 26 * k, c)]
    return shapes


def bg_near(t, w, h):
    kind = t["deco"]
    c = t["near"]
    shapes = [poly(bg_ridge(w, h, h - 26, [6, 4], 0.7), c)]
    def item(x):
        if kind == "pines" or kind == "snowpines":
            out = [rect(x - 4, h - 40, 8, 20, shade(c, 0.7)), poly([(x - 26, h - 34), (x + 26, h - 34), (x, h - 104)], c)]
            if kind == "snowpines":
                out.append(poly([(x - 10, h - 76), (x + 10, h - 76), (x, h - 104)], (244, 248, 252)))
            return out
        if kind == "cacti":
            return [rrect(x - 7, h - 78, 14, 60, c, None, None, 7), rrect(x - 24, h - 62, 10, 26, c, None, None, 5),
                    rect(x - 20, h - 42, 16, 8, c), rrect(x + 14, h - 70, 10, 30, c, None, None, 5), rect(x + 4, h - 46, 16, 8, c)]
        if kind == "rocks":
            return [poly([(x - 34, h - 20), (x - 20, h - 56), (x + 4, h - 66), (x + 30, h - 40), (x + 36, h - 20)], c),
                    line(x - 6, h - 54, x + 8, h - 30, (220, 90, 40), 3)]
        if kind == "trees":
            return [rect(x - 5, h - 50, 10, 30, shade(c, 0.8)), circle(x, h - 66, 26, c)]
        return [ellipse(x, h - 26, 40, 22, c), ellipse(x + 26, h - 20, 28, 16, shade(c, 1.15))]
    for x in (60, 230, 390, 600, 760, 900):
        shapes += bg_wrapped(x, w, item)
    return shapes


def background_sprites(entry):
    t = BG_THEMES.get(entry.get("background", 0), BG_THEMES[0])
    w = BG_WIDTH
    out = {}
    layers = entry.get("layers", [])
    makers = [
        lambda h: bg_sky(t, w, h),
        lambda h: [poly(bg_ridge(w, h, 120, [34, 20, 12], 0.3), t["far"]),
                   poly(bg_ridge(w, h, 140, [20, 10, 6], 1.9), shade(t["far"], 1.12))],
        lambda h: [poly(bg_ridge(w, h, 60, [18, 10], 2.4), t["mid"]), poly(bg_ridge(w, h, 84, [10, 6], 0.9), shade(t["mid"], 0.88))],
        lambda h: bg_near(t, w, h),
    ]
    for i, key in enumerate(layers[:4]):
        h = BG_HEIGHTS[i]
        out[key] = {"size": [w, h], "pixelsPerUnit": BG_PPU, "pivot": [0.5, 0], "shapes": makers[i](h)}
    if entry.get("floor"):
        floor = [rect(0, 0, 100, 100, t["soil"]), rect(0, 0, 100, 34, t["top"]), rect(0, 0, 100, 6, t["edge"]),
                 rect(0, 34, 100, 4, shade(t["soil"], 0.75))]
        for i in range(5):
            floor.append(ellipse(10 + i * 20, 60 + (i % 2) * 18, 5, 2.5, shade(t["soil"], 0.85)))
        out[entry["floor"]] = {"size": [100, 100], "shapes": floor}
    return out


def fix_widths(s, k):
    """Thinner lines and outlines for tiny icons."""
    s = dict(s)
    if s.get("type") == "line":
        s["width"] = r2(max(1.5, s["width"] * k * 2))
    if "outlineWidth" in s:
        s["outlineWidth"] = r2(max(1, s["outlineWidth"] * k * 2))
    return s


# ---------------------------------------------------------------- main

def load(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def write(path, comment, sprites):
    """One sprite per block, one shape per line (small diffs when a drawing changes)."""
    def compact(v):
        return json.dumps(v, ensure_ascii=False, separators=(", ", ": "))
    lines = ["{", '  "comment": %s,' % compact(comment), '  "sprites": {']
    items = sorted(sprites.items())
    for i, (key, sprite) in enumerate(items):
        fields = []
        for name, value in sprite.items():
            if name == "shapes":
                body = ",\n".join("        " + compact(shape) for shape in value)
                fields.append('      "shapes": [\n%s\n      ]' % body)
            else:
                fields.append("      %s: %s" % (compact(name), compact(value)))
        lines.append("    %s: {\n%s\n    }%s" % (compact(key), ",\n".join(fields), "," if i + 1 < len(items) else ""))
    lines += ["  }", "}"]
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


# ---------------------------------------------------------------- world bosses

# Each world's boss is drawn as itself: the figure of a unit of its kind made its
# own (colours, crown, weapon), standing whole before the land of its world, in
# its own glow, framed in gold. Keyed by the picture named in data/bosses.json.
BOSS_LOOKS = {
    "bosses/Grulak": ("Ogre", dict(crownc=(214, 170, 40), cape=(140, 40, 30), skin=(110, 150, 70)),
                      "hills", (120, 170, 215), (90, 140, 60), (255, 210, 90)),
    "bosses/Morgoth": ("Troll", dict(crownc=(90, 90, 100), cape=(70, 70, 85), prop="hammer", skin=(100, 130, 150)),
                       "bridge", (150, 160, 185), (110, 105, 100), (190, 210, 230)),
    "bosses/Asterion": ("Minotaur", dict(crowned=True, crownc=(214, 170, 40), cape=(110, 20, 70), skin=(100, 60, 40)),
                        "columns", (215, 160, 100), (150, 110, 70), (255, 130, 60)),
    "bosses/Kragmor": ("StoneGolem", dict(crownc=(255, 120, 50), eye=(255, 140, 50), skin=(120, 110, 100), cloth=(110, 100, 90)),
                       "mountains", (95, 80, 105), (100, 90, 80), (255, 140, 60)),
    "bosses/Polyphem": ("Cyclops", dict(cape=(60, 110, 140)),
                        "sea", (140, 200, 235), (210, 190, 130), (255, 235, 150)),
    "bosses/Brontes": ("Cyclops", dict(skin=(150, 160, 195), cape=(50, 60, 130), crownc=(250, 240, 120), prop="hammer", cloth=(60, 60, 90)),
                       "storm", (50, 55, 95), (70, 70, 95), (200, 225, 255)),
    "bosses/Yrsa": ("Yeti", dict(crownc=(110, 190, 255), eye=(210, 40, 40), cape=(90, 140, 200)),
                    "snow", (185, 212, 240), (240, 245, 250), (150, 210, 255)),
    "bosses/Gorgath": ("Behemoth", dict(mcolour=(80, 55, 60), mscale=1.3),
                       "flames", (125, 60, 40), (90, 60, 40), (255, 110, 40)),
    "bosses/Hydrania": ("Hydra", dict(cloth=(40, 110, 135), trim=(230, 200, 90)),
                        "sea", (70, 120, 145), (40, 90, 110), (120, 255, 200)),
    "bosses/Ignis": ("Phoenix", dict(cloth=(255, 140, 40), trim=(255, 240, 150)),
                     "flames", (90, 30, 35), (60, 30, 30), (255, 200, 60)),
    "bosses/Hrimthur": ("FrostGiant", dict(crownc=(150, 220, 255), cape=(50, 80, 160), skin=(140, 190, 230)),
                        "peaks", (115, 145, 200), (220, 235, 245), (200, 240, 255)),
    "bosses/Oldroot": ("Treant", dict(crownc=(250, 200, 80), hand=(130, 180, 70), skin=(95, 70, 45)),
                       "forest", (150, 200, 140), (70, 110, 50), (210, 255, 140)),
    "bosses/Zarkhan": ("Manticore", dict(mcolour=(120, 140, 60), mane=(60, 80, 30), tail=(80, 120, 40)),
                       "swamp", (95, 115, 75), (70, 90, 50), (170, 255, 80)),
    "bosses/Sahira": ("Manticore", dict(mcolour=(235, 195, 120), mane=(205, 120, 40), tail=(185, 110, 50), mwings="griffin"),
                      "dunes", (250, 212, 145), (230, 180, 100), (255, 245, 175)),
    "bosses/Belzaroth": ("Demon", dict(crowned=True, crownc=(60, 40, 40), skin=(150, 30, 40), eye=(255, 250, 120)),
                         "flames", (60, 12, 16), (40, 12, 14), (255, 70, 30)),
    "bosses/Vermithrax": ("Dragon", dict(cloth=(60, 45, 85)),
                          "night", (30, 30, 62), (42, 40, 62), (165, 125, 255)),
    "bosses/Kronar": ("Titan", dict(cape=(60, 80, 165), cloth=(190, 190, 200), metal=(200, 205, 215)),
                      "peaks", (160, 190, 232), (200, 200, 212), (255, 232, 120)),
    "bosses/Seraphel": ("Archangel", dict(cloth=(80, 70, 95), trim=(150, 40, 60), metal=(120, 110, 135), hair=(45, 35, 45), wings="stone"),
                        "clouds", (72, 52, 92), (100, 80, 112), (255, 200, 120)),
}

BOSS_SIZE = 256
BOSS_GROUND = 214  # the row the figure stands on


def boss_backdrop(kind, sky, ground, aura):
    """The land of a boss's world behind it, inside a BOSS_SIZE square."""
    S, G = BOSS_SIZE, BOSS_GROUND
    out = [rect(0, 0, S, S, sky), ellipse(S / 2, 70, 150, 60, shade(sky, 1.15))]
    far = shade(ground, 0.8)
    if kind in ("mountains", "peaks"):
        out += [poly([(4, G), (60, 80), (120, G)], far), poly([(90, G), (170, 60), (250, G)], shade(far, 0.9))]
        if kind == "peaks":
            out += [poly([(54, 95), (60, 80), (67, 95)], (245, 248, 252)), poly([(160, 78), (170, 60), (181, 78)], (245, 248, 252))]
    elif kind == "hills":
        out += [ellipse(60, G, 90, 50, far), ellipse(200, G, 100, 60, shade(far, 0.9))]
    elif kind == "bridge":
        out += [rect(4, 150, S - 8, 16, shade(ground, 0.7)), rect(40, 166, 18, 48, shade(ground, 0.6)), rect(198, 166, 18, 48, shade(ground, 0.6))]
    elif kind == "columns":
        for x in (30, 196):
            out += [rect(x, 90, 28, G - 90, shade(ground, 1.3)), rect(x - 6, 82, 40, 10, shade(ground, 1.4))]
    elif kind == "sea":
        out += [rect(4, 150, S - 8, 40, shade(sky, 0.7)), line(20, 165, 70, 165, shade(sky, 1.2), 3), line(150, 175, 220, 175, shade(sky, 1.2), 3)]
    elif kind == "storm":
        out += [ellipse(70, 50, 70, 26, shade(sky, 0.7)), ellipse(190, 44, 80, 28, shade(sky, 0.75)),
                poly([(200, 60), (185, 110), (198, 110), (182, 160), (214, 100), (200, 100), (212, 60)], (250, 240, 130))]
    elif kind == "snow":
        out += [ellipse(80, G, 110, 40, shade(ground, 0.92))]
        for x, y in ((40, 40), (120, 30), (210, 56), (70, 110), (190, 120)):
            out.append(circle(x, y, 4, (255, 255, 255, 220)))
    elif kind == "flames":
        for x, h in ((20, 70), (70, 110), (190, 95), (236, 60)):
            out.append(poly([(x - 24, G), (x - 8, G - h * 0.6), (x, G - h), (x + 10, G - h * 0.55), (x + 24, G)], (255, 110, 30, 200)))
    elif kind == "forest":
        for x, h in ((30, 120), (80, 90), (180, 110), (228, 130)):
            out += [rect(x - 5, G - h * 0.4, 10, h * 0.4, (90, 60, 40)), circle(x, G - h * 0.6, h * 0.3, shade(ground, 0.85))]
    elif kind == "swamp":
        out += [ellipse(70, G - 6, 70, 14, (90, 120, 70)), ellipse(200, G - 10, 60, 12, (90, 120, 70)),
                circle(60, 150, 6, (170, 220, 90, 160)), circle(210, 140, 8, (170, 220, 90, 160))]
    elif kind == "dunes":
        out += [ellipse(70, G, 110, 44, shade(ground, 1.08)), ellipse(210, G + 6, 100, 52, shade(ground, 0.95)), circle(200, 54, 22, (255, 240, 190))]
    elif kind == "night":
        out += [circle(196, 52, 22, (235, 235, 250)), circle(186, 46, 20, sky)]
        for x, y in ((40, 40), (90, 70), (140, 30), (60, 120), (230, 110)):
            out.append(circle(x, y, 2.5, (255, 255, 230)))
    elif kind == "clouds":
        for x, y, r in ((50, 60, 28), (80, 56, 22), (190, 80, 30), (220, 74, 22)):
            out.append(circle(x, y, r, shade(sky, 1.35)))
    out += [rect(0, G, S, S - G, ground), circle(S / 2, 128, 92, hexc(aura, 70)), circle(S / 2, 128, 64, hexc(aura, 60))]
    return out


def boss_sprite(key):
    """A world boss's portrait: its whole figure on its world's land, framed in gold."""
    base, changes, kind, sky, ground, aura = BOSS_LOOKS[key]
    L = dict(UNIT_LOOKS[base], **changes)
    standing = figure(L, "stand", 0)
    x0, y0, x1, y1 = bbox(standing)
    avail_w, avail_h = BOSS_SIZE - 40, BOSS_GROUND - 22
    k = min(avail_w / (x1 - x0), avail_h / (y1 - y0))
    ox = BOSS_SIZE / 2 - (x0 + x1) / 2 * k
    oy = BOSS_GROUND + 4 - y1 * k
    rim = [rect(0, 0, BOSS_SIZE, BOSS_SIZE, None, (214, 170, 40), 10),
           rect(10, 10, BOSS_SIZE - 20, BOSS_SIZE - 20, None, (120, 84, 20), 2)]
    shapes = boss_backdrop(kind, sky, ground, aura) + move(standing, k=k, dx=ox, dy=oy) + rim
    return {"size": [BOSS_SIZE, BOSS_SIZE], "shapes": finish(shapes)}


# ---------------------------------------------------------------- the fairground

BARKER_RED = (200, 40, 48)
BARKER_CREAM = (250, 238, 214)
BARKER_GOLD = (245, 197, 24)
BARKER_HAT = (34, 30, 40)
MOUSTACHE = (92, 52, 30)


def barker(cheerful):
    """The fairground host, 400 x 600: top hat, striped jacket, curled
    moustache and a cane; cheerful he beams with both arms up, idle he leans
    on the cane with a quiet smile."""
    sh = [ellipse(200, 588, 150, 12, (0, 0, 0, 70))]
    # Legs and shoes.
    sh += [rect(150, 430, 42, 145, (46, 40, 60), DARK, 4), rect(208, 430, 42, 145, (46, 40, 60), DARK, 4),
           ellipse(165, 578, 34, 13, (20, 18, 24)), ellipse(235, 578, 34, 13, (20, 18, 24))]
    # Arms behind the jacket's front when raised, in front when leaning.
    if cheerful:
        arms = [line(135, 285, 62, 175, BARKER_RED, 36), line(265, 285, 338, 175, BARKER_RED, 36)]
        hands = [circle(58, 165, 22, (255, 255, 255), DARK, 3), circle(342, 165, 22, (255, 255, 255), DARK, 3)]
        cane = [line(342, 165, 372, 40, (60, 40, 30), 10), circle(372, 36, 12, BARKER_GOLD, (166, 124, 0), 3)]
        sh += arms + cane + hands
    # Jacket: red and cream stripes, gold buttons, lapels.
    sh += [rrect(110, 250, 180, 200, BARKER_RED, DARK, 5, 40)]
    for i, x in enumerate(range(128, 282, 26)):
        sh.append(rect(x, 262, 11, 178, BARKER_CREAM))
    sh += [poly([(170, 252), (200, 330), (230, 252)], (255, 255, 255), DARK, 3),
           poly([(150, 252), (200, 360), (170, 252)], (150, 24, 32)), poly([(250, 252), (200, 360), (230, 252)], (150, 24, 32)),
           circle(200, 380, 8, BARKER_GOLD, (166, 124, 0), 2), circle(200, 410, 8, BARKER_GOLD, (166, 124, 0), 2),
           rect(110, 425, 180, 18, (60, 40, 30), DARK, 3), rect(188, 423, 24, 22, BARKER_GOLD, (166, 124, 0), 3)]
    # Bow tie.
    sh += [poly([(200, 258), (168, 242), (168, 276)], BARKER_GOLD, (166, 124, 0), 3),
           poly([(200, 258), (232, 242), (232, 276)], BARKER_GOLD, (166, 124, 0), 3), circle(200, 258, 8, (220, 150, 10))]
    if not cheerful:
        sh += [line(140, 290, 150, 400, BARKER_RED, 34), line(260, 290, 262, 400, BARKER_RED, 34),
               line(290, 405, 300, 575, (60, 40, 30), 10), circle(292, 400, 14, BARKER_GOLD, (166, 124, 0), 3),
               circle(150, 405, 21, (255, 255, 255), DARK, 3), circle(272, 408, 21, (255, 255, 255), DARK, 3)]
    # Head.
    sh += [rect(182, 225, 36, 30, shade(SKIN, 0.9)), circle(200, 180, 64, SKIN, shade(SKIN, 0.6), 4),
           ellipse(136, 186, 9, 15, shade(SKIN, 0.85)), ellipse(264, 186, 9, 15, shade(SKIN, 0.85))]
    if cheerful:
        sh += [ellipse(178, 168, 9, 11, (255, 255, 255)), circle(178, 170, 5, DARK),
               ellipse(222, 168, 9, 11, (255, 255, 255)), circle(222, 170, 5, DARK),
               line(164, 150, 188, 146, MOUSTACHE, 5), line(212, 146, 236, 150, MOUSTACHE, 5),
               ellipse(200, 218, 24, 18, (120, 20, 30), DARK, 3), ellipse(200, 226, 13, 7, (230, 100, 110)),
               circle(160, 200, 10, (240, 140, 130, 150)), circle(240, 200, 10, (240, 140, 130, 150))]
    else:
        sh += [line(170, 170, 186, 170, DARK, 5), line(214, 170, 230, 170, DARK, 5),
               line(166, 156, 188, 156, MOUSTACHE, 5), line(212, 156, 234, 156, MOUSTACHE, 5),
               line(188, 220, 212, 220, (120, 20, 30), 5)]
    sh += [circle(200, 192, 13, shade(SKIN, 0.85), shade(SKIN, 0.6), 2),
           poly([(200, 200), (150, 196), (128, 178), (140, 206), (196, 212)], MOUSTACHE, DARK, 2),
           poly([(200, 200), (250, 196), (272, 178), (260, 206), (204, 212)], MOUSTACHE, DARK, 2)]
    # Top hat, tipped a little when he cheers.
    tilt = 8 if cheerful else 0
    sh += [poly([(140, 126 - tilt), (150, 30 - tilt), (262, 30 + tilt), (262, 126 + tilt)], BARKER_HAT, DARK, 4),
           poly([(142, 104 - tilt), (262, 104 + tilt), (262, 122 + tilt), (141, 122 - tilt)], BARKER_RED),
           ellipse(200, 128, 100, 15, BARKER_HAT, DARK, 4)]
    return {"size": [400, 600], "shapes": sh}


WHEEL_COLOURS = [(206, 44, 52), (250, 236, 206), (40, 92, 180), (250, 236, 206)]


def clock_point(cx, cy, r, deg):
    """The point `deg` degrees clockwise from straight up, in art pixels (y down)."""
    a = math.radians(deg)
    return (cx + r * math.sin(a), cy - r * math.cos(a))


def slice_points(cx, cy, r, a0, a1, steps=10):
    return [(cx, cy)] + [clock_point(cx, cy, r, a0 + (a1 - a0) * i / steps) for i in range(steps + 1)]


def wheel_sprites():
    """The spin wheel: its face of eight slices (slice k from k x 45 degrees
    clockwise from the top of the art, as the sectors count), the ring of
    lights around it, the pointer, the hub, a sector's glow (one slice
    centred on the top) and the fairground tent behind."""
    out = {}
    c, r = 350, 346
    face = [circle(c, c, r, (60, 30, 20))]
    for k in range(8):
        face.append(poly(slice_points(c, c, r - 6, 45 * k, 45 * k + 45), WHEEL_COLOURS[k % 4], (120, 70, 30), 3))
    for k in range(8):
        x, y = clock_point(c, c, r - 6, 45 * k)
        face.append(line(c, c, x, y, (245, 197, 24), 6))
    out["fairground/wheel"] = {"size": [700, 700], "shapes": face}
    out["fairground/sector_glow"] = {"size": [700, 700], "shapes": [
        poly(slice_points(c, c, r - 8, -22.5, 22.5), (255, 214, 40), (255, 255, 255), 10)]}
    R = 410
    ring = [circle(R, R, R - 2, (150, 24, 32), (70, 10, 16), 8), circle(R, R, R - 34, (245, 197, 24), (166, 124, 0), 6),
            circle(R, R, R - 60, (60, 30, 20))]
    out["fairground/wheel_ring"] = {"size": [2 * R, 2 * R], "shapes": ring}
    out["fairground/bulb_off"] = {"size": [48, 48], "shapes": [
        circle(24, 24, 22, (120, 96, 60), (70, 50, 20), 3), circle(18, 18, 6, (170, 150, 110))]}
    out["fairground/bulb_on"] = {"size": [48, 48], "shapes": [
        circle(24, 24, 23, (255, 240, 150, 150)), circle(24, 24, 18, (255, 236, 120), (230, 170, 20), 3),
        circle(19, 18, 6, (255, 255, 240))]}
    out["fairground/pointer"] = {"size": [120, 150], "shapes": [
        poly([(14, 8), (106, 8), (60, 146)], (245, 197, 24), (120, 80, 0), 6), circle(60, 40, 16, (206, 44, 52), (120, 20, 20), 4)]}
    out["fairground/hub"] = {"size": [200, 200], "shapes": [
        circle(100, 100, 96, (245, 197, 24), (120, 80, 0), 8), circle(100, 100, 60, (206, 44, 52), (120, 20, 20), 6)]
        + [poly(star_points(100, 100, 44, 20), (255, 240, 180))]}
    tent = [rect(0, 0, 480, 270, (120, 22, 30))]
    for i in range(0, 480, 60):
        tent.append(poly([(240, -40), (i, 270), (i + 30, 270)], (236, 214, 170)))
    tent += [rect(0, 230, 480, 40, (70, 40, 30)), rect(0, 226, 480, 6, (245, 197, 24))]
    tent += [circle(40 + 100 * i, 28, 8, (255, 230, 120)) for i in range(5)]
    out["fairground/tent"] = {"size": [480, 270], "shapes": tent}
    return out


def fairground_sprites():
    out = {"fairground/host_cheerful": barker(True), "fairground/host_idle": barker(False)}
    out.update(wheel_sprites())
    out["fairground/bubble"] = {"size": [640, 320], "shapes": [
        poly([(90, 240), (40, 316), (170, 250)], (255, 255, 255), DARK, 5),
        rrect(6, 6, 628, 250, (255, 255, 255), DARK, 6, 70),
        poly([(96, 236), (52, 300), (160, 244)], (255, 255, 255))]}
    return out


# ---------------------------------------------------------------- survival

def survival_sprites():
    """The survival run's own pictures: the gate the waves come out of (the
    enemy side's only building, drawn facing the field like a fortress, which
    is mirrored on that side), the three faces of the start-of-wave countdown
    (three, two, one pips inside a ring, no digits or letters), the reload button of a spent card."""
    out = {}
    w, h = 260, 320
    stone, dark, rock = (84, 70, 92), (40, 30, 46), (60, 50, 66)
    base = h - 2
    shapes = [
        # A cliff of dark rock the gate is cut into.
        poly([(0, base), (0, 90), (30, 40), (80, 18), (150, 10), (210, 30), (250, 70), (w, 120), (w, base)],
             rock, dark, 4),
        poly([(20, base), (24, 120), (60, 70), (120, 56), (180, 70), (226, 118), (236, base)], stone, dark, 3),
        # The arch, glowing from inside where the waves gather.
        poly([(60, base)] + arc_points(130, 150, 70, 180, 360, 14) + [(200, base)], (30, 10, 36), DARK, 5),
        poly([(78, base)] + arc_points(130, 160, 52, 180, 360, 12) + [(182, base)], (150, 40, 170, 200)),
        ellipse(130, 230, 40, 56, (220, 120, 240, 150)),
        # Bars of the raised portcullis and two braziers.
        rect(66, 78, 128, 10, (110, 96, 70), DARK, 2),
    ]
    for k in range(5):
        shapes.append(line(78 + k * 26, 88, 78 + k * 26, 104, (110, 96, 70), 5))
    for bx in (34, 226):
        shapes += [rect(bx - 10, base - 70, 20, 70, (70, 60, 56), DARK, 2),
                   poly([(bx - 16, base - 70), (bx + 16, base - 70), (bx, base - 112)], (255, 150, 40), (180, 70, 20), 2),
                   poly([(bx - 7, base - 72), (bx + 7, base - 72), (bx, base - 96)], (255, 230, 120))]
    out["survival/gate"] = {"size": [w, h], "pivot": [0.5, 0], "shapes": shapes}

    # Countdown faces: three, two, one marks in a ring that closes as the wave nears.
    ring = {3: (90, 170, 255), 2: (250, 200, 60), 1: (240, 90, 70)}
    for n in (3, 2, 1):
        face = [circle(160, 160, 150, (20, 20, 30, 170)),
                circle(160, 160, 138, None, ring[n], 14),
                circle(160, 160, 100 + 12 * n, None, shade(ring[n], 0.7), 6)]
        gap = 72
        x0 = 160 - gap * (n - 1) / 2
        for k in range(n):
            face.append(circle(x0 + k * gap, 160, 28, ring[n], DARK, 4))
        out["survival/countdown_%d" % n] = {"size": [320, 320], "shapes": face}

    # The reload: a round arrow over a gold coin.
    arrow = arc_points(28, 28, 17, 200, 470, 12)
    out["survival/reload"] = {"size": [56, 56], "shapes": [
        circle(28, 28, 27, (250, 200, 60), (150, 100, 10), 3),
        poly(arrow + list(reversed(arc_points(28, 28, 10, 200, 470, 12))), (255, 255, 255), (90, 60, 10), 2),
        poly([(6, 24), (18, 20), (14, 33)], (255, 255, 255), (90, 60, 10), 2)]}
    return out


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    ap.add_argument("--data", default=os.path.join(here, "..", "data"), help="the data folder (default: the source tree's)")
    args = ap.parse_args(argv)
    data = os.path.normpath(args.data)
    art = os.path.join(data, "art")
    os.makedirs(art, exist_ok=True)
    note = "Made by scripts/gen-art.py from the catalogs; edit the script, not this file."

    units = load(os.path.join(data, "units.json"))
    sprites = {}
    all_units = list(units.get("units", [])) + list(units.get("minions", []))
    missing = [u["name"] for u in all_units if u["name"] not in UNIT_LOOKS]
    if missing:
        sys.exit("gen-art.py: no look in UNIT_LOOKS for " + ", ".join(missing))
    for i, u in enumerate(all_units):
        uid = u.get("id", i) if i < len(units.get("units", [])) else 70 + i
        sprites.update(unit_sprites(u, uid))
    write(os.path.join(art, "units.json"), note, sprites)

    cards = load(os.path.join(data, "cards.json"))
    sprites = {}
    for c in cards.get("cards", []):
        key = c.get("cardSprite") or "cards/" + c["cardName"].replace(" ", "")
        sprites[key] = card_sprite(c)
    write(os.path.join(art, "cards.json"), note, sprites)

    forts = load(os.path.join(data, "fortresses.json"))
    write(os.path.join(art, "fortresses.json"), note,
          {"fortresses/" + f["fortressName"]: fortress_sprite(f) for f in forts.get("fortresses", [])})

    online = load(os.path.join(data, "online_assets.json"))
    sprites = {}
    for i, a in enumerate(online.get("avatars", [])):
        sprites[a["avatar"]] = avatar_sprite(a["avatar"], i)
    for i, m in enumerate(online.get("spritesMessages", [])):
        sprites[m["sprite"]] = chat_sprite(m["sprite"], i)
    write(os.path.join(art, "avatars.json"), note, sprites)

    write(os.path.join(art, "battle.json"), note, battle_sprites())
    write(os.path.join(art, "survival.json"), note, survival_sprites())
    write(os.path.join(art, "story.json"), note, story_sprites())
    write(os.path.join(art, "fairground.json"), note, fairground_sprites())

    bosses = load(os.path.join(data, "bosses.json"))
    pictures = [b["picture"] for b in bosses.get("bosses", [])]
    missing = [p for p in pictures if p not in BOSS_LOOKS]
    if missing:
        sys.exit("gen-art.py: no look in BOSS_LOOKS for " + ", ".join(missing))
    write(os.path.join(art, "bosses.json"), note, {p: boss_sprite(p) for p in pictures})

    backgrounds = load(os.path.join(data, "backgrounds.json"))
    sprites = {}
    for b in backgrounds.get("backgrounds", []):
        sprites.update(background_sprites(b))
    write(os.path.join(art, "backgrounds.json"), note, sprites)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
