#!/usr/bin/env python3
"""Writes the campaign map's data: data/map_styles.json (the six map styles,
the 35 stop positions of each along its path, the world motivation texts) and
data/art/map.json (backdrops, path dots, stops, markers, arrow, panels).

The map scrolls horizontally over a style 1080 pixels high. The positions are
made so that the stop of the highest unlocked level is on screen at the
opening scroll of the map (levels 1-10 at the left end, 11-15 in the middle,
16-26 at the right end); data/map_styles.json is checked for that at start.
Python 3 standard library only; the output depends only on this script.

    scripts/gen-map.py [--data DIR]
"""
import argparse
import json
import math
import os
import random

HEIGHT = 1080
VIEW = 1920
MARGIN = 120
STOPS = 35
WHEELS = (6, 13, 20, 27)
KNIVES = (3, 10, 17, 24, 31)

# name, Spanish name, step between stops, ground colour, hill colour,
# decoration colour, path colour, curve
STYLES = [
    ("meadow", "Praderas", 130, (124, 179, 66), (85, 139, 47), (46, 125, 50), (240, 220, 160), "sine"),
    ("desert", "Desierto", 128, (224, 179, 106), (201, 145, 72), (121, 85, 72), (255, 240, 200), "zigzag"),
    ("snow", "Tierras heladas", 126, (221, 232, 240), (176, 196, 214), (84, 110, 122), (120, 144, 156), "double"),
    ("swamp", "Ciénaga", 129, (93, 122, 74), (62, 88, 52), (38, 70, 60), (190, 170, 120), "wander"),
    ("volcano", "Volcanes", 127, (91, 58, 50), (62, 39, 35), (230, 81, 0), (255, 183, 77), "steps"),
    ("coast", "Costa", 125, (79, 163, 199), (240, 216, 150), (2, 119, 189), (255, 248, 225), "arcs"),
]

MOTIVATION = [
    ("¡Ya dominas la mitad de las Praderas! Una batalla extra te espera.",
     "You already rule half of the Meadows! A bonus battle awaits you."),
    ("El Desierto no puede contigo: prueba la batalla extra y gana más premios.",
     "The Desert cannot stop you: try the bonus battle for more prizes."),
    ("Ni el frío te detiene. ¡Lucha la batalla extra de las Tierras heladas!",
     "Not even the cold can stop you. Fight the Frozen Lands bonus battle!"),
    ("Has cruzado media Ciénaga. ¡Una batalla extra para los valientes!",
     "You crossed half the Swamp. A bonus battle for the brave!"),
    ("Los Volcanes tiemblan ante tu ejército. ¡A por la batalla extra!",
     "The Volcanoes tremble before your army. Go for the bonus battle!"),
    ("La Costa es casi tuya. ¡Gana la batalla extra antes del jefe!",
     "The Coast is almost yours. Win the bonus battle before the boss!"),
    ("Mundo 7 a medias y sin rendirte. ¡Hay una batalla extra para ti!",
     "Halfway through World 7 and still going. There is a bonus battle for you!"),
    ("Tus guerreros están en racha. ¡Aprovecha la batalla extra!",
     "Your warriors are on a roll. Make the most of the bonus battle!"),
    ("Quince niveles del Mundo 9 superados. ¡Toca el botón extra!",
     "Fifteen levels of World 9 cleared. Tap the bonus button!"),
    ("¡Diez mundos de leyenda! Una batalla extra te trae más cartas.",
     "Ten legendary worlds! A bonus battle brings you more cards."),
    ("El enemigo ya te teme. ¡Demuestra tu fuerza en la batalla extra!",
     "The enemy fears you now. Show your strength in the bonus battle!"),
    ("Mundo 12 a tus pies. ¡Mejora tu ejército con la batalla extra!",
     "World 12 at your feet. Power up your army with the bonus battle!"),
    ("Cada vez más cerca de la cima. ¡La batalla extra está abierta!",
     "Closer and closer to the top. The bonus battle is open!"),
    ("Tu fortaleza resiste lo que sea. ¡Prueba la batalla extra!",
     "Your fortress withstands anything. Try the bonus battle!"),
    ("Mundo 15 a medias: ¡tus hechizos brillan! Batalla extra disponible.",
     "World 15 halfway: your spells shine! Bonus battle available."),
    ("Pocos llegan hasta aquí. ¡Gana la batalla extra del Mundo 16!",
     "Few make it this far. Win the World 16 bonus battle!"),
    ("Solo quedan dos mundos. ¡No te pierdas la batalla extra!",
     "Only two worlds left. Don't miss the bonus battle!"),
    ("¡El último mundo! Gana la batalla extra y ve a por el gran jefe.",
     "The last world! Win the bonus battle and go for the great boss."),
]


