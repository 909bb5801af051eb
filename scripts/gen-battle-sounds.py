#!/usr/bin/env python3
"""Writes data/audio/battle_units.json and data/audio/battle_spells.json.

The battle's sounds are built from a few recipes (a swing, a clash, a thud, a
twang, a shimmer, an explosion...), each a mix of layers in the synthesizer's
format (data/audio/README.md). A family of a unit kind is one recipe played
with small changes of pitch, length and brightness, so a crowd does not drone.
Run from the repository root: scripts/gen-battle-sounds.py
"""
import json
import os


def env(attack=0.002, decay=0.05, sustain=0.0, release=0.02):
    return {"attack": attack, "decay": decay, "sustain": sustain, "release": release}


def note(wave, freq, dur, vol, envelope=None, lowpass=None, delay=None):
    n = {"wave": wave, "frequency": freq, "duration": round(dur, 3), "volume": round(vol, 3)}
    if wave == "noise":
        del n["frequency"]
    n["envelope"] = envelope or env(decay=dur * 0.8)
    if lowpass is not None:
        n["lowpass"] = lowpass
    if delay:
        n["delay"] = round(delay, 3)
    return n


def mix(*layers, comment=None):
    c = {"layers": [l for l in layers if l]}
    if comment:
        c["comment"] = comment
    return c


def r(x):
    return round(x, 1)


# --- recipes: v is the member's variation, 0, 1, 2... ---

def swing(v, depth=1.0):
    """A blade cutting the air: filtered noise whose brightness rises and falls."""
    d = (0.16 + 0.03 * v) * (1.3 if depth > 1 else 1)
    lo, hi = 500 / depth + 120 * v, 2600 / depth + 300 * v
    return mix(note("noise", None, d, 0.55, env(attack=d * 0.45, decay=d * 0.5, release=0.03), [r(lo), r(hi)]),
               note("noise", None, d * 0.6, 0.25, env(attack=d * 0.3, decay=d * 0.3, release=0.02), [r(hi), r(lo)],
                    delay=d * 0.4))


def clash(v):
    """Steel on steel: a bright crack, two ringing partials and a body thump."""
    f = 1900 + 260 * v
    return mix(note("noise", None, 0.05, 0.6, env(decay=0.04), 5000),
               note("sine", [f, f * 0.98], 0.32, 0.22, env(decay=0.3)),
               note("sine", [f * 1.52, f * 1.5], 0.22, 0.14, env(decay=0.2)),
               note("sine", [160 - 15 * v, 70], 0.08, 0.45, env(decay=0.07)))


def crunch(v):
    """A heavy weapon landing: a deep thump, a crunch of armour, a dull ring."""
    return mix(note("sine", [110 - 10 * v, 40], 0.22, 0.8, env(decay=0.2)),
               note("noise", None, 0.14, 0.55, env(decay=0.12), [1400 - 150 * v, 300]),
               note("saw", [75 + 8 * v, 55], 0.12, 0.25, env(decay=0.1), 600),
               note("sine", [720 + 90 * v, 700], 0.3, 0.08, env(decay=0.28)))


def talon(v):
    """A diving strike: a short swoop into a sharp scratch."""
    return mix(note("noise", None, 0.1, 0.4, env(attack=0.05, decay=0.05), [800, 3000 + 300 * v]),
               note("noise", None, 0.06, 0.5, env(decay=0.05), 6000, delay=0.09),
               note("sine", [300 + 30 * v, 120], 0.07, 0.4, env(decay=0.06), delay=0.09))


def thud(v, big=False):
    """A body falling: a low thump and a dull rustle, with a short breath out."""
    s = 1.4 if big else 1.0
    return mix(note("sine", [100 - 10 * v, 38], 0.28 * s, 0.85, env(decay=0.26 * s)),
               note("noise", None, 0.22 * s, 0.45, env(decay=0.2 * s), [700 - 80 * v, 150]),
               note("saw", [170 - 20 * v, 85 - 10 * v], 0.38, 0.16,
                    env(attack=0.04, decay=0.3, release=0.05), [900, 300]))


def twang(v):
    """A bow loosed: the string's twang, a pluck click and the arrow leaving."""
    f = 210 + 25 * v
    return mix(note("noise", None, 0.012, 0.5, env(decay=0.01), 3500),
               note("triangle", [f, f * 0.85], 0.28, 0.5, env(decay=0.26)),
               note("saw", [f * 2, f * 1.7], 0.12, 0.14, env(decay=0.1), 1800),
               note("noise", None, 0.12, 0.18, env(attack=0.03, decay=0.08), [2500, 5000], delay=0.03))


