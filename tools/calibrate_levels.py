#!/usr/bin/env python3
"""Sets the shots and the full score ("max_star") of each level from the automatic player's
results, and writes them to tools/level_tuning.json (tools/make_levels.py reads it).

The shots follow from a target win rate over the seeds: a curve that falls from about 90 % at
level 21 to about 64 % at level 340, with a harder level every sixth and an easier one after it,
and every game won on levels 1 to 20. A trial round with generous shots tells how many shots
each seed needs; the shots are then set where the wanted number of seeds wins, the levels are
played again and the shots moved until the wins meet the target. The full score is then set from
the final scores of the wins: about a sixth of them reach it (the crown, within 5 to 30 %), a fair
share reach the three-star threshold (90 % of it; within 20 to 70 %), and every win reaches the
one-star threshold (30 %). A later level whose scores cannot carry those shares (too close
together, or one win far below the others) draws the next board of its plan and is calibrated
again; on levels 1 to 20 a few spare shots lift the lowest wins instead.

Usage: tools/calibrate_levels.py [--levels 1-340] [--rounds 7] [--trial | --scores-only]
                                 [--repairs 3] [--glimwick PATH] [--seeds 20] [--jobs 6]"""
import argparse
import os
import subprocess
import sys

import make_levels
import measure_levels

HERE = os.path.dirname(os.path.abspath(__file__))
CROWNS = (0.05, 0.30)
THREE_STARS = (0.20, 0.70)


def target_wins(n, seeds):
    """How many of the seeds should win level n."""
    if n <= 20:
        return seeds
    base = 0.91 - 0.28 * (n - 40) / 280.0
    base = max(0.63, min(0.91, base))
    # Every sixth level is a hard one, and the one after it an easy one.
    offsets = (0.04, 0.0, 0.04, -0.04, -0.16, 0.12)
    rate = max(0.25, min(1.0, base + offsets[(n - 21) % 6]))
    return max(4, min(seeds, int(round(rate * seeds))))


def wins_fit(n, wins, seeds):
    want = target_wins(n, seeds)
    if n <= 20:
        return wins >= seeds - 1
    return abs(wins - want) <= 1


class Tuning:
    """The calibration file: shots, full score and board variant by level."""

    def __init__(self):
        self.table = make_levels.read_tuning()
        for n in range(1, make_levels.LEVELS + 1):
            self.table.setdefault(n, (make_levels.TRIAL_SHOOT, make_levels.TRIAL_MAX_STAR, 0))

    def shoot(self, n):
        return self.table[n][0]

    def set(self, n, shoot=None, max_star=None, variant=None):
        old = self.table[n]
        self.table[n] = (old[0] if shoot is None else shoot, old[1] if max_star is None else max_star,
                         old[2] if variant is None else variant)

    def write(self):
        with open(make_levels.TUNING, "w") as f:
            f.write("{\n")
            items = sorted(self.table.items())
            for i, (n, (shoot, max_star, variant)) in enumerate(items):
                extra = ', "variant": %d' % variant if variant else ""
                f.write('  "%d": {"shoot": %d, "max_star": %d%s}%s\n' % (n, shoot, max_star, extra,
                                                                         "," if i + 1 < len(items) else ""))
            f.write("}\n")

    def regenerate(self):
        self.write()
        subprocess.run([sys.executable, os.path.join(HERE, "make_levels.py")], check=True)


def shots_for(used, wanted):
    """The fewest shots with which `wanted` of the winning seeds (shots they used) win."""
    used = sorted(used)
    if not used:
        return None
    return used[min(wanted, len(used)) - 1]


def star_shares(scores, max_star):
    wins = len(scores)
    crowns = sum(1 for s in scores if s >= max_star) / wins
    three = sum(1 for s in scores if s >= int(max_star * 0.9)) / wins
    one = all(s >= int(max_star * 0.3) for s in scores)
    return crowns, three, one


def shares_fit(n, scores, max_star):
    crowns, three, one = star_shares(scores, max_star)
    fit = one and CROWNS[0] <= crowns <= CROWNS[1]
    return fit and (n <= 20 or THREE_STARS[0] <= three <= THREE_STARS[1])


def choose_max_star(n, scores):
    """The full score that best meets the shares for the wins' final scores, and whether it
    meets them all. Every win at one star comes first, then the crown share, then three stars."""
    best, best_cost = None, None
    candidates = sorted({s - s % 10 for s in scores} | {s + 10 - s % 10 for s in scores})
    for m in candidates:
        if m <= 0:
            continue
        crowns, three, one = star_shares(scores, m)
        cost = abs(crowns - 0.16) + 0.5 * abs(three - 0.45)
        cost += 0 if one else 100
        cost += 0 if CROWNS[0] <= crowns <= CROWNS[1] else 10
        if n > 20:
            cost += 0 if THREE_STARS[0] <= three <= THREE_STARS[1] else 10
        if best_cost is None or cost < best_cost:
            best, best_cost = m, cost
    return best, best is not None and shares_fit(n, scores, best)


def scores_of(results, n):
    return [r["score"] for r in results[n] if r.get("won")]