def hexc(rgb, alpha=None):
    r, g, b = (max(0, min(255, int(round(c)))) for c in rgb[:3])
    if alpha is None:
        return "#%02X%02X%02X" % (r, g, b)
    return "#%02X%02X%02X%02X" % (r, g, b, alpha)


def shade(rgb, f):
    if f <= 1:
        return tuple(c * f for c in rgb)
    t = f - 1
    return tuple(c + (255 - c) * t for c in rgb)


def curve(kind, t, rng):
    """Height of the path at t (0..1 along the map), 0..1."""
    if kind == "sine":
        return 0.5 + 0.32 * math.sin(t * math.pi * 5)
    if kind == "zigzag":
        f = (t * 7) % 1.0
        return 0.2 + 0.6 * (2 * f if f < 0.5 else 2 - 2 * f)
    if kind == "double":
        return 0.5 + 0.2 * math.sin(t * math.pi * 8) + 0.15 * math.sin(t * math.pi * 3)
    if kind == "wander":
        return 0.5 + 0.25 * math.sin(t * 13.0) + 0.12 * math.cos(t * 31.0)
    if kind == "steps":
        f = (t * 6) % 1.0
        level = int(t * 6) % 2
        return (0.3 if level else 0.7) + (0.4 if level else -0.4) * max(0.0, (f - 0.7) / 0.3)
    if kind == "arcs":
        return 0.25 + 0.55 * abs(math.sin(t * math.pi * 4))
    raise ValueError(kind)


def level_stop_indexes():
    return [i for i in range(STOPS) if i not in WHEELS and i not in KNIVES]


def opening_scroll(p):
    return 0.0 if p <= 9 else (0.5 if p <= 14 else 1.0)


def stops_for(style_index, step, kind):
    rng = random.Random(1000 + style_index)
    width = 2 * MARGIN + step * (STOPS - 1)
    stops = []
    for i in range(STOPS):
        t = i / (STOPS - 1)
        x = MARGIN + i * step + (rng.randint(-8, 8) if 0 < i < STOPS - 1 else 0)
        y = 200 + 640 * curve(kind, t, rng)
        stops.append([int(round(x)), int(round(y))])
    # The boss stands a little higher up, clear of the bottom edge.
    stops[-1][1] = max(stops[-1][1], 320)
    # Every level's stop is on screen at the map's opening scroll.
    for p, s in enumerate(level_stop_indexes()):
        left = opening_scroll(p) * (width - VIEW)
        x = stops[s][0]
        assert left + 60 <= x <= left + VIEW - 60, (style_index, p, x, left)
    return width, stops


def path_dots(stops, scale_x, scale_y):
    """Dots between consecutive stops, in backdrop art pixels."""
    shapes = []
    for (x0, y0), (x1, y1) in zip(stops, stops[1:]):
        for k in (1, 2):
            t = k / 3
            x = (x0 + (x1 - x0) * t) * scale_x
            y = (HEIGHT - (y0 + (y1 - y0) * t)) * scale_y
            shapes.append({"type": "circle", "center": [round(x, 1), round(y, 1)], "radius": 3.2})
    return shapes


