#!/usr/bin/env python3
"""Writes the drawings of the game's content sprites into data/art/.

Reads data/units.json, cards.json, fortresses.json and online_assets.json and
writes data/art/units.json, cards.json, fortresses.json, avatars.json,
battle.json (the battlefield, shots, status icons and heads-up pieces) and,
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


def initials(name):
    """'FireArcher' -> 'FA', 'Swordsman' -> 'Sw'."""
    caps = re.findall(r"[A-Z][a-z]*|[0-9]+", name)
    if len(caps) >= 2:
        return (caps[0][0] + caps[1][0]).upper()
    return name[:2].capitalize() if name else "?"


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
                s[k] = hexc(mix(parse_hex(s[k]), toward, t))
        out.append(s)
    return out


def parse_hex(h):
    h = h.lstrip("#")
    return tuple(int(h[i:i + 2], 16) for i in (0, 2, 4))


# ---------------------------------------------------------------- units

def humanoid(w, h, colour, scale=1.0, robe=False):
    """Legs, torso, arms and head of a figure facing right, feet at the bottom."""
    cx = w * 0.45
    s = scale
    dark = shade(colour, 0.55)
    shapes = []
    if robe:
        shapes.append(poly([(cx - 22 * s, h - 2), (cx + 22 * s, h - 2), (cx + 10 * s, h - 62 * s), (cx - 10 * s, h - 62 * s)],
                           colour, dark, 2))
    else:
        shapes.append(rect(cx - 12 * s, h - 28 * s, 9 * s, 27 * s, shade(colour, 0.45)))
        shapes.append(rect(cx + 3 * s, h - 28 * s, 9 * s, 27 * s, shade(colour, 0.45)))
        shapes.append(rrect(cx - 17 * s, h - 64 * s, 34 * s, 40 * s, colour, dark, 2, 8 * s))
    shapes.append(circle(cx, h - 76 * s, 13 * s, SKIN, shade(SKIN, 0.6), 2))
    return shapes, cx


def helmet(cx, top, s, colour):
    return [poly([(cx - 14 * s, top + 12 * s), (cx + 14 * s, top + 12 * s), (cx + 11 * s, top), (cx - 11 * s, top)],
                 colour, shade(colour, 0.6), 2)]


def unit_shapes(u, uid):
    role, kind = u.get("role", "melee"), u.get("unitType", "Infantry")
    flying = bool(u.get("flyingUnit", False))
    colour = unit_colour(uid)
    dark, light = shade(colour, 0.5), shade(colour, 1.45)
    epic = kind == "Epic"
    minion = role == "minion"
    if epic:
        w, h, s = 150, 150, 1.45
    elif minion:
        w, h, s = 70, 70, 0.7
    elif role == "siege":
        w, h, s = 130, 100, 1.0
    else:
        w, h, s = 90, 100, 1.0
    shapes = []
    letter_at = None
    letter_size = 20 * s

    if flying:
        # Wings behind the body, spread up and back.
        wx, wy = w * 0.42, h - 60 * s
        shapes.append(poly([(wx, wy), (wx - 40 * s, wy - 34 * s), (wx - 30 * s, wy - 6 * s), (wx - 44 * s, wy + 4 * s),
                            (wx - 8 * s, wy + 14 * s)], light, dark, 2))
        shapes.append(poly([(wx + 4 * s, wy), (wx + 30 * s, wy - 38 * s), (wx + 26 * s, wy - 8 * s), (wx + 10 * s, wy + 12 * s)],
                           shade(light, 1.2), dark, 2))

    if role == "siege":
        # A throwing engine: frame, wheels, arm with a stone.
        shapes += [rect(12, h - 44, 100, 16, WOOD, shade(WOOD, 0.55), 2),
                   line(30, h - 44, 84, h - 86, shade(WOOD, 0.8), 8),
                   circle(88, h - 90, 11, (150, 150, 150), (80, 80, 80), 2),
                   poly([(50, h - 44), (62, h - 74), (74, h - 44)], shade(WOOD, 0.85), shade(WOOD, 0.5), 2),
                   circle(30, h - 16, 15, colour, dark, 3), circle(94, h - 16, 15, colour, dark, 3),
                   circle(30, h - 16, 4, dark), circle(94, h - 16, 4, dark)]
        letter_at = (62, h - 36)
        letter_size = 16
    elif role == "kamikaze":
        # A walking barrel with a lit fuse.
        shapes += [rect(30, h - 22, 9, 21, dark), rect(51, h - 22, 9, 21, dark),
                   rrect(18, h - 80, 54, 62, WOOD, shade(WOOD, 0.5), 3, 14),
                   rect(18, h - 70, 54, 6, shade(colour, 0.8)), rect(18, h - 36, 54, 6, shade(colour, 0.8)),
                   line(45, h - 80, 54, h - 94, (60, 50, 40), 3), circle(56, h - 96, 5, (255, 170, 40))]
        letter_at = (45, h - 50)
    elif role == "minion":
        body, cx = humanoid(w, h, colour, s)
        shapes += body
        shapes += [poly([(cx - 9, h - 58), (cx - 5, h - 68), (cx - 2, h - 58)], dark),
                   poly([(cx + 2, h - 58), (cx + 5, h - 68), (cx + 9, h - 58)], dark)]
        letter_at = (cx, h - 30)
        letter_size = 13
    else:
        body, cx = humanoid(w, h, colour, s, robe=(role == "sorcerer"))
        shapes += body
        head_top = h - 89 * s
        if role == "sorcerer":
            shapes += [poly([(cx - 15 * s, head_top + 8 * s), (cx + 15 * s, head_top + 8 * s), (cx + 4 * s, head_top - 22 * s)],
                            dark, shade(dark, 0.6), 2),
                       line(cx + 24 * s, h - 4, cx + 24 * s, h - 86 * s, WOOD, 4),
                       circle(cx + 24 * s, h - 90 * s, 8 * s, (170, 110, 255), (90, 40, 160), 2)]
            letter_at = (cx, h - 34 * s)
        elif epic:
            # Horns, a broad chest and a big emblem with the initials.
            shapes += [poly([(cx - 10 * s, head_top + 6 * s), (cx - 22 * s, head_top - 10 * s), (cx - 4 * s, head_top + 2 * s)],
                            (235, 225, 200), (120, 110, 90), 2),
                       poly([(cx + 10 * s, head_top + 6 * s), (cx + 22 * s, head_top - 10 * s), (cx + 4 * s, head_top + 2 * s)],
                            (235, 225, 200), (120, 110, 90), 2),
                       circle(cx, h - 44 * s, 16 * s, light, dark, 3)]
            if role == "ranged":
                shapes.append(circle(cx + 36 * s, h - 70 * s, 10 * s, (255, 150, 40), (200, 60, 20), 3))
            else:
                shapes.append(line(cx + 26 * s, h - 20 * s, cx + 40 * s, h - 84 * s, STEEL, 6 * s))
            letter_at = (cx, h - 44 * s)
            letter_size = 18 * s
        elif role in ("ranged", "shotgun"):
            shapes += helmet(cx, head_top, s, dark)
            if role == "shotgun":
                shapes += [rect(cx + 4, h - 56, 40, 9, (70, 60, 55), DARK, 1),
                           rect(cx + 40, h - 58, 6, 13, (60, 60, 60))]
            else:
                # Bow: a crescent in front, a string and an arrow.
                bx = cx + 22
                outer = arc_points(bx - 18, h - 52, 30, -70, 70)
                inner = list(reversed(arc_points(bx - 22, h - 52, 28, -62, 62)))
                shapes += [poly(outer + inner, WOOD, shade(WOOD, 0.5), 1),
                           line(outer[0][0], outer[0][1], outer[-1][0], outer[-1][1], "#EEEEEE", 1.5),
                           line(cx - 2, h - 52, bx + 14, h - 52, (110, 80, 50), 2),
                           poly([(bx + 14, h - 57), (bx + 24, h - 52), (bx + 14, h - 47)], STEEL, DARK, 1),
                           poly([(cx - 22, h - 66), (cx - 12, h - 66), (cx - 17, h - 84)], shade(colour, 0.7), dark, 1)]
            letter_at = (cx - 1, h - 44)
        else:
            shapes += helmet(cx, head_top, s, STEEL)
            # Sword over the shoulder and a shield in front with the initials.
            shapes += [line(cx + 10, h - 50, cx + 26, h - 92, STEEL, 4), line(cx + 6, h - 56, cx + 16, h - 48, WOOD, 4),
                       poly([(cx + 8, h - 66), (cx + 36, h - 66), (cx + 36, h - 44), (cx + 22, h - 26), (cx + 8, h - 44)],
                            light, dark, 3)]
            letter_at = (cx + 22, h - 50)
            letter_size = 17
    icon = text(initials(u["name"]), "#FFFFFF", letter_size, letter_at, outline=DARK)
    # The sprite's centre stands half a unit above the feet (the animator's place).
    pivot = [0.5, round(50.0 / h, 4)] if h != 100 else None
    return w, h, shapes, icon, pivot


def unit_sprites(u, uid):
    name = u["name"]
    key = u.get("unitPrefabRef") or "units/" + name
    w, h, shapes, icon, pivot = unit_shapes(u, uid)
    colour = unit_colour(uid)
    out = {}
    # No letters on the battlefield drawings: a figure facing left is the
    # mirror image of the one facing right, and letters must never be read
    # backwards. The initials stay on the army icon only.
    body = {"size": [w, h], "shapes": shapes}
    if pivot:
        body["pivot"] = pivot
    out[key] = body
    frozen = {"size": [w, h], "shapes": tinted(shapes, ICE, 0.6) + [
        line(w * 0.2, h * 0.3, w * 0.35, h * 0.5, "#FFFFFFB0", 2), line(w * 0.6, h * 0.2, w * 0.7, h * 0.45, "#FFFFFFB0", 2)]}
    if pivot:
        frozen["pivot"] = pivot
    out[u.get("frozenImageRef") or key + "/frozen"] = frozen
    # Army-button icon: a framed portrait in the unit's colour.
    portrait = [rrect(2, 2, 124, 124, shade(colour, 0.6), shade(colour, 0.35), 5, 18)]
    k = min(112.0 / w, 112.0 / h)
    ox, oy = (128 - w * k) / 2, 128 - h * k - 6
    for sh in shapes:
        portrait.append(place(sh, ox, oy, k))
    out[u.get("icoPrefabRef") or key + "/icon"] = {
        "size": [128, 128], "shapes": portrait,
        "label": text(initials(name), "#FFFFFF", 30, (104, 22), outline=DARK)}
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

def avatar_sprite(key, index):
    name = key.split("/")[-1]
    colour = hsv(index * 0.618033988749895 + 0.05, 0.55, 0.8)
    dark = shade(colour, 0.5)
    parts = name.split("_")
    letters = "".join(p[0] for p in parts[:2]).upper()
    shapes = [circle(64, 64, 62, shade(colour, 1.3), dark, 5),
              ellipse(64, 118, 44, 30, colour, dark, 3),
              circle(64, 58, 26, SKIN, shade(SKIN, 0.6), 3),
              poly([(36, 52), (92, 52), (86, 30), (64, 22), (42, 30)], dark, shade(dark, 0.6), 2)]
    if index >= 12:  # the later avatars wear a crown
        shapes.append(poly([(42, 30), (46, 12), (54, 24), (64, 8), (74, 24), (82, 12), (86, 30)], (245, 200, 60), (150, 110, 10), 2))
    return {"size": [128, 128], "shapes": shapes, "label": text(letters, "#FFFFFF", 22, (64, 110), outline=DARK)}


CHAT_TEXT = {"hello": "Hi!", "good_luck": "GL", "well_played": "WP", "thanks": "TY", "oops": "Oops", "laugh": "Ha!",
             "wow": "Wow", "hurry": "Go!", "rematch": "Again", "ready": "OK", "sorry": "Sry", "bye": "Bye"}


def chat_sprite(key, index):
    name = key.split("/")[-1]
    colour = hsv(index * 0.083 + 0.55, 0.35, 0.97)
    return {"size": [112, 96], "shapes": [rrect(4, 4, 104, 70, colour, shade(colour, 0.5), 4, 22),
                                          poly([(24, 70), (46, 70), (18, 92)], colour, shade(colour, 0.5), 3)],
            "icon": text(CHAT_TEXT.get(name, name[:4].capitalize()), shade(colour, 0.3), 30, (56, 39))}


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

    backgrounds = load(os.path.join(data, "backgrounds.json"))
    sprites = {}
    for b in backgrounds.get("backgrounds", []):
        sprites.update(background_sprites(b))
    write(os.path.join(art, "backgrounds.json"), note, sprites)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