def conjure(v):
    """A spell gathered: a rising shimmer of bell tones over a breath of air."""
    base = 660 + 110 * v
    return mix(note("sine", [base, base * 1.5], 0.35, 0.25, env(attack=0.05, decay=0.3)),
               note("sine", [base * 1.5, base * 2], 0.3, 0.16, env(attack=0.05, decay=0.25), delay=0.06),
               note("triangle", [base * 2.5, base * 3], 0.2, 0.08, env(attack=0.02, decay=0.18), delay=0.12),
               note("noise", None, 0.35, 0.12, env(attack=0.1, decay=0.25), [2000, 7000]))


def creak(v):
    """A siege engine's arm released: a wooden creak, then the heavy throw."""
    return mix(note("saw", [90 + 10 * v, 60], 0.16, 0.35, env(attack=0.02, decay=0.14), 500),
               note("sine", [85, 45], 0.18, 0.7, env(decay=0.16), delay=0.14),
               note("noise", None, 0.3, 0.4, env(attack=0.08, decay=0.2), [250, 900], delay=0.14))


def fuse(v):
    """A lit fuse: a hiss that grows, with a spark's crackle."""
    return mix(note("noise", None, 0.45, 0.3, env(attack=0.3, decay=0.15, sustain=0.4), 7000),
               note("noise", None, 0.03, 0.4, env(decay=0.025), 3000, delay=0.1),
               note("noise", None, 0.03, 0.35, env(decay=0.025), 3000, delay=0.27))


def flaps(v):
    """Wings: three beats of soft air."""
    beats = [note("noise", None, 0.12, 0.5, env(attack=0.04, decay=0.08), [300, 1100], delay=0.17 * i)
             for i in range(3)]
    return mix(*beats)


def explosion(size, bright=3000):
    """A blast: a crack, a falling roar and a sub-bass boom."""
    return mix(note("noise", None, 0.04, 0.5, env(decay=0.035), 6000),
               note("noise", None, 0.9 * size, 0.5, env(decay=0.85 * size), [bright, 150]),
               note("sine", [70, 28], 0.7 * size, 0.55, env(decay=0.65 * size)),
               note("sine", [45, 25], 0.9 * size, 0.25, env(attack=0.05, decay=0.8 * size)))


def thunk(freq=180, vol=0.6):
    """An arrow biting: a wooden knock and a short scrape."""
    return mix(note("sine", [freq, freq * 0.45], 0.07, vol, env(decay=0.06)),
               note("noise", None, 0.04, vol * 0.7, env(decay=0.035), 1800),
               note("triangle", [freq * 4, freq * 3.6], 0.09, vol * 0.18, env(decay=0.08)))


def whoosh(dur, lo, hi, vol=0.35):
    return mix(note("noise", None, dur, vol, env(attack=dur * 0.5, decay=dur * 0.45, release=0.03), [lo, hi]))


def chord(freqs, dur, vol, step=0.0, wave="sine", attack=0.02, air=0.0):
    layers = [note(wave, [f, f], dur - step * i, vol, env(attack=attack, decay=dur - step * i - attack), delay=step * i)
              for i, f in enumerate(freqs)]
    if air:
        layers.append(note("noise", None, dur, air, env(attack=dur * 0.3, decay=dur * 0.6), [3000, 8000]))
    return mix(*layers)


# --- the unit families (the counts are those of game/scenes/BattleSounds.cpp) ---