def backdrop(style_index, style, width, stops):
    name, _, _, ground, hill, deco, path, _ = style
    rng = random.Random(77 + style_index)
    art_w, art_h = 1380, 320
    sx, sy = art_w / width, art_h / HEIGHT
    shapes = [{"type": "rect", "fill": hexc(ground)}]
    # Far hills (or dunes, drifts, waves) along the top.
    for k in range(9):
        cx = (k + 0.5) * art_w / 9 + rng.uniform(-30, 30)
        shapes.append({"type": "ellipse", "center": [round(cx), 30], "radii": [rng.randint(90, 140), rng.randint(40, 70)],
                       "fill": hexc(hill)})
    if name == "coast":
        # Sand islands over the sea.
        for k in range(7):
            cx = (k + 0.5) * art_w / 7
            shapes.append({"type": "ellipse", "center": [round(cx), 170], "radii": [110, 90], "fill": hexc(hill)})
    if name == "volcano":
        for k in range(5):
            cx = (k + 0.5) * art_w / 5 + rng.uniform(-40, 40)
            shapes.append({"type": "triangle", "points": [[round(cx - 70), 80], [round(cx + 70), 80], [round(cx), 10]],
                           "fill": hexc(shade(ground, 0.7))})
            shapes.append({"type": "line", "from": [round(cx), 18], "to": [round(cx + rng.uniform(-30, 30)), 300],
                           "width": 4, "color": hexc(deco)})
    if name == "swamp":
        for k in range(10):
            shapes.append({"type": "ellipse", "center": [rng.randint(20, art_w - 20), rng.randint(100, 300)],
                           "radii": [rng.randint(30, 60), rng.randint(10, 20)], "fill": hexc((52, 84, 92))})
    # Decorations: trees, rocks, cacti, pines, reeds, palms (by style colour).
    for k in range(40):
        x = rng.uniform(10, art_w - 10)
        y = rng.uniform(90, art_h - 10)
        r = rng.uniform(6, 11)
        if name in ("meadow", "swamp", "coast"):
            shapes.append({"type": "circle", "center": [round(x, 1), round(y, 1)], "radius": round(r, 1),
                           "fill": hexc(deco)})
        elif name == "snow":
            shapes.append({"type": "triangle", "points": [[round(x - r), round(y + r)], [round(x + r), round(y + r)],
                                                          [round(x), round(y - 1.6 * r)]], "fill": hexc(deco)})
        else:
            shapes.append({"type": "ellipse", "center": [round(x, 1), round(y, 1)], "radii": [round(r), round(r * 0.6)],
                           "fill": hexc(deco)})
    dots = path_dots(stops, sx, sy)
    for d in dots:
        d["fill"] = hexc(path)
        d["outline"] = hexc(shade(path, 0.6))
        d["outlineWidth"] = 1
    shapes.extend(dots)
    return {"comment": "style %d: %s" % (style_index, name), "size": [art_w, art_h], "shapes": shapes}


