"""The boards of levels 21 to 340 and the check every generated level file passes.

Each board is drawn from its level number alone (a seeded random source per level), so a run of
tools/make_levels.py writes the same files every time. A board is a shape (which cells of the
grid hold bubbles), a colour layout over it, and a few special kinds or covers placed in a
mirrored pattern. Kinds join the mix a few at a time: on its first level a kind is the only
special on a small, plain board, set out where the first shots reach it; after that it is one of
the kinds the later boards draw from."""
import math
import random

MODES = {"Star": 0, "Bird": 1, "Sprite": 2, "Animal": 3, "Witch": 4}

# File kinds (what a level file writes; the loader reads some as others).
GRAY, ORANGE, ICE, MAGIC, WITCH, SPRITE, LIGHT, ANIMAL, BLACK_HOLE, STONE = 6, 7, 8, 11, 12, 13, 14, 15, 16, 17
CLOUD, MAKE, BOMB, BIRD, BAT, ADD, VIRUSES, WHEEL, DISCOLOR, THORN, WOOD1, COPY = (18, 19, 20, 21, 22, 23, 24, 25,
                                                                                 26, 27, 28, 29)
CRYSTAL, WOOD2, WOOD3, KITTEN_YELLOW, KITTEN_BLUE, GRANDMA = 32, 34, 35, 39, 40, 42
COBWEB, FIREFLY, SHELL, ARROW, HALF_BLUE, HALF_RED, HALF_YELLOW, COOKIE = 43, 44, 45, 46, 47, 48, 49, 50
KIND_COUNT = 51

# The level a kind first joins the later boards' mix, and the kind itself. Each introduction
# level is a Star or Bird level (the plain goals), so the new kind is what the level is about.
INTRODUCTIONS = [
    (22, "stone"), (24, "kittens"), (26, "bomb"), (30, "ice"), (32, "cloud"), (36, "missile"),
    (38, "wood"), (40, "add"), (42, "cobweb"), (46, "hard wood"), (50, "half"), (52, "gray"),
    (56, "chomper"), (60, "copy"), (62, "shell"), (66, "arrow"), (69, "grandma"), (70, "thorn"),
    (72, "firefly"), (76, "wheel"), (80, "virus"), (82, "maker"), (86, "cookie"), (90, "oddments"),
]
INTRODUCED = {name: n for n, name in INTRODUCTIONS}

# Kinds a board may place as cells, and covers it may lay on colour cells.
CELL_KINDS = {
    "stone": [STONE], "bomb": [BOMB], "ice": [ICE], "missile": [LIGHT], "wood": [WOOD1],
    "add": [ADD], "hard wood": [WOOD2, WOOD3], "gray": [GRAY], "chomper": [BLACK_HOLE],
    "copy": [COPY], "thorn": [THORN], "wheel": [WHEEL], "virus": [VIRUSES], "maker": [MAKE],
    "cookie": [COOKIE, ORANGE], "oddments": [BAT, MAGIC, DISCOLOR],
}
COVER_KINDS = {
    "cloud": [CLOUD], "cobweb": [COBWEB], "half": [HALF_BLUE, HALF_RED, HALF_YELLOW],
    "shell": [SHELL], "arrow": [ARROW], "firefly": [FIREFLY],
}
# Kinds that would take a witch's cells without a hit (rows, blasts) or that a turning board
# cannot hold sensibly stay off those levels.
NOT_ON = {
    "Witch": {"missile", "bomb", "arrow", "firefly", "wheel", "maker", "chomper", "virus"},
    "Sprite": {"missile", "arrow", "wheel", "maker", "chomper", "virus", "cobweb"},
}
# A kind that pops nothing of itself and cannot be matched: never in row 0 of a star level,
# where it would hide its column's star for good.
STUCK_KINDS = {STONE, GRAY, ORANGE, MAGIC, BAT, DISCOLOR, COOKIE, WHEEL, MAKE, BLACK_HOLE, THORN, VIRUSES, WOOD2,
               WOOD3, COPY}
ARROW_STOPS = (180.0, 240.0, 300.0, 360.0)


def width(row):
    return 11 if row % 2 == 0 else 10


def around(x, y):
    """The six cells next to (x, y) in direction order (left, up-left, up-right, right,
    down-right, down-left); odd rows sit half a cell to the right."""
    if y & 1:
        offsets = ((-1, 0), (0, -1), (1, -1), (1, 0), (1, 1), (0, 1))
    else:
        offsets = ((-1, 0), (-1, -1), (0, -1), (1, 0), (0, 1), (-1, 1))
    return [(x + dx, y + dy) for dx, dy in offsets]