def units():
    clips = {}

    def family(kind, what, n, recipe):
        for i in range(n):
            clips["units/%s_%s_%d" % (kind, what, i + 1)] = recipe(i)

    family("melee", "attack", 3, swing)
    family("melee", "blow", 3, clash)
    family("melee", "death", 2, thud)
    family("heavy", "attack", 3, lambda v: swing(v, depth=1.8))
    family("heavy", "blow", 3, crunch)
    family("heavy", "death", 2, lambda v: thud(v, big=True))
    family("ranged", "attack", 3, twang)
    family("ranged", "death", 2, thud)
    family("magic", "attack", 2, conjure)
    family("magic", "death", 2, lambda v: mix(*thud(v)["layers"], *conjure(v + 2)["layers"][:1]))
    family("siege", "attack", 2, creak)
    family("siege", "death", 2, lambda v: mix(note("noise", None, 0.5, 0.6, env(decay=0.45), [900, 120]),
                                               note("sine", [70 - 8 * v, 30], 0.45, 0.8, env(decay=0.4)),
                                               note("saw", [140, 60], 0.3, 0.2, env(decay=0.28), 500, delay=0.08)))
    family("kamikaze", "attack", 1, fuse)
    family("kamikaze", "death", 1, lambda v: thud(v))
    family("flyer", "attack", 3, lambda v: whoosh(0.22 + 0.03 * v, 350 + 80 * v, 1700 + 200 * v, 0.5))
    family("flyer", "blow", 3, talon)
    family("flyer", "death", 2, lambda v: mix(note("noise", None, 0.25, 0.45, env(attack=0.05, decay=0.2), [1800, 300]),
                                               *thud(v)["layers"]))
    clips["units/flyer_enter_1"] = flaps(0)

    clips["shots/arrow_fly"] = whoosh(0.14, 2200, 5000, 0.3)
    clips["shots/arrow_hit"] = thunk()
    clips["shots/pellet_fly"] = mix(note("noise", None, 0.09, 0.7, env(decay=0.08), [4000, 900]),
                                    note("sine", [160, 50], 0.1, 0.6, env(decay=0.09)))
    clips["shots/pellet_hit"] = mix(note("noise", None, 0.025, 0.5, env(decay=0.02), 5000),
                                    note("sine", [900, 500], 0.03, 0.2, env(decay=0.025)))
    clips["shots/stone_fly"] = whoosh(0.5, 200, 900, 0.45)
    clips["shots/stone_hit"] = mix(note("sine", [75, 32], 0.45, 0.9, env(decay=0.4)),
                                   note("noise", None, 0.5, 0.6, env(decay=0.45), [1400, 200]),
                                   note("noise", None, 0.2, 0.25, env(decay=0.18), 3000, delay=0.12))
    clips["shots/bolt_fly"] = mix(note("saw", [1200, 300], 0.22, 0.3, env(decay=0.2), 3000),
                                  note("sine", [1760, 1320], 0.22, 0.15, env(decay=0.2)),
                                  note("noise", None, 0.22, 0.15, env(attack=0.05, decay=0.15), [3000, 7000]))
    clips["shots/bolt_hit"] = mix(note("noise", None, 0.3, 0.5, env(decay=0.28), [6000, 800]),
                                  note("sine", [660, 1320], 0.3, 0.25, env(decay=0.28)),
                                  note("sine", [990, 1980], 0.25, 0.12, env(decay=0.22), delay=0.04))
    clips["shots/barrel_blast"] = explosion(1.0)

    clips["rain/arrow_fall"] = mix(note("noise", None, 0.2, 0.35, env(attack=0.1, decay=0.1), [3000, 6500]),
                                   note("sine", [2600, 1700], 0.2, 0.06, env(attack=0.1, decay=0.1)))
    clips["rain/arrow_land"] = thunk(210, 0.45)
    clips["rain/fire_fall"] = mix(note("noise", None, 0.3, 0.45, env(attack=0.15, decay=0.15), [500, 2500]),
                                  note("noise", None, 0.3, 0.2, env(attack=0.05, decay=0.25), 6000))
    clips["rain/fire_land"] = mix(note("noise", None, 0.35, 0.6, env(decay=0.33), [2200, 350]),
                                  note("sine", [85, 40], 0.25, 0.6, env(decay=0.23)),
                                  note("noise", None, 0.02, 0.4, env(decay=0.018), 5000, delay=0.08),
                                  note("noise", None, 0.02, 0.35, env(decay=0.018), 5000, delay=0.17))
    return clips