def stop_art():
    sprites = {}
    sprites["map/stop_level"] = {
        "size": [120, 120],
        "shapes": [
            {"type": "circle", "center": [60, 64], "radius": 56, "fill": "#00000055"},
            {"type": "circle", "center": [60, 58], "radius": 54, "fill": "#FFF3D6", "outline": "#6D4C2F", "outlineWidth": 8},
        ],
    }
    sprites["map/stop_current"] = {
        "size": [120, 120],
        "shapes": [
            {"type": "circle", "center": [60, 58], "radius": 56, "outline": "#FFC107", "outlineWidth": 10},
            {"type": "circle", "center": [60, 58], "radius": 44, "fill": "#FFE082"},
        ],
    }
    sprites["map/stop_locked"] = {
        "size": [120, 120],
        "shapes": [
            {"type": "circle", "center": [60, 58], "radius": 54, "fill": "#8D8D8D", "outline": "#424242", "outlineWidth": 8},
            {"type": "roundrect", "rect": [38, 56, 44, 34], "radius": 6, "fill": "#5D4037"},
            {"type": "circle", "center": [60, 52], "radius": 15, "outline": "#5D4037", "outlineWidth": 6},
        ],
    }
    sprites["map/stop_completed"] = {
        "size": [120, 120],
        "shapes": [
            {"type": "circle", "center": [60, 58], "radius": 54, "fill": "#66BB6A", "outline": "#1B5E20", "outlineWidth": 8},
        ],
        "icon": {"text": "★", "color": "#FFF59D", "size": 54, "at": [60, 56], "outline": "#1B5E20"},
    }
    sprites["map/stop_boss"] = {
        "size": [180, 180],
        "shapes": [
            {"type": "circle", "center": [90, 96], "radius": 84, "fill": "#00000066"},
            {"type": "circle", "center": [90, 88], "radius": 82, "fill": "#B71C1C", "outline": "#3E0000", "outlineWidth": 10},
            {"type": "polygon", "points": [[45, 70], [60, 38], [75, 62], [90, 30], [105, 62], [120, 38], [135, 70]],
             "fill": "#FFC107", "outline": "#8D6E00", "outlineWidth": 3},
            {"type": "circle", "center": [90, 110], "radius": 34, "fill": "#ECEFF1"},
            {"type": "circle", "center": [77, 106], "radius": 8, "fill": "#263238"},
            {"type": "circle", "center": [103, 106], "radius": 8, "fill": "#263238"},
            {"type": "rect", "rect": [78, 128, 24, 10], "fill": "#263238"},
        ],
    }
    sprites["map/stop_base"] = {
        "size": [120, 120],
        "shapes": [
            {"type": "circle", "center": [60, 58], "radius": 50, "fill": "#9E9E9E", "outline": "#616161", "outlineWidth": 6},
        ],
    }
    # The wheel: eight coloured wedges.
    wedges = []
    colours = ["#E53935", "#FFC107", "#43A047", "#1E88E5", "#8E24AA", "#FB8C00", "#00ACC1", "#D81B60"]
    for k in range(8):
        a0 = k * math.pi / 4
        a1 = (k + 1) * math.pi / 4
        wedges.append({"type": "triangle", "points": [[60, 58], [round(60 + 50 * math.cos(a0), 1), round(58 + 50 * math.sin(a0), 1)],
                                                      [round(60 + 50 * math.cos(a1), 1), round(58 + 50 * math.sin(a1), 1)]],
                       "fill": colours[k]})
    sprites["map/spin_wheel"] = {
        "size": [120, 120],
        "shapes": [{"type": "circle", "center": [60, 58], "radius": 56, "fill": "#FFFFFF", "outline": "#5D4037", "outlineWidth": 6}]
        + wedges + [{"type": "circle", "center": [60, 58], "radius": 10, "fill": "#FFFFFF", "outline": "#5D4037", "outlineWidth": 3}],
    }
    sprites["map/spin_pointer"] = {
        "size": [40, 40],
        "shapes": [{"type": "triangle", "points": [[4, 4], [36, 4], [20, 36]], "fill": "#FFFFFF", "outline": "#5D4037",
                    "outlineWidth": 3}],
    }
    sprites["map/knife_target"] = {
        "size": [120, 120],
        "shapes": [
            {"type": "circle", "center": [60, 58], "radius": 54, "fill": "#C62828", "outline": "#4E342E", "outlineWidth": 6},
            {"type": "circle", "center": [60, 58], "radius": 38, "fill": "#FFFFFF"},
            {"type": "circle", "center": [60, 58], "radius": 24, "fill": "#C62828"},
            {"type": "circle", "center": [60, 58], "radius": 9, "fill": "#FFFFFF"},
            {"type": "line", "from": [92, 18], "to": [64, 52], "width": 7, "color": "#B0BEC5"},
            {"type": "line", "from": [100, 10], "to": [90, 22], "width": 9, "color": "#5D4037"},
        ],
    }
    sprites["map/arrow"] = {
        "size": [80, 100],
        "shapes": [
            {"type": "rect", "rect": [26, 4, 28, 50], "fill": "#FFC107", "outline": "#8D6E00", "outlineWidth": 4},
            {"type": "triangle", "points": [[6, 48], [74, 48], [40, 96]], "fill": "#FFC107", "outline": "#8D6E00",
             "outlineWidth": 4},
        ],
    }
    sprites["map/epic_frame"] = {
        "comment": "the replay-lap frame round the map, drawn sliced",
        "size": [256, 256],
        "border": 64,
        "shapes": [
            {"type": "rect", "rect": [0, 0, 256, 256], "outline": "#7B1FA2CC", "outlineWidth": 40},
            {"type": "rect", "rect": [30, 30, 196, 196], "outline": "#FFD54FCC", "outlineWidth": 8},
        ],
    }
    sprites["map/world_banner"] = {
        "size": [640, 120],
        "border": 40,
        "shapes": [
            {"type": "polygon", "points": [[0, 20], [60, 20], [60, 100], [0, 100], [24, 60]], "fill": "#8D6E63"},
            {"type": "polygon", "points": [[640, 20], [580, 20], [580, 100], [640, 100], [616, 60]], "fill": "#8D6E63"},
            {"type": "roundrect", "rect": [40, 8, 560, 96], "radius": 18, "fill": "#D84315", "outline": "#5D1F0B",
             "outlineWidth": 6},
        ],
    }
    sprites["map/bonus"] = {
        "size": [200, 200],
        "shapes": [
            {"type": "circle", "center": [100, 104], "radius": 94, "fill": "#00000055"},
            {"type": "circle", "center": [100, 96], "radius": 92, "fill": "#FFB300", "outline": "#8D5A00", "outlineWidth": 10},
            {"type": "circle", "center": [100, 96], "radius": 70, "outline": "#FFF8E1", "outlineWidth": 5},
        ],
        "icon": {"text": "★", "color": "#FFFFFF", "size": 96, "at": [100, 92], "outline": "#8D5A00"},
    }
    sprites["map/slot"] = {
        "size": [128, 160],
        "border": 24,
        "shapes": [
            {"type": "roundrect", "rect": [0, 0, 128, 160], "radius": 18, "fill": "#00000033", "outline": "#6D4C2F",
             "outlineWidth": 4},
        ],
    }
    sprites["map/card_frame"] = {
        "size": [128, 160],
        "border": 24,
        "shapes": [
            {"type": "roundrect", "rect": [0, 0, 128, 160], "radius": 18, "fill": "#FFF8E1", "outline": "#5D4037",
             "outlineWidth": 6},
        ],
    }
    sprites["map/star_button"] = {
        "size": [96, 96],
        "shapes": [{"type": "polygon", "points": star_points(48, 50, 44, 19), "fill": "#FFC107", "outline": "#8D6E00",
                    "outlineWidth": 4}],
    }
    return sprites


