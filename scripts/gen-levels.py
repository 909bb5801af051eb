#!/usr/bin/env python3
"""Generates data/levels.json (the campaign) and data/survival.json (the
survival waves) from the unit, card and fortress catalogs in data/.

    scripts/gen-levels.py            writes both files
    scripts/gen-levels.py --check    fails when the committed files differ

The output is deterministic (no random module, no clock): the same catalogs
always give the same files. The design rules behind the numbers are written in
data/README.md ("Levels and survival waves"); the asserts below keep them.
Standard library only.
"""
import json
import math
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, "data")

WORLDS = 18
LEVELS_PER_WORLD = 26
SLOTS = 4
SURVIVAL_WAVES = 100
BACKGROUNDS = 6
AI_MANA_UPGRADES = 3
LAP2_FIRST_WORLD = 11  # second lap: world w brings the units of world 11 + w / 2

# Passive cards take effect when the battle loads; the two that only raise the
# coin and card drops would do nothing for the enemy.
ENEMY_USELESS_CARDS = {"Coins Of Charon", "Lucky Clover"}
PASSIVE_CARDS = {"Fire Defense", "Poison Defense", "Source of Mana", "Coins Of Charon", "Lucky Clover"}


# Per-level difficulty steps found with the balance sweep (vellmora-sim --sweep):
# one line per world, one integer per level (the boss last). 0 leaves the level
# as the rules below make it; every three steps add one level to every enemy
# unit, and the one step left over either way makes the AI's waits 10 % shorter
# (up) or longer (down); a step count written with "p" (4p) only changes the
# waits, by that many steps, for levels where one unit level is too much (a
# boss's Epic). Applied to both laps.
TUNING = """
0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 3p
0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 6p
0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 5
0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 -2
18 22 19 17 13 13 19 25 19 17 19 16 16 19 13 19 13 19 4 14 10 4 15 16 4 8
4 7 13 13 12 10 13 0 11 13 0 4 7 12 6 7 10 10 2 8 4 0 2 1 0 3
16 32 19 16 19 15 4 16 -9 0 20 22 -7 19 17 24 13 16 -6:-3 17 16 4 13 19 7 15
33 -7 19 23 16 13 13 32 23 -10 -4 22 24 26 29 14 14 5 14 13 14 0 20 13 7 3
26 13 17 -3 19 29 -8 20 10 20 10 14 16 -13 9 15 4 4 0 10 -10 4 13 1 0 0
10 4 13 17 7 4 1 8 21 12 16 -7 1 7 -4 4 0 -19 6 6 0 4 -7 11 4 -12
0 10 16 13 19 4 -6 -1 7 14 14 0 0 10 -4 4 13 12 -7 7 10 0 10 13 7 0
13 29 19 5 12 12 18 6 19 18 16 19 13 16 13 3 3 0 0 0 13 0 13 -6 -7 6
0 6 4 13 0 0 8 0 7 0 7 5 0 0 8 4 -3 0 4 0 10 0 -2 2 0 6
13 1 0 16 0 12 7 -1 16 9 0 7 16 12 1 10 10 6 0 -11 11 -4 13 17 -2 0
0 4 0 0 0 -4 -1 0 4 1 0 7 4 4 0 1 -11 13 -16 0 -3 0 0 -7 -10 2
0 -9 7 10 13 -3 4 4 -4 0 12 7 -6 -16 0 0 0 11 -13 7 0 2 0 0 -1 -4
-5 0 14 0 4 0 17 0 10 2 13 0 0 5 -9 4 -12 2 0 4 0 -9 -10 -1 0 -11
4 0 10 10 4 -10 1 0 -13 6 4 7 0 -5 2 13 9 4 16 4 1 0 -5 -7 0 -7
"""
STEPS_PER_LEVEL = 3  # steps that make one enemy unit level
PACE_FACTOR = 0.9    # waits x 0.9 per remaining step up


def tuning_steps():
    rows = [line.split() for line in TUNING.strip().splitlines()]
    assert len(rows) == WORLDS and all(len(r) == LEVELS_PER_WORLD for r in rows), "TUNING: 18 lines of 26 steps"
    return rows


