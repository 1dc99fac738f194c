#!/usr/bin/env python3
"""Writes the level files (assets/levels/level_N.json, 1 to 340) in the level editor's compact key
order. Each level's kind follows data/levelsInfo.json; the tutorial levels carry "guide". Levels 1
to 20 are drawn here one by one; 21 to 340 come from tools/level_designs.py. The shots and the
full score ("max_star") of each level come from tools/level_tuning.json, which
tools/calibrate_levels.py sets from the automatic player's results; a level it does not list yet
gets a generous trial value. Every file passes the level check before it is written.
Run it again after changing a design. Usage: tools/make_levels.py [asset root]"""
import json
import os
import sys

import level_designs

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "assets")
TUNING = os.path.join(HERE, "level_tuning.json")
LEVELS = 340
# What a level not yet calibrated gets: enough shots for the automatic player to finish it.
TRIAL_SHOOT, TRIAL_MAX_STAR = 150, 10000
MODES = {"Star": 0, "Bird": 1, "Sprite": 2, "Animal": 3, "Witch": 4}
TUTORIALS = {1, 4, 9, 14}
ICE, LIGHT, BLACK_HOLE, STONE, CLOUD, BOMB, BIRD, ADD, WOOD1 = 8, 14, 16, 17, 18, 20, 21, 23, 28
ANIMAL, WITCH, SHELL, ARROW, SPRITE, CRYSTAL = 15, 12, 45, 46, 13, 32
GRAY, ORANGE, MAGIC, MAKE, BAT, VIRUSES, WHEEL, DISCOLOR, THORN, COPY = 6, 7, 11, 19, 22, 24, 25, 26, 27, 29
WOOD2, WOOD3, COOKIE, KITTEN_YELLOW, KITTEN_BLUE = 34, 35, 50, 39, 40
GRANDMA, COBWEB, FIREFLY, HALF_BLUE, HALF_RED, HALF_YELLOW = 42, 43, 44, 47, 48, 49


def width(row):
    return 11 if row % 2 == 0 else 10


def cell(x, y, t, on=-1, **extra):
    c = {"type": t, "grid2d_x": x, "grid2d_y": y, "on": on}
    c.update(extra)
    return c