def star_points(cx, cy, outer, inner):
    pts = []
    for k in range(10):
        r = outer if k % 2 == 0 else inner
        a = -math.pi / 2 + k * math.pi / 5
        pts.append([round(cx + r * math.cos(a), 1), round(cy + r * math.sin(a), 1)])
    return pts


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser()
    parser.add_argument("--data", default=os.path.join(here, "..", "data"))
    args = parser.parse_args()

    styles = []
    sprites = {}
    for i, style in enumerate(STYLES):
        name, name_es, step, ground, *_rest, kind = style
        width, stops = stops_for(i, step, kind)
        key = "map/backdrop/" + name
        styles.append({"name": name, "nameES": name_es, "width": width, "ground": hexc(ground), "backdrop": key,
                       "stops": stops})
        sprites[key] = backdrop(i, style, width, stops)
    sprites.update(stop_art())

    data = {
        "_comment": "Written by scripts/gen-map.py. The six map styles of the campaign map (world w uses style "
                    "w mod 6) with their 35 stops in path order, [x, y] in pixels from the bottom-left of a map "
                    "1080 pixels high; and one motivation text per world.",
        "styles": styles,
        "motivationTexts": [{"textES": es, "textEN": en} for es, en in MOTIVATION],
    }
    with open(os.path.join(args.data, "map_styles.json"), "w", encoding="utf-8") as f:
        f.write(json.dumps(data, ensure_ascii=False, indent=1))
        f.write("\n")
    art = {"comment": "The campaign map. Written by scripts/gen-map.py (edit the script, not this file). "
                      "Format: data/art/README.md",
           "sprites": sprites}
    with open(os.path.join(args.data, "art", "map.json"), "w", encoding="utf-8") as f:
        f.write(json.dumps(art, ensure_ascii=False, indent=1))
        f.write("\n")


if __name__ == "__main__":
    main()