def down_cells(x, y):
    """The cells down-right and down-left of (x, y): the two an animal claims below itself."""
    cells = around(x, y)
    return [cells[4], cells[5]]


def on_board(x, y):
    return y >= 0 and 0 <= x < width(y)


def mirror(x, y):
    return (width(y) - 1 - x, y)


# --- shapes: which cells of rows 0 to rows - 1 hold a bubble --------------------------------

def shape_cells(name, rows, rng):
    cells = set()
    for y in range(rows):
        w = width(y)
        for x in range(w):
            centre = (w - 1) / 2.0
            d = abs(x - centre)
            keep = True
            if name == "funnel":  # wide at the top, narrowing downwards
                keep = d <= max(1.5, centre - y * 0.6)
            elif name == "curtains":  # a solid top, then hanging columns
                keep = y < 2 or (x // 2) % 2 == 0
            elif name == "diamond":  # a full top, a bulge in the middle rows
                mid = rows / 2.0
                keep = y < 2 or d <= centre - abs(y - mid) * 0.9
            elif name == "arch":  # a full top, a gap in the middle of the lower rows
                keep = y < 3 or d >= 1.5
            elif name == "combs":  # teeth of two columns
                keep = y < 2 or x % 4 in (0, 1) or y < 3
            elif name == "holes":  # a full block with a few holes
                keep = y < 2 or rng.random() > 0.12
            cells.add((x, y)) if keep else None
    return connected(cells)


def connected(cells, holders=()):
    """The cells that hang from row 0 (or from a holder) through other cells."""
    seen = set()
    todo = [c for c in cells if c[1] == 0] + [c for c in holders if c in cells]
    while todo:
        c = todo.pop()
        if c in seen:
            continue
        seen.add(c)
        for n in around(*c):
            if n in cells and n not in seen:
                todo.append(n)
    return seen


# --- colours --------------------------------------------------------------------------------

def colour_cells(cells, colours, layout, rng):
    """A colour for every cell: groups big enough that shots find partners, laid out by
    `layout`."""
    out = {}
    k = len(colours)
    block = rng.choice((2, 3))
    shift = rng.randrange(k)
    if layout == "bands":
        for (x, y) in cells:
            out[(x, y)] = colours[((x // block) + (y // 2) + shift) % k]
    elif layout == "stripes":
        for (x, y) in cells:
            out[(x, y)] = colours[((x + (y % 2)) // block + shift) % k]
    elif layout == "rows":
        for (x, y) in cells:
            out[(x, y)] = colours[(y // 2 + shift) % k]
    elif layout == "mirror":
        for (x, y) in sorted(cells, key=lambda c: (c[1], c[0])):
            mx, my = mirror(x, y)
            if (mx, my) in out and mx != x:
                out[(x, y)] = out[(mx, my)]
            else:
                out[(x, y)] = colours[((x // block) + (y // 2) + shift) % k]
    else:  # clusters: patches of a few cells grown at random
        todo = sorted(cells, key=lambda c: (c[1], c[0]))
        rng.shuffle(todo)
        for seed in todo:
            if seed in out:
                continue
            colour = colours[rng.randrange(k)]
            size = rng.randint(2, 5) if len(colours) < 5 else rng.randint(2, 4)
            patch = [seed]
            out[seed] = colour
            while len(patch) < size:
                grow = [n for c in patch for n in around(*c) if n in cells and n not in out]
                if not grow:
                    break
                n = rng.choice(grow)
                out[n] = colour
                patch.append(n)
    return out


# --- special kinds --------------------------------------------------------------------------

def pool_at(n, kind):
    """The kinds introduced before level n that a board of this kind may use, the newest last."""
    banned = NOT_ON.get(kind, set())
    return [name for at, name in INTRODUCTIONS if at < n and name not in banned and name not in ("kittens", "grandma")]


def pick_spots(cells, taken, count, rng, rows, low=1, keep_from=()):
    """`count` cells, mirrored in pairs across the board's middle, from row `low` down, none in
    `taken` or next to a cell of `keep_from`."""
    free = [c for c in sorted(cells) if c[1] >= low and c not in taken
            and not any(n in keep_from for n in around(*c)) and c not in keep_from]
    rng.shuffle(free)
    spots = []
    for c in free:
        if len(spots) >= count:
            break
        if c in spots:
            continue
        m = mirror(*c)
        spots.append(c)
        if m != c and m in cells and m not in taken and m not in spots and len(spots) < count:
            if not any(n in keep_from for n in around(*m)) and m not in keep_from:
                spots.append(m)
    return spots


class Board:
    """The cells of one level as they are built: kinds, covers and the extras of a cover."""

    def __init__(self):
        self.kinds = {}
        self.covers = {}
        self.extra = {}
        self.fixed = set()  # claimed or goal cells that no special may take

    def records(self):
        out = []
        for (x, y), t in sorted(self.kinds.items(), key=lambda k: (k[0][1], k[0][0])):
            c = {"type": t, "grid2d_x": x, "grid2d_y": y, "on": self.covers.get((x, y), -1)}
            c.update(self.extra.get((x, y), {}))
            out.append(c)
        return out


def place_special(board, name, spots, rng):
    for c in spots:
        if name in CELL_KINDS:
            board.kinds[c] = rng.choice(CELL_KINDS[name])
        else:
            cover = rng.choice(COVER_KINDS[name])
            board.covers[c] = cover
            if cover == SHELL:
                board.extra[c] = {"open": rng.random() < 0.5}
            elif cover == ARROW:
                board.extra[c] = {"angle": rng.choice(ARROW_STOPS)}
        board.fixed.add(c)


def colour_spots(board):
    return {c for c, t in board.kinds.items() if 0 <= t <= 5 and c not in board.covers and c not in board.fixed}


def add_specials(board, n, kind, rng, rows, star):
    """The introduction of a kind on its level, or a few kinds of the mix on any other."""
    introducing = [name for at, name in INTRODUCTIONS if at == n and name in CELL_KINDS or
                   at == n and name in COVER_KINDS]
    stage = (n - 21) / 319.0
    low_intro = None
    if introducing:
        chosen = [(introducing[0], 6 if introducing[0] not in ("maker", "chomper", "wheel") else 2)]
        low_intro = max(1, rows - 3)
    else:
        pool = pool_at(n, kind)
        if not pool:
            return
        weights = [1.0 + 2.0 * (i + 1) / len(pool) for i in range(len(pool))]
        count = 1 + int(stage * 2.5 + rng.random() * 0.8)
        chosen = []
        for _ in range(min(count, len(pool))):
            name = rng.choices(pool, weights)[0]
            if name not in [c[0] for c in chosen]:
                per = 1 if name in ("maker", "wheel") else (2 if name in ("chomper", "thorn", "virus") else
                                                             rng.choice((2, 2, 4, 4, 6)))
                chosen.append((name, per))
    for name, per in chosen:
        free = colour_spots(board)
        if name == "virus":
            # A patch of three: two more shots beside it make the five that pop.
            spots = pick_spots(free, set(), 1, rng, rows, low=2)
            if spots:
                x, y = spots[0]
                patch = [spots[0]] + [c for c in around(x, y)[3:5] if c in free]
                place_special(board, name, patch, rng)
            continue
        if name == "wheel":
            inner = {c for c in free if 2 <= c[0] <= width(c[1]) - 3 and c[1] >= 2 and
                     all(m in board.kinds and m not in board.fixed for m in around(*c))}
            place_special(board, name, pick_spots(inner, set(), per, rng, rows, low=2), rng)
            continue
        low = 1 if star else 0
        if star and name in CELL_KINDS and any(t in STUCK_KINDS for t in CELL_KINDS[name]):
            # Kept off the cells next to the top row: a thorn there would pop every shot that
            # could reach a top bubble, a stone would shield it.
            low = 3
        if low_intro is not None:
            low = max(low, low_intro)
        place_special(board, name, pick_spots(free, set(), per, rng, rows, low=low), rng)


# --- the boards by level kind -----------------------------------------------------------------

def palette(n, rng):
    if introduces(n):
        return [0, 1, 2, 3]
    if n < 60:
        count = 4
    elif n < 120:
        count = rng.choice((4, 5, 5))
    elif n < 200:
        count = 5
    elif n < 280:
        count = rng.choice((5, 5, 6))
    else:
        count = rng.choice((5, 6, 6))
    return list(range(count))


def grid_rows(n, rng):
    if introduces(n):
        return 5
    return min(13, 5 + (n - 21) // 45 + rng.randrange(3))


def introduces(n):
    return n in INTRODUCED.values()


def base_board(n, rng, colours, rows, star, shapes=("full", "funnel", "curtains", "diamond", "arch", "combs",
                                                      "holes")):
    shape = "full" if star and rng.random() < 0.3 else rng.choice(shapes)
    layout = rng.choice(("bands", "stripes", "mirror", "clusters", "clusters", "clusters"))
    if introduces(n):
        shape, layout = "full", "bands"
    cells = shape_cells(shape, rows, rng)
    if star:
        cells |= {(x, 0) for x in range(11)}
    board = Board()
    board.kinds = colour_cells(cells, colours, layout, rng)
    return board


def star_board(n, rng):
    colours = palette(n, rng)
    rows = grid_rows(n, rng)
    board = base_board(n, rng, colours, rows, True)
    add_specials(board, n, "Star", rng, rows, True)
    return board, colours, 11


def bird_board(n, rng):
    colours = palette(n, rng)
    rows = grid_rows(n, rng) + 1
    board = base_board(n, rng, colours, rows, False)
    kittens = [BIRD]
    if n >= INTRODUCED["kittens"]:
        kittens = [BIRD, KITTEN_YELLOW, KITTEN_BLUE]
    matches = {BIRD: 2, KITTEN_YELLOW: 3, KITTEN_BLUE: 0}
    count = 2 + min(4, (n - 21) // 60 + rng.randrange(2))
    if n == INTRODUCED["kittens"]:
        count = 3
    low = max(2, rows // 2 - 1)
    spots = pick_spots(colour_spots(board), set(), count, rng, rows, low=low)
    for i, c in enumerate(spots):
        k = kittens[i % len(kittens)] if n != INTRODUCED["kittens"] else kittens[i % 3]
        board.kinds[c] = k
        board.fixed.add(c)
        # A partner of the kitten's colour beside it, so one shot can free it.
        partner = [m for m in around(*c) if m in board.kinds and 0 <= board.kinds[m] <= 5 and m not in board.fixed]
        if partner:
            board.kinds[partner[0]] = matches[k]
    if n != INTRODUCED["kittens"]:
        add_specials(board, n, "Bird", rng, rows, False)
    return board, colours, len(spots)


def animal_board(n, rng):
    colours = palette(n, rng)
    rows = min(9, 4 + (n - 21) // 70 + rng.randrange(2))
    board = base_board(n, rng, colours, rows, False)
    # A full row in pairs of colours that the animals hang from, the animals under it on an odd
    # row: clearing the two cells that hold an animal frees it.
    hang = rows + 1 if rows % 2 == 0 else rows
    for y in range(rows, hang):
        for x in range(width(y)):
            board.kinds[(x, y)] = colours[(x // 3 + y) % len(colours)]
    for x in range(width(hang - 1)):
        board.kinds[(x, hang - 1)] = colours[(x // 2 + n) % len(colours)]
    slots = [1, 4, 7] if rng.random() < 0.5 else [0, 3, 6, 8]
    count = 2 + min(2, (n - 21) // 100 + rng.randrange(2))
    xs = slots[:count]
    grandma = set()
    if n >= INTRODUCED["grandma"] and (n == INTRODUCED["grandma"] or rng.random() < 0.4) and len(xs) > 2:
        grandma = {xs[-1]}
    for x in xs:
        for c in [(x, hang)] + down_cells(x, hang):
            board.kinds[c] = CRYSTAL
            board.fixed.add(c)
        board.covers[(x, hang)] = GRANDMA if x in grandma else ANIMAL
    if n != INTRODUCED["grandma"]:
        add_specials(board, n, "Animal", rng, hang, False)
    return board, colours, len([x for x in xs if x not in grandma])


def sprite_board(n, rng):
    colours = palette(n, rng)
    radius = 3 if n < 120 else 4
    board = Board()
    ring_of = {(0, 0): 0}
    ring = [(0, 0)]
    for r in range(1, radius + 1):
        nxt = []
        for c in ring:
            for m in around(*c):
                if m not in ring_of:
                    ring_of[m] = r
                    nxt.append(m)
        ring = nxt
    # Rings cut into sectors, each sector of a ring one colour, the next sector and the next
    # ring another.
    turn = rng.randrange(len(colours))
    sectors = rng.choice((3, 6))
    for (x, y), r in ring_of.items():
        if r == 0:
            continue
        column = x + 0.5 if y & 1 else float(x)
        angle = math.atan2(-y * 64.0, column * 73.6)
        sector = int(((angle + math.pi) / (2 * math.pi)) * sectors) % sectors
        board.kinds[(x, y)] = colours[(r // 2 + sector + turn) % len(colours)]
    board.kinds[(0, 0)] = SPRITE
    board.fixed.add((0, 0))
    board.fixed.update(around(0, 0))
    sprite_specials(board, n, rng)
    return board, colours, 1


def sprite_specials(board, n, rng):
    pool = pool_at(n, "Sprite")
    if not pool:
        return
    name = rng.choice(pool[-4:])
    free = sorted(colour_spots(board))
    rng.shuffle(free)
    for c in free[:rng.choice((2, 3, 4))]:
        place_special(board, name, [c], rng)


def witch_board(n, rng):
    colours = palette(n, rng)
    rows = min(10, 6 + (n - 21) // 80 + rng.randrange(2))
    # Shapes with room for a witch's seven cells.
    board = base_board(n, rng, colours, rows, False, ("full", "diamond", "holes", "arch"))
    count = 2 + min(3, (n - 21) // 100 + rng.randrange(2))
    centres = []
    tries = 0
    while len(centres) < count and tries < 600:
        tries += 1
        y = rng.randrange(2, rows - 1)
        x = rng.randrange(1, 9 if y % 2 else 10)
        claim = [(x, y)] + around(x, y)
        if any(c not in board.kinds for c in claim):
            continue
        if any(c in board.fixed or any(m in board.fixed for m in around(*c)) for c in claim):
            continue
        centres.append((x, y))
        # As the editor writes a witch: seven cells without a kind, so that no colour group can
        # take them; only a hit on the devil pops them.
        for c in claim:
            board.kinds[c] = -1
            board.fixed.add(c)
        board.covers[(x, y)] = WITCH
    add_specials(board, n, "Witch", rng, rows, False)
    return board, colours, len(centres)


BUILDERS = {"Star": star_board, "Bird": bird_board, "Animal": animal_board, "Sprite": sprite_board,
            "Witch": witch_board}


def later_level(n, kind, shoot, max_star, variant=0):
    """Level n's file. `variant` draws another board of the same plan (the calibration moves to
    the next one when a board's scores cannot carry the star shares)."""
    rng = random.Random(n * 7919 + 17 + variant * 104729)
    board, colours, target = BUILDERS[kind](n, rng)
    placed = {t for t in board.kinds.values() if 0 <= t <= 5}
    doc = {"shoot": shoot, "target": target, "mode": MODES[kind], "bubble_type": len(placed),
           "random_type": 0, "one_star": 0, "two_star": 0, "three_star": 0, "max_star": max_star,
           "guide": False, "data": board.records()}
    doc["one_star"], doc["two_star"], doc["three_star"] = (int(max_star * 0.3), int(max_star * 0.6),
                                                           int(max_star * 0.9))
    return doc


# --- the check a level file passes before it is written ----------------------------------------

MAX_CELLS = 600
MAX_SHOOT = 500
MAX_TARGET = 99
MAX_STAR = 1000000
SPRITE_REACH = 6
MAX_ROW = 40


def check_level(n, kind, doc):
    """Raises SystemExit naming the level and the fault when the file would not load as the game
    checks it, or when its goal cannot be met as the board plays it."""
    def fail(what):
        raise SystemExit("level %d: %s" % (n, what))

    ints = ("shoot", "target", "mode", "bubble_type", "random_type", "one_star", "two_star", "three_star",
            "max_star")
    for key in ints:
        if not isinstance(doc.get(key), int) or isinstance(doc.get(key), bool):
            fail('"%s" is not an integer' % key)
    if not isinstance(doc.get("guide"), bool):
        fail('"guide" is not a boolean')
    if not 1 <= doc["shoot"] <= MAX_SHOOT:
        fail('"shoot" %d lies outside 1 to %d' % (doc["shoot"], MAX_SHOOT))
    if not 1 <= doc["target"] <= MAX_TARGET:
        fail('"target" %d lies outside 1 to %d' % (doc["target"], MAX_TARGET))
    if not 1 <= doc["max_star"] <= MAX_STAR:
        fail('"max_star" %d lies outside 1 to %d' % (doc["max_star"], MAX_STAR))
    if doc["mode"] != MODES[kind]:
        fail('"mode" %d is not the index\'s %s' % (doc["mode"], kind))
    if doc["random_type"] != 0 or not 1 <= doc["bubble_type"] <= 6:
        fail("colour rule %d with %d colours" % (doc["random_type"], doc["bubble_type"]))
    data = doc.get("data")
    if not isinstance(data, list) or not data or len(data) > MAX_CELLS:
        fail('"data" is not a list of 1 to %d cells' % MAX_CELLS)
    cells = {}
    for c in data:
        for key in ("type", "grid2d_x", "grid2d_y", "on"):
            if not isinstance(c.get(key), int) or isinstance(c.get(key), bool):
                fail("a cell's \"%s\" is not an integer" % key)
        x, y, t, on = c["grid2d_x"], c["grid2d_y"], c["type"], c["on"]
        if not -1 <= t < KIND_COUNT or not -1 <= on < KIND_COUNT:
            fail("cell (%d, %d) has kind %d, cover %d" % (x, y, t, on))
        if kind == "Sprite":
            if abs(x) > SPRITE_REACH or abs(y) > SPRITE_REACH:
                fail("cell (%d, %d) lies beyond the turning board's reach" % (x, y))
        elif not on_board(x, y) or y > MAX_ROW:
            fail("cell (%d, %d) lies off the board" % (x, y))
        if (x, y) in cells:
            fail("two records for cell (%d, %d)" % (x, y))
        if on == SHELL and not isinstance(c.get("open", True), bool):
            fail("shell at (%d, %d) has no boolean \"open\"" % (x, y))
        if on == ARROW and not isinstance(c.get("angle", 0.0), float):
            fail("arrow at (%d, %d) has no number \"angle\"" % (x, y))
        cells[(x, y)] = (t, on)
    colours = {t for t, _ in cells.values() if 0 <= t <= 5}
    if len(colours) > doc["bubble_type"] or len(colours) < 2:
        fail("%d colours placed for \"bubble_type\" %d" % (len(colours), doc["bubble_type"]))
    # Covers that claim cells: each claimed cell holds a bubble without a cover of its own and
    # belongs to one cover only; a witch's cells hold no kind, an animal's are crystal.
    claimed = {}
    for (x, y), (t, on) in cells.items():
        if on in (ANIMAL, GRANDMA, 41):
            claim = [(x, y)] + down_cells(x, y)
            need = CRYSTAL
        elif on == WITCH:
            claim = [(x, y)] + around(x, y)
            need = -1
            if y < 1:
                fail("witch at (%d, %d) claims the ceiling row" % (x, y))
        else:
            continue
        for i, c in enumerate(claim):
            if c not in cells:
                fail("cover at (%d, %d) claims (%d, %d), which holds no bubble" % (x, y, c[0], c[1]))
            if i > 0 and cells[c][1] != -1:
                fail("cover at (%d, %d) claims (%d, %d), which has a cover" % (x, y, c[0], c[1]))
            if c in claimed:
                fail("cell (%d, %d) is claimed twice" % c)
            if cells[c][0] != need:
                fail("cell (%d, %d) claimed by (%d, %d) holds kind %d" % (c[0], c[1], x, y, cells[c][0]))
            claimed[c] = (x, y)
    # The goal counts what the board can meet.
    if kind == "Star":
        top = [cells.get((x, 0)) for x in range(11)]
        if any(c is None for c in top):
            fail("a star column has no top bubble")
        if any(c[0] in STUCK_KINDS for c in top):
            fail("a top bubble that nothing takes away hides its star")
        want = 11
    elif kind == "Bird":
        want = sum(1 for t, _ in cells.values() if t in (BIRD, KITTEN_YELLOW, KITTEN_BLUE))
    elif kind == "Animal":
        want = sum(1 for _, on in cells.values() if on in (ANIMAL, 41))
    elif kind == "Sprite":
        if cells.get((0, 0), (None,))[0] != SPRITE or sum(1 for t, _ in cells.values() if t == SPRITE) != 1:
            fail("the elf is not alone at (0, 0)")
        want = 1
    else:
        want = sum(1 for _, on in cells.values() if on == WITCH)
    if doc["target"] != want or want < 1:
        fail('"target" %d where the board holds %d goals' % (doc["target"], want))
    # Everything hangs: from row 0 (the elf on a turning board), a cobweb or a witch's cells.
    if kind == "Sprite":
        roots = {(0, 0)}
    else:
        roots = {c for c, (t, on) in cells.items() if c[1] == 0 or on == COBWEB} | set(claimed)
    seen = set()
    todo = list(roots)
    while todo:
        c = todo.pop()
        if c in seen:
            continue
        seen.add(c)
        todo.extend(m for m in around(*c) if m in cells and m not in seen)
    if len(seen) != len(cells):
        fail("%d cells hang from nothing" % (len(cells) - len(seen)))