def tuned(steps):
    """(wait factor, unit level offset) of a difficulty step count ("3", "-2", "4p"),
    or of a unit level offset and pace steps given apart ("-6:-3")."""
    steps = str(steps)
    if ":" in steps:
        levels, pace = (int(v) for v in steps.split(":"))
        return PACE_FACTOR ** pace, levels
    if steps.endswith("p"):
        return PACE_FACTOR ** int(steps[:-1]), 0
    steps = int(steps)
    levels = int(math.floor(steps / STEPS_PER_LEVEL + 0.5))
    pace = steps - STEPS_PER_LEVEL * levels
    return PACE_FACTOR ** pace, levels


def load(name):
    with open(os.path.join(DATA, name), encoding="utf-8") as f:
        return json.load(f)


def mix(*values):
    """A deterministic 32-bit hash of a few integers (for varied picks)."""
    h = 2166136261
    for v in values:
        h ^= (v * 2654435761) & 0xFFFFFFFF
        h = (h * 16777619) & 0xFFFFFFFF
        h ^= h >> 15
    return h


def pick(pool, *key):
    return pool[mix(*key) % len(pool)] if pool else None


class Catalog:
    def __init__(self):
        self.units = sorted(load("units.json")["units"], key=lambda u: u["id"])
        self.cards = sorted(load("cards.json")["cards"], key=lambda c: c["id"])
        self.fortresses = sorted(load("fortresses.json")["fortresses"], key=lambda f: f["id"])
        self.by_id = {u["id"]: u for u in self.units}
        self.epics = sorted((u for u in self.units if u["unitType"] == "Epic"),
                            key=lambda u: (u["minWorldToReward"], u["baseHealth"] + 10 * u["baseAttack"]))

    def fortress(self, fid):
        return self.fortresses[fid]

    def troops(self, lo, hi, kind=None, max_cost=None):
        """Infantry and ranged units that players meet from world lo to hi."""
        out = [u for u in self.units
               if u["unitType"] != "Epic" and lo <= u["minWorldToReward"] <= hi
               and (kind is None or u["unitType"] == kind)
               and (max_cost is None or u["manaCost"] < max_cost)]
        return sorted(out, key=lambda u: u["id"])

    def enemy_cards(self, max_world):
        return [c for c in self.cards
                if c["minWorldToReward"] <= max_world and c["cardName"] not in ENEMY_USELESS_CARDS]


# ---------------------------------------------------------------- the AI's mana

def enemy_mana(fortress, level):
    return fortress["baseMana"] + 15 * level


def start_capacity(mana):
    return 100 if mana < 505 else mana // 5