def bands(rows, colours, first=0, block=3):
    """Rows of colour blocks: groups of `block` cells of one colour, shifted each row pair, so a
    shot at any group joins a match."""
    cells = {}
    for y in range(first, first + rows):
        for x in range(width(y)):
            cells[(x, y)] = colours[((x // block) + (y // 2)) % len(colours)]
    return cells


def to_data(cells, overrides=None, covers=None, extra=None):
    overrides = overrides or {}
    covers = covers or {}
    extra = extra or {}
    for where in list(overrides) + list(covers) + list(extra):
        if where not in cells:
            raise SystemExit("no cell at %s" % (where,))
    out = []
    for (x, y), t in sorted(cells.items(), key=lambda k: (k[0][1], k[0][0])):
        t = overrides.get((x, y), t)
        out.append(cell(x, y, t, covers.get((x, y), -1), **extra.get((x, y), {})))
    return out


def level(n, kind, shoot, colours, data, target):
    doc = {"shoot": shoot, "target": target, "mode": MODES[kind], "bubble_type": colours,
           "random_type": 0, "one_star": 0, "two_star": 0, "three_star": 0,
           "max_star": 2000 + 250 * n, "guide": n in TUTORIALS, "data": data}
    m = doc["max_star"]
    doc["one_star"], doc["two_star"], doc["three_star"] = int(m * 0.3), int(m * 0.6), int(m * 0.9)
    return doc


def star_level(n, rows, colours, shoot, specials=None):
    # Row 0 is full: each goal star hides behind its column's top bubble until that one goes.
    cells = bands(rows + 1, list(range(colours)))
    return level(n, "Star", shoot, colours, to_data(cells, specials), 11)


def bird_level(n, rows, colours, shoot, birds, specials=None, kinds=(BIRD,)):
    cells = bands(rows, list(range(colours)))
    over = dict(specials or {})
    for i, b in enumerate(birds):
        over[b] = kinds[i % len(kinds)]
    return level(n, "Bird", shoot, colours, to_data(cells, over), len(birds))


def animal_level(n, colours, shoot, xs, specials=None, grandma=()):
    """Two rows of blocks, then a row of one colour the animals hang from: each animal lies on
    an odd row with its two cells below it, held only by the two cells above, so a match in
    the solid row frees it. An animal's cells are crystal, as the editor writes them: a colour
    group cannot take them from under it."""
    cells = bands(2, list(range(colours)))
    for x in range(width(2)):
        cells[(x, 2)] = 0
    covers = {}
    for i, x in enumerate(xs):
        for where in ((x, 3), (x, 4), (x + 1, 4)):
            cells[where] = CRYSTAL
        covers[(x, 3)] = GRANDMA if x in grandma else ANIMAL
    # A grandma cat falls like any bubble once freed: only the others fly off as goals.
    goal = len([x for x in xs if x not in grandma])
    return level(n, "Animal", shoot, colours, to_data(cells, specials, covers), goal)


def sprite_level(n, colours, shoot):
    # A hexagonal patch around the elf at (0, 0), three rings deep, in the turning board's cells.
    cells = {}
    for y in range(-3, 4):
        for x in range(-3, 4):
            if (x, y) == (0, 0):
                continue
            if abs(y) == 3 and abs(x) > 1:
                continue
            cells[(x, y)] = (abs(x) + abs(y)) % colours
    data = [cell(0, 0, SPRITE)] + to_data(cells)
    return level(n, "Sprite", shoot, colours, data, 1)


def around(x, y):
    """The six cells next to (x, y); odd rows sit half a cell to the right."""
    shift = 0 if y % 2 == 0 else 1
    return [(x - 1, y), (x + 1, y), (x - 1 + shift, y - 1), (x + shift, y - 1), (x - 1 + shift, y + 1),
            (x + shift, y + 1)]


def witch_level(n, colours, shoot):
    cells = bands(6, list(range(colours)))
    covers = {(2, 2): WITCH, (7, 2): WITCH, (4, 4): WITCH}
    # As the editor writes a witch: seven cells without a kind, so no colour group can take
    # them; only a hit on the devil pops them.
    for x, y in covers:
        for where in [(x, y)] + around(x, y):
            cells[where] = -1
    # One devil's hit a witch: the goal is every witch.
    return level(n, "Witch", shoot, colours, to_data(cells, None, covers), len(covers))


def designs():
    return {
        1: star_level(1, 3, 3, 30),
        2: star_level(2, 4, 3, 30),
        3: star_level(3, 4, 4, 32, {(5, 2): STONE}),
        4: star_level(4, 4, 4, 32, {(2, 3): BOMB}),
        5: star_level(5, 5, 4, 34, {(3, 2): ICE, (7, 2): ICE}),
        6: bird_level(6, 4, 3, 30, [(2, 1), (7, 1)]),
        7: star_level(7, 5, 4, 34, {(4, 3): ADD}),
        8: bird_level(8, 5, 4, 34, [(1, 2), (5, 2), (8, 3)], {(4, 1): LIGHT}),
        9: star_level(9, 5, 4, 34, {(5, 3): BLACK_HOLE}),
        10: animal_level(10, 4, 34, [2, 6]),
        11: bird_level(11, 5, 4, 36, [(2, 2), (6, 2), (9, 3)], {(5, 4): WOOD1, (1, 4): WOOD2}),
        12: star_level(12, 5, 5, 36, {(2, 2): STONE, (8, 2): BOMB, (4, 5): GRAY}),
        13: animal_level(13, 4, 38, [1, 7], {(5, 0): ICE, (9, 1): WOOD3}),
        14: bird_level(14, 5, 4, 36, [(1, 1), (5, 3), (8, 1)], {(3, 4): DISCOLOR}),
        15: sprite_level(15, 4, 40),
        16: star_level(16, 6, 5, 38, {(4, 2): LIGHT, (6, 4): ADD, (8, 6): COPY}),
        17: witch_level(17, 3, 30),
        18: bird_level(18, 6, 5, 40, [(0, 2), (4, 4), (9, 2)],
                       {(5, 1): BLACK_HOLE, (2, 5): THORN, (6, 3): WHEEL, (8, 5): BAT},
                       (BIRD, KITTEN_YELLOW, KITTEN_BLUE)),
        19: animal_level(19, 5, 40, [1, 4, 7, 9], {(3, 1): VIRUSES, (6, 0): MAGIC}, grandma=(9,)),
        20: star_level(20, 6, 6, 40, {(3, 3): WOOD1, (7, 3): BOMB, (5, 6): COOKIE, (0, 5): ORANGE, (8, 5): MAKE}),
    }


def add_covers(docs):
    # Covers that sit on plain colour cells: a cloud, a shell (one closed) and an arrow.
    def put(n, x, y, on, **extra):
        for c in docs[n]["data"]:
            if (c["grid2d_x"], c["grid2d_y"]) == (x, y) and c["on"] == -1 and 0 <= c["type"] <= 5:
                c["on"] = on
                c.update(extra)
                return
        raise SystemExit("level %d: no plain cell at (%d, %d)" % (n, x, y))

    put(7, 1, 3, CLOUD)
    put(8, 6, 4, COBWEB)
    put(11, 3, 4, FIREFLY)
    put(13, 4, 1, HALF_BLUE)
    put(16, 1, 3, HALF_RED)
    put(18, 7, 5, HALF_YELLOW)
    put(12, 5, 3, SHELL, open=True)
    put(16, 2, 5, SHELL, open=False)
    put(20, 5, 2, ARROW, angle=30.0)


def read_tuning(path=TUNING):
    """{level: (shoot, max_star, variant)} from the calibration file; empty when there is none
    yet. The variant picks which board of its plan a later level draws (0 when not given)."""
    if not os.path.exists(path):
        return {}
    with open(path) as f:
        table = json.load(f)
    return {int(n): (v["shoot"], v["max_star"], v.get("variant", 0)) for n, v in table.items()}


def level_kinds(root):
    with open(os.path.join(root, "data", "levelsInfo.json")) as f:
        info = json.load(f)
    return {n: info["level_%d" % n]["type"] for n in range(1, LEVELS + 1)}


def tune(doc, shoot, max_star):
    doc["shoot"], doc["max_star"] = shoot, max_star
    doc["one_star"], doc["two_star"], doc["three_star"] = (int(max_star * 0.3), int(max_star * 0.6),
                                                           int(max_star * 0.9))


def all_levels(root=ROOT, tuning=None):
    tuning = read_tuning() if tuning is None else tuning
    kinds = level_kinds(root)
    docs = designs()
    add_covers(docs)
    for n in range(1, LEVELS + 1):
        shoot, max_star, variant = tuning.get(n, (TRIAL_SHOOT, TRIAL_MAX_STAR, 0))
        if n in docs:
            tune(docs[n], shoot, max_star)
        else:
            docs[n] = level_designs.later_level(n, kinds[n], shoot, max_star, variant)
        level_designs.check_level(n, kinds[n], docs[n])
    return docs


def main():
    for n, doc in all_levels().items():
        path = os.path.join(ROOT, "levels", "level_%d.json" % n)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(json.dumps(doc, separators=(",", ":")) + "\n")


if __name__ == "__main__":
    main()