def spells():
    c = {}
    c["spells/silence"] = mix(note("noise", None, 0.9, 0.35, env(attack=0.05, decay=0.8), [5000, 600]),
                              note("sine", [440, 220], 0.9, 0.2, env(attack=0.1, decay=0.75)))
    c["spells/breath_of_life"] = chord([523, 659, 784, 1047], 0.9, 0.2, step=0.1, attack=0.03, air=0.08)
    c["spells/broken_armor"] = mix(note("noise", None, 0.06, 0.7, env(decay=0.05), 6000),
                                   note("square", [1800, 1100], 0.35, 0.12, env(decay=0.33), 3000),
                                   note("sine", [1300, 600], 0.45, 0.2, env(decay=0.42), delay=0.05),
                                   note("sine", [110, 50], 0.15, 0.5, env(decay=0.13)))
    c["spells/burning_spirit"] = mix(note("noise", None, 1.0, 0.6, env(attack=0.25, decay=0.7), [400, 2500]),
                                     note("saw", [110, 80], 1.0, 0.2, env(attack=0.2, decay=0.75), 600))
    c["spells/burning_spirit_voice"] = mix(note("saw", [100, 130], 0.8, 0.25, env(attack=0.15, decay=0.6), 800),
                                           note("saw", [150, 195], 0.8, 0.15, env(attack=0.15, decay=0.6), 900),
                                           note("noise", None, 0.8, 0.2, env(attack=0.3, decay=0.5), [300, 1500]))
    c["spells/toxic_atmosphere_voice"] = mix(
        *[note("sine", [f, f * 0.7], 0.12, 0.3, env(decay=0.11), delay=0.13 * i) for i, f in enumerate([260, 200, 310, 230, 280])],
        note("noise", None, 0.8, 0.25, env(attack=0.3, decay=0.5), 1200))
    c["spells/toxic_atmosphere"] = whoosh(1.2, 900, 2200, 0.4)
    c["spells/frozen_spirit"] = chord([2637, 3136, 3520, 4186], 0.8, 0.12, step=0.07, attack=0.005, air=0.15)
    c["spells/frozen_spirit_voice"] = mix(note("noise", None, 1.0, 0.45, env(attack=0.3, decay=0.7), [900, 300]),
                                          note("sine", [330, 300], 1.0, 0.15, env(attack=0.3, decay=0.65)))
    c["spells/winged_boots"] = mix(note("noise", None, 0.5, 0.4, env(attack=0.2, decay=0.3), [800, 3000]),
                                   note("triangle", [600, 1200], 0.5, 0.2, env(attack=0.1, decay=0.38)),
                                   *flaps(0)["layers"])
    c["spells/demon_rage"] = mix(note("saw", [72, 55], 0.8, 0.4, env(attack=0.1, decay=0.65), 500),
                                 note("saw", [108, 82], 0.8, 0.2, env(attack=0.1, decay=0.65), 700),
                                 note("noise", None, 0.8, 0.35, env(attack=0.15, decay=0.6), 350))
    c["spells/drunk_blacksmith"] = mix(*[mix(*clash(i % 3)["layers"])["layers"][j] | {"delay": 0.22 * i}
                                         for i in range(3) for j in range(4)],
                                       note("sine", [300, 200], 0.7, 0.1, env(attack=0.05, decay=0.6)))
    c["spells/flaming_blade"] = mix(note("noise", None, 0.5, 0.55, env(attack=0.15, decay=0.33), [600, 4000]),
                                    note("noise", None, 0.5, 0.25, env(attack=0.05, decay=0.45), 7000),
                                    note("sine", [1800, 1760], 0.6, 0.15, env(decay=0.55), delay=0.15))
    c["spells/snake_blade"] = mix(note("noise", None, 0.7, 0.35, env(attack=0.1, decay=0.55), [5000, 7500]),
                                  note("sine", [1200, 1000], 0.6, 0.1, env(decay=0.55), delay=0.1))
    c["spells/ghost_guard"] = mix(note("sine", [440, 460], 1.0, 0.2, env(attack=0.3, decay=0.65)),
                                  note("sine", [660, 640], 1.0, 0.15, env(attack=0.35, decay=0.6)),
                                  note("noise", None, 1.0, 0.15, env(attack=0.4, decay=0.55), [400, 1200]))
    c["spells/ghost_guard_voice"] = mix(note("triangle", [180, 150], 0.9, 0.4, env(attack=0.2, decay=0.65), 500),
                                        note("triangle", [270, 225], 0.9, 0.15, env(attack=0.25, decay=0.6), 700))
    c["spells/iron_defense"] = mix(note("noise", None, 0.05, 0.6, env(decay=0.045), 4000),
                                   note("sine", [1100, 1090], 0.7, 0.2, env(decay=0.68)),
                                   note("sine", [1650, 1640], 0.5, 0.12, env(decay=0.48)),
                                   note("sine", [100, 50], 0.2, 0.6, env(decay=0.18)))
    c["spells/fire_defense"] = mix(note("noise", None, 0.6, 0.4, env(attack=0.25, decay=0.33), [300, 1200]),
                                   note("sine", [220, 330], 0.6, 0.2, env(attack=0.2, decay=0.38)))
    c["spells/poison_defense"] = mix(
        *[note("sine", [f, f * 1.3], 0.1, 0.3, env(decay=0.09), delay=0.11 * i) for i, f in enumerate([300, 400, 350, 500])],
        note("noise", None, 0.5, 0.12, env(attack=0.1, decay=0.35), 1500))
    c["spells/swamp_ground"] = mix(
        *[note("sine", [130 - 10 * i, 60], 0.18, 0.5, env(decay=0.16), delay=0.2 * i) for i in range(3)],
        note("noise", None, 0.7, 0.3, env(attack=0.1, decay=0.55), 450))
    c["spells/soul_mate"] = mix(note("sine", [523, 784], 0.8, 0.2, env(attack=0.1, decay=0.65)),
                                note("sine", [659, 988], 0.8, 0.16, env(attack=0.15, decay=0.6), delay=0.08),
                                note("noise", None, 0.8, 0.06, env(attack=0.3, decay=0.45), [3000, 8000]))
    c["spells/mirror_shield"] = chord([1568, 2093, 2637, 3136], 0.7, 0.13, step=0.05, attack=0.003, air=0.1)
    volley = []
    for i, d in enumerate([0.0, 0.05, 0.11, 0.18, 0.24]):
        volley += [l | {"delay": round(d + l.get("delay", 0), 3)} for l in twang(i % 3)["layers"]]
    c["spells/arrow_rain"] = mix(*volley, note("noise", None, 0.6, 0.3, env(attack=0.3, decay=0.28), [2000, 6000], delay=0.2))
    c["spells/fire_storm"] = mix(note("noise", None, 1.3, 0.6, env(attack=0.4, decay=0.85), [200, 3000]),
                                 note("saw", [60, 45], 1.3, 0.25, env(attack=0.3, decay=0.95), 400),
                                 note("sine", [55, 35], 1.0, 0.5, env(attack=0.2, decay=0.75)))
    coins = [note("sine", [f, f], 0.12, 0.25, env(decay=0.11), delay=0.07 * i) for i, f in enumerate([2637, 3136, 2794, 3520])]
    c["spells/coins_of_charon"] = mix(*coins, note("sine", [98, 92], 0.6, 0.3, env(attack=0.05, decay=0.5)))
    c["spells/lucky_clover"] = chord([784, 988, 1175, 1568], 0.6, 0.16, step=0.06, wave="triangle", attack=0.005, air=0.05)
    c["spells/source_of_mana"] = mix(note("sine", [330, 660], 0.8, 0.25, env(attack=0.2, decay=0.55)),
                                     note("sine", [495, 990], 0.8, 0.12, env(attack=0.25, decay=0.5)),
                                     *[note("sine", [1000 + 200 * i, 1200 + 200 * i], 0.08, 0.12, env(decay=0.07),
                                            delay=0.12 + 0.1 * i) for i in range(5)])
    c["spells/time_control"] = mix(*[note("square", [1800, 1800], 0.015, 0.2, env(decay=0.012), 4000, delay=0.2 * i)
                                     for i in range(4)],
                                   note("sine", [880, 440], 0.8, 0.15, env(attack=0.05, decay=0.7)))
    c["spells/fire_catapult"] = mix(note("noise", None, 0.6, 0.55, env(attack=0.1, decay=0.48), [300, 1600]),
                                    note("saw", [90, 70], 0.5, 0.25, env(attack=0.05, decay=0.43), 400),
                                    *creak(0)["layers"])
    c["spells/fire_catapult_blast"] = explosion(1.4, 4000)
    return c


def write(path, comment, clips):
    text = json.dumps({"comment": comment, "clips": clips}, indent=1, ensure_ascii=False)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text + "\n")


if __name__ == "__main__":
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "audio")
    write(os.path.join(root, "battle_units.json"),
          "Made by scripts/gen-battle-sounds.py (edit the script): the units' attacks, blows and deaths by kind, "
          "the shots and the rains. Format: data/audio/README.md", units())
    write(os.path.join(root, "battle_spells.json"),
          "Made by scripts/gen-battle-sounds.py (edit the script): the spell cards' sounds. Format: data/audio/README.md",
          spells())