def reachable_capacity(mana):
    cap = start_capacity(mana)
    for _ in range(AI_MANA_UPGRADES):
        if cap >= mana:
            break
        cap = min(cap + mana // 5, mana)
    return cap


# ---------------------------------------------------------------- campaign

def lap2_world(world):
    """The world whose units and levels a second-lap world brings: its players own
    the whole army already, so the first worlds come back with late units."""
    return min(WORLDS - 1, LAP2_FIRST_WORLD + world // 2)


def unit_level(world, lvl, lap2):
    if lap2:
        return int(7.5 + 0.5 * world + lvl / LEVELS_PER_WORLD)
    return int(world * 0.6 + lvl / LEVELS_PER_WORLD)


def filled_slots(world, lvl, lap2, boss):
    if lap2:
        return 4
    if boss:
        return 2 if world == 0 else (3 if world == 1 else 4)
    if world == 0:
        return 1 if lvl < 4 else 2 if lvl < 10 else 3 if lvl < 18 else 4
    if world == 1:
        return 2 if lvl < 6 else 3 if lvl < 16 else 4
    return 3 if lvl < 8 else 4


def card_count(world, lvl, lap2, boss):
    if world == 0:
        n = 0 if lvl < 10 else 1 if lvl < 20 else 2
    elif world == 1:
        n = 1 if lvl < 13 else 2
    elif world < 5:
        n = 2
    elif world < 10:
        n = 3
    else:
        n = 4
    if boss:
        n += 1
    if lap2:
        n = max(2, n + 1)
    return min(SLOTS, n)


def boss_unit(cat, world):
    index = round(world * (len(cat.epics) - 1) / (WORLDS - 1))
    return cat.epics[index]


def enemy_fortress(cat, world, lvl, boss, lap2):
    fid = min(len(cat.fortresses) - 1, round(world * (len(cat.fortresses) - 1) / (WORLDS - 1)))
    level = min(6, world // 3 + (1 if lvl >= 13 else 0) + (1 if boss else 0))
    if lap2:
        fid = min(len(cat.fortresses) - 1, fid + 3)
        level = min(6, level + 2)
    return fid, level


def waiting_times(world, lvl, boss, lap2):
    lo = max(1.0, 3.0 - world * 0.12 - lvl * 0.02)
    hi = max(lo + 2.0, 8.0 - world * 0.2 - lvl * 0.04)
    if boss:
        lo, hi = max(0.8, lo * 0.8), max(lo * 0.8 + 2.0, hi * 0.85)
    if lap2:
        lo, hi = max(0.6, lo * 0.75), max(lo * 0.75 + 1.5, hi * 0.8)
    return round(lo, 2), round(hi, 2)


def pick_army(cat, world, lvl, lap2, boss, plain_fortress, fortress_level, salt, level_offset=0):
    """Four unit ids (-1 empty) and their levels for one enemy set."""
    mana = enemy_mana(plain_fortress, fortress_level)
    first = start_capacity(mana)   # slots 0 and 1 are summoned from the start
    reach = reachable_capacity(mana)
    if lap2:
        w2 = lap2_world(world)
        lo, hi = max(0, w2 - 2), min(WORLDS - 1, w2 + 4)
    else:
        lo, hi = max(0, world - 4), world + 1
    if world == 0 and lvl < 4 and not lap2:
        hi = 0  # the first levels only bring the first units
    n = filled_slots(world, lvl, lap2, boss)
    base = unit_level(world, lvl, lap2)
    army, levels = [-1] * SLOTS, [0] * SLOTS
    used = set()

    def choose(pool, *key):
        fresh = [u for u in pool if u["id"] not in used] or pool
        u = pick(fresh, *key)
        used.add(u["id"])
        return u

    start = 0
    if boss:
        b = boss_unit(cat, world)
        army[0] = b["id"]
        used.add(b["id"])
        # A boss ahead of the world's own epics comes in weaker.
        step = 2 if lap2 or world >= 2 else 1
        levels[0] = max(0, base + step - max(0, b["minWorldToReward"] - world - (6 if lap2 else 0)))
        start = 1
    for slot in range(start, n):
        cap = first if slot < 2 else reach
        if slot == 0 or (slot == 2 and not boss):
            kind = "Infantry"
        elif slot == 1:
            kind = "Ranged"
        else:
            kind = None
        pool = cat.troops(lo, hi, kind, cap) or cat.troops(0, hi, kind, cap) or cat.troops(0, WORLDS, None, cap)
        # Late in a world some regular levels bring one of the older epics in slot 3.
        if slot == 3 and not boss and (lvl % 3 == 0 and lvl > 0 if lap2 else (world >= 4 and lvl in (18, 21, 24))):
            epics = [e for e in cat.epics
                     if e["minWorldToReward"] <= (lap2_world(world) if lap2 else world - 2) and e["manaCost"] < reach]
            if epics:
                pool = epics[-1:]
        u = choose(pool, world, lvl, slot, salt)
        army[slot] = u["id"]
        if u["unitType"] == "Epic":
            levels[slot] = max(0, base - 2)   # an older epic, a step below the world
        elif boss:
            levels[slot] = base + 1           # the boss's escort
        else:
            levels[slot] = max(0, base - (1 if slot >= 2 else 0))
    levels = [max(0, v + level_offset) if a >= 0 else 0 for v, a in zip(levels, army)]
    return army, levels


def pick_cards(cat, world, lvl, lap2, boss, salt):
    n = card_count(world, lvl, lap2, boss)
    pool = cat.enemy_cards(min(WORLDS, world + (4 if lap2 else 0)))
    chosen = []
    for k in range(n):
        fresh = [c for c in pool if c["id"] not in chosen]
        if not fresh:
            break
        chosen.append(pick(fresh, world, lvl, 100 + k, salt)["id"])
    # Timed cards first, passive ones (played at the start anyway) last.
    chosen.sort(key=lambda cid: cat.cards[cid]["cardName"] in PASSIVE_CARDS)  # stable
    card_level = min(10, world // 2 + (4 if lap2 else 0) + (1 if boss else 0))
    prob = 10 + 2 * world + lvl * 0.5 + (15 if boss else 0) + (15 if lap2 else 0)
    prob = min(80 if lap2 else 60, prob)
    cards = chosen + [-1] * (SLOTS - len(chosen))
    levels = [card_level if c >= 0 else 0 for c in cards]
    probs = [round(prob, 1) if c >= 0 else 0 for c in cards]
    return cards, levels, probs


def make_level(cat, world, lvl, kind, steps=0):
    """kind: "campaign", "bonus" or "tutorial"; steps: the level's difficulty steps (TUNING)."""
    wait_factor, level_offset = tuned(steps)
    boss = kind == "campaign" and lvl == LEVELS_PER_WORLD - 1
    salt = {"campaign": 0, "bonus": 1, "tutorial": 2}[kind]
    duration = 120 + 30 * (world // 6) + (30 if boss or kind == "bonus" else 0)
    distance = 1504 + 200 * (world // 6) + (200 if boss else 0)
    out = {
        "levelDuration": duration,
        "background": (world + (3 if kind == "bonus" else 0)) % BACKGROUNDS,
        "distanceBetweenFortresses": distance,
    }
    plain_fid = None
    for lap2 in (False, True):
        sfx = "_lap2" if lap2 else ""
        fid, flevel = enemy_fortress(cat, world, lvl, boss, lap2)
        if not lap2:
            plain_fid = fid
        lo, hi = waiting_times(world, lvl, boss, lap2)
        lo, hi = round(lo * wait_factor, 2), round(hi * wait_factor, 2)
        # The enemy's mana comes from the plain fortress in both laps.
        army, army_levels = pick_army(cat, world, lvl, lap2, boss, cat.fortress(plain_fid), flevel, salt, level_offset)
        cards, card_levels, probs = pick_cards(cat, world, lvl, lap2, boss, salt)
        out.update({
            "minWaitingTime" + sfx: lo,
            "maxWaitingTime" + sfx: hi,
            "enemyFortress" + sfx: fid,
            "enemyFortressLevel" + sfx: flevel,
            "enemyArmy" + sfx: army,
            "enemyArmyLevels" + sfx: army_levels,
            "enemyCards" + sfx: cards,
            "enemyCardsLevels" + sfx: card_levels,
            "enemyCardsProbs" + sfx: probs,
        })
    return out


def tutorial_level(cat):
    # The first-run battle: three weak units that the scripted rush sends, no
    # spells, a field wide enough to scroll.
    army = [u["id"] for u in cat.troops(0, 0)][:3]
    out = {"levelDuration": 180, "background": 0, "distanceBetweenFortresses": 2200}
    for sfx in ("", "_lap2"):
        out.update({
            "minWaitingTime" + sfx: 4.0, "maxWaitingTime" + sfx: 9.0,
            "enemyFortress" + sfx: 0, "enemyFortressLevel" + sfx: 0,
            "enemyArmy" + sfx: army + [-1], "enemyArmyLevels" + sfx: [0, 0, 0, 0],
            "enemyCards" + sfx: [-1] * 4, "enemyCardsLevels" + sfx: [0] * 4, "enemyCardsProbs" + sfx: [0] * 4,
        })
    return out


def bonus_level(cat, world):
    # Harder than the world's regular levels: built as its 21st level, one level up.
    lvl = 20
    out = make_level(cat, world, lvl, "bonus")
    for sfx in ("", "_lap2"):
        out["enemyArmyLevels" + sfx] = [x + 1 if a >= 0 else 0
                                        for x, a in zip(out["enemyArmyLevels" + sfx], out["enemyArmy" + sfx])]
    return out


def strength(level, cat, sfx=""):
    """A rough measure of an enemy set, for the design asserts."""
    total = 0.0
    for uid, lv in zip(level["enemyArmy" + sfx], level["enemyArmyLevels" + sfx]):
        if uid < 0:
            continue
        u = cat.by_id[uid]
        epic = u["unitType"] == "Epic"
        hp = u["baseHealth"] + (180 if epic else 15) * lv
        atk = u["baseAttack"] + (18 if epic else 8) * lv
        total += math.sqrt(hp * atk)
    f = cat.fortress(level["enemyFortress" + sfx])
    return total + f["baseHealth"] / 100 + 20 * level["enemyFortressLevel" + sfx]


def campaign(cat):
    steps = tuning_steps()
    levels, rules = [], []
    for w in range(WORLDS):
        for l in range(LEVELS_PER_WORLD):
            levels.append(make_level(cat, w, l, "campaign", steps[w][l]))
            rules.append(make_level(cat, w, l, "campaign"))
    # Design rules kept by the numbers. Lap 2 is harder level by level, tuned or
    # not; the boss and world rules hold for the levels as the rules make them,
    # and once TUNING has moved them the sweep's table is the judge (bosses won
    # clearly less often than their world's levels, later worlds harder:
    # data/balance.txt and its test).
    for i, lv in enumerate(levels):
        w, l = divmod(i, LEVELS_PER_WORLD)
        assert strength(lv, cat, "_lap2") > strength(lv, cat), f"level {i}: lap 2 must be harder"
        assert strength(rules[i], cat, "_lap2") > strength(rules[i], cat), f"level {i}: lap 2 must be harder"
        if l == LEVELS_PER_WORLD - 1:
            regular = [strength(x, cat) for x in rules[i - l:i]]
            assert strength(rules[i], cat) > max(regular), f"level {i}: the boss must be the world's hardest"
    for sfx in ("", "_lap2"):
        for w in range(1, WORLDS):
            a = sum(strength(x, cat, sfx) for x in rules[(w - 1) * 26:(w - 1) * 26 + 25])
            b = sum(strength(x, cat, sfx) for x in rules[w * 26:w * 26 + 25])
            assert b > a, f"world {w}{sfx} must be harder than world {w - 1}"
    return levels


# ---------------------------------------------------------------- survival

def survival_wave(cat, i):
    s = 4 if i < 10 else 6 if i < 40 else 8 if i < 70 else 10
    n = min(8, 2 + i // 10)          # streaks of the wave
    checkpoint = i % 10 == 9         # the wave before a checkpoint brings an epic
    if n == 2:
        amounts = [s // 2] * 4
    elif n == 3:
        amounts = [s // 2, s // 2, s, s]
    else:
        amounts = [s, s, s, (n - 3) * s]
    if checkpoint:
        e = 2 if i >= 50 else 1      # epics in the wave
        amounts = [s - e, e, s // 2, s // 2] if n == 2 else [s - e, e, s, (n - 2) * s]
    # Every streak ends where a wave unit ends (the last one may run on).
    sent = 0
    for a in amounts[:-1]:
        assert a >= 1 and sent // s == (sent + a - 1) // s, f"wave {i}: a wave unit crosses a streak"
        sent += a
    assert sum(amounts) == n * s

    world = min(WORLDS - 1, i * WORLDS // SURVIVAL_WAVES)
    level = i // 8
    kinds = []
    used = set()
    for k in range(4):
        if checkpoint and k == 1:
            pool = [e for e in cat.epics if e["minWorldToReward"] <= world + 1] or cat.epics[:1]
            u = pool[-1] if i >= 50 else pick(pool, i, k)
        else:
            kind = "Ranged" if k in (0, 2) else "Infantry"
            pool = [u for u in cat.troops(max(0, world - 4), world + 1, kind) if u["id"] not in used]
            pool = pool or cat.troops(0, world + 1, kind)
            u = pick(pool, i, k, 3)
        used.add(u["id"])
        kinds.append(u)
    wave_levels = [level + (1 if k == 2 and i >= 20 else 0) for k in range(4)]
    ncards = 0 if i < 5 else 1 if i < 20 else 2 if i < 40 else 3 if i < 60 else 4
    pool = cat.enemy_cards(world)
    cards = []
    for k in range(ncards):
        fresh = [c for c in pool if c["id"] not in cards]
        cards.append(pick(fresh, i, 200 + k)["id"])
    cards.sort(key=lambda cid: cat.cards[cid]["cardName"] in PASSIVE_CARDS)  # stable
    # Card levels stay at 5 or below so that doubled after wave 100 they stay within 10.
    card_level = min(5, i // 20)
    cards += [-1] * (4 - len(cards))
    return {
        "background": (i // 10) % BACKGROUNDS,
        "distanceBetweenFortresses": 2200,
        "spawnInterval": 0.5 if i < 50 else 0.4 if i < 80 else 0.35,
        "spawnAmount": s,
        "spawnStreakInterval": 10 if i < 30 else 8 if i < 60 else 7 if i < 80 else 6,
        "spellUseInterval": 10 if i < 40 else 8 if i < 70 else 6,
        "waveUnits": [{"enemyToSpawn": u["id"], "amountToSpawn": a} for u, a in zip(kinds, amounts)],
        "waveUnitsLevels": wave_levels,
        "enemyCards": cards,
        "enemyCardsLevels": [card_level if c >= 0 else 0 for c in cards],
    }


# ---------------------------------------------------------------- output

def one_line(obj):
    return json.dumps(obj, ensure_ascii=False, separators=(", ", ": "))


def document(comment, lists, extra=None):
    parts = ["{", f'  "_comment": {json.dumps(comment)},']
    if extra:
        for key, value in extra.items():
            parts.append(f'  "{key}": {one_line(value)},')
    keys = list(lists)
    for n, key in enumerate(keys):
        value = lists[key]
        end = "," if n + 1 < len(keys) else ""
        if isinstance(value, list):
            parts.append(f'  "{key}": [')
            parts.append(",\n".join("    " + one_line(v) for v in value))
            parts.append(f"  ]{end}")
        else:
            parts.append(f'  "{key}": {one_line(value)}{end}')
    parts.append("}")
    return "\n".join(parts) + "\n"


def main():
    check = "--check" in sys.argv[1:]
    cat = Catalog()
    levels_doc = document(
        "Campaign: 18 worlds x 26 levels (index = world x 26 + level; every 26th level, index % 26 == 25, is the "
        "world's boss, an Epic unit in slot 0), one bonus level per world and the first-run tutorial level. "
        "Unit, card and fortress ids refer to units.json, cards.json and fortresses.json; -1 is an empty slot. "
        "Generated by scripts/gen-levels.py: edit the script, not this file. Design rules in data/README.md.",
        {
            "levels": campaign(cat),
            "bonusLevels": [bonus_level(cat, w) for w in range(WORLDS)],
            "tutorialLevel": tutorial_level(cat),
        },
        extra={"spinWheelsLevelsIndex": [6, 13, 20, 27], "knivesLevelsIndex": [3, 10, 17, 24, 31]},
    )
    survival_doc = document(
        "Survival waves, indexed by wave (wave w >= 100 replays entry w % 100 with doubled unit and card levels). "
        "Unit and card ids refer to units.json and cards.json; -1 is an empty card slot. "
        "Generated by scripts/gen-levels.py: edit the script, not this file. Design rules in data/README.md.",
        {"survivalLevels": [survival_wave(cat, i) for i in range(SURVIVAL_WAVES)]},
    )
    stale = []
    for name, text in (("levels.json", levels_doc), ("survival.json", survival_doc)):
        path = os.path.join(DATA, name)
        if check:
            try:
                with open(path, encoding="utf-8") as f:
                    if f.read() != text:
                        stale.append(name)
            except FileNotFoundError:
                stale.append(name)
        else:
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
    if stale:
        print("out of date (run scripts/gen-levels.py): " + ", ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