def set_shots(levels, seeds, glimwick, jobs, tuning, trial, rounds):
    """The shots of each level, from a trial round (when asked) and rounds that move them until
    the wins meet the target. Answers the last round's results."""
    count = len(seeds)
    if trial:
        for n in levels:
            tuning.set(n, shoot=make_levels.TRIAL_SHOOT)
        tuning.regenerate()
        first = measure_levels.measure(levels, seeds, glimwick, jobs, progress=False)
        for n in levels:
            used = [r["used"] for r in first[n] if r.get("won")]
            if len(used) < target_wins(n, count) - 1:
                print("calibrate: level %d wins %d of %d with %d shots" % (n, len(used), count,
                                                                           make_levels.TRIAL_SHOOT))
            shots = shots_for(used, target_wins(n, count))
            tuning.set(n, shoot=shots if shots else make_levels.TRIAL_SHOOT)
        tuning.regenerate()
    # Known too-few and too-many shots bracket the search.
    low = {n: 0 for n in levels}
    high = {n: 10 ** 6 for n in levels}
    results = None
    for round_number in range(rounds):
        results = measure_levels.measure(levels, seeds, glimwick, jobs, progress=False)
        moved = 0
        for n in levels:
            shoot = tuning.shoot(n)
            wins = [r for r in results[n] if r.get("won")]
            want = target_wins(n, count)
            if wins_fit(n, len(wins), count):
                continue
            if len(wins) < want:
                low[n] = max(low[n], shoot)
                step = max(1, (want - len(wins)) // 2)
                new = min(shoot + step, high[n] - 1) if high[n] - 1 > shoot else shoot + 1
            else:
                high[n] = min(high[n], shoot)
                guess = shots_for([r["used"] for r in wins], want)
                new = max(low[n] + 1, min(shoot - 1, guess))
            if new != shoot and new > 0:
                tuning.set(n, shoot=new)
                moved += 1
        print("calibrate: round %d moved the shots of %d levels" % (round_number + 1, moved))
        if not moved:
            return results
        tuning.regenerate()
    return measure_levels.measure(levels, seeds, glimwick, jobs, progress=False)


def set_full_scores(levels, seeds, glimwick, jobs, tuning, results):
    """The full score of each level from the wins' final scores (it changes nothing of the play).
    On levels 1 to 20 a few spare shots lift the lowest wins where every win cannot reach one
    star otherwise; those levels are played again. Answers the levels whose scores still cannot
    carry the shares."""
    spare = {}
    for n in levels:
        scores = scores_of(results, n)
        if n > 20 or not scores or choose_max_star(n, scores)[1]:
            continue
        for extra in range(1, 9):
            if choose_max_star(n, [s + 500 * extra for s in scores])[1]:
                spare[n] = extra
                break
    if spare:
        for n, extra in spare.items():
            tuning.set(n, shoot=tuning.shoot(n) + extra)
        tuning.regenerate()
        results.update(measure_levels.measure(sorted(spare), seeds, glimwick, jobs, progress=False))
    unfit = []
    for n in levels:
        scores = scores_of(results, n)
        if not scores:
            print("calibrate: level %d has no win" % n)
            unfit.append(n)
            continue
        max_star, fit = choose_max_star(n, scores)
        tuning.set(n, max_star=max_star)
        if not fit:
            unfit.append(n)
    tuning.regenerate()
    return unfit


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--levels", default="1-340")
    parser.add_argument("--rounds", type=int, default=7, help="rounds of play after the trial")
    parser.add_argument("--trial", action="store_true", help="start from a trial round with generous shots")
    parser.add_argument("--scores-only", action="store_true", help="keep the shots; set only the full scores")
    parser.add_argument("--repairs", type=int, default=3, help="new boards for levels whose scores do not fit")
    parser.add_argument("--redraw", action="store_true", help="draw new boards for the levels first (with --trial)")
    parser.add_argument("--seeds", type=int, default=20)
    parser.add_argument("--jobs", type=int, default=measure_levels.MAX_JOBS)
    parser.add_argument("--glimwick", default=None)
    args = parser.parse_args(argv)
    glimwick = args.glimwick
    if not glimwick:
        glimwick = measure_levels.default_glimwick()
        measure_levels.build_glimwick()
    levels = measure_levels.level_range(args.levels)
    seeds = list(range(1, args.seeds + 1))
    tuning = Tuning()
    if args.redraw:
        for n in levels:
            if n > 20:
                tuning.set(n, variant=tuning.table[n][2] + 1)

    if args.scores_only:
        results = measure_levels.measure(levels, seeds, glimwick, args.jobs, progress=False)
        unfit = set_full_scores(levels, seeds, glimwick, args.jobs, tuning, results)
    else:
        results = set_shots(levels, seeds, glimwick, args.jobs, tuning, args.trial, args.rounds)
        unfit = set_full_scores(levels, seeds, glimwick, args.jobs, tuning, results)
        for _ in range(args.repairs):
            redraw = [n for n in unfit if n > 20]
            if not redraw:
                break
            print("calibrate: new boards for levels %s" % ", ".join(map(str, redraw)))
            for n in redraw:
                tuning.set(n, variant=tuning.table[n][2] + 1)
            again = set_shots(redraw, seeds, glimwick, args.jobs, tuning, True, args.rounds)
            unfit = [n for n in unfit if n <= 20] + set_full_scores(redraw, seeds, glimwick, args.jobs, tuning, again)
    for n in unfit:
        print("calibrate: level %d: no full score meets the star shares" % n)
    return 0


if __name__ == "__main__":
    sys.exit(main())
