#!/usr/bin/env python3
"""Sets the shots and the full score ("max_star") of each level from the automatic player's
results, and writes them to tools/level_tuning.json (tools/make_levels.py reads it).

The shots follow from a target win rate over the seeds: a curve that falls from about 90 % at
level 21 to about 64 % at level 340, with a harder level every sixth and an easier one after it,
and every game won on levels 1 to 20. A trial round with generous shots tells how many shots
each seed needs; the shots are then set where the wanted number of seeds wins, the levels are
played again and the shots moved until the wins meet the target. The full score is then set from
the final scores of the wins: about a sixth of them reach it (the crown), a fair share reach the
three-star threshold (90 % of it), and every win reaches the one-star threshold (30 %).

Usage: tools/calibrate_levels.py [--levels 1-340] [--rounds 6] [--trial | --scores-only]
                                 [--glimwick PATH] [--seeds 20] [--jobs 6]"""
import argparse
import json
import os
import subprocess
import sys

import make_levels
import measure_levels

HERE = os.path.dirname(os.path.abspath(__file__))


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


def tolerance(n):
    return 1


def write_tuning(tuning):
    with open(make_levels.TUNING, "w") as f:
        f.write("{\n")
        items = sorted(tuning.items())
        for i, (n, (shoot, max_star)) in enumerate(items):
            f.write('  "%d": {"shoot": %d, "max_star": %d}%s\n' % (n, shoot, max_star,
                                                                   "," if i + 1 < len(items) else ""))
        f.write("}\n")


def regenerate(tuning):
    write_tuning(tuning)
    subprocess.run([sys.executable, os.path.join(HERE, "make_levels.py")], check=True)


def shots_for(used, wanted):
    """The fewest shots with which `wanted` of the winning seeds (shots they used) win."""
    used = sorted(used)
    if not used:
        return None
    return used[min(wanted, len(used)) - 1]


def choose_max_star(scores):
    """A full score for the final scores of the wins: the crown share nearest a sixth within 5 to
    30 %, the three-star share nearest 45 % within 20 to 70 %, every win at one star at least."""
    wins = len(scores)
    best, best_cost = None, None
    candidates = sorted({s - s % 10 for s in scores} | {s + 10 - s % 10 for s in scores})
    for m in candidates:
        if m <= 0:
            continue
        crowns = sum(1 for s in scores if s >= m) / wins
        three = sum(1 for s in scores if s >= int(m * 0.9)) / wins
        one = all(s >= int(m * 0.3) for s in scores)
        ok = 0.05 <= crowns <= 0.30 and 0.20 <= three <= 0.70 and one
        cost = abs(crowns - 0.16) + 0.5 * abs(three - 0.45) + (0 if ok else 10)
        if best_cost is None or cost < best_cost:
            best, best_cost = m, cost
    return best, best_cost is not None and best_cost < 10


def set_full_scores(levels, seeds, glimwick, jobs, tuning, results=None):
    """The full score of each level from the wins' final scores. It changes nothing of the play.
    Where the lowest win scores too little beside the others for every win to reach one star, a
    few spare shots (500 points each at the win) lift the lowest wins: the shots grow until the
    shares can be met, and those levels are played again."""
    if results is None:
        results = measure_levels.measure(levels, seeds, glimwick, jobs, progress=False)
    spare = {}
    for n in levels:
        scores = [r["score"] for r in results[n] if r.get("won")]
        if not scores or choose_max_star(scores)[1]:
            continue
        for extra in range(1, 9):
            if choose_max_star([s + 500 * extra for s in scores])[1]:
                spare[n] = extra
                break
    if spare:
        for n, extra in spare.items():
            tuning[n] = (tuning[n][0] + extra, tuning[n][1])
        regenerate(tuning)
        again = measure_levels.measure(sorted(spare), seeds, glimwick, jobs, progress=False)
        results.update(again)
    for n in levels:
        scores = [r["score"] for r in results[n] if r.get("won")]
        if not scores:
            print("calibrate: level %d has no win" % n)
            continue
        max_star, ok = choose_max_star(scores)
        if not ok:
            print("calibrate: level %d: no full score meets the star shares (scores %s)" % (n, sorted(scores)))
        tuning[n] = (tuning[n][0], max_star)
    regenerate(tuning)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--levels", default="1-340")
    parser.add_argument("--rounds", type=int, default=6, help="rounds of play after the trial")
    parser.add_argument("--trial", action="store_true", help="start from a trial round with generous shots")
    parser.add_argument("--scores-only", action="store_true", help="keep the shots; set only the full scores")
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
    tuning = make_levels.read_tuning()
    for n in range(1, make_levels.LEVELS + 1):
        tuning.setdefault(n, (make_levels.TRIAL_SHOOT, make_levels.TRIAL_MAX_STAR))

    if args.scores_only:
        set_full_scores(levels, seeds, glimwick, args.jobs, tuning)
        return 0

    # What each seed needs, from a round with shots to spare.
    needs = {}
    if args.trial:
        for n in levels:
            tuning[n] = (make_levels.TRIAL_SHOOT, tuning[n][1])
        regenerate(tuning)
        trial = measure_levels.measure(levels, seeds, glimwick, args.jobs)
        for n in levels:
            used = [r["used"] for r in trial[n] if r.get("won")]
            needs[n] = used
            shots = shots_for(used, target_wins(n, args.seeds))
            if shots is None or len(used) < target_wins(n, args.seeds) - tolerance(n):
                print("calibrate: level %d wins %d of %d with %d shots" % (n, len(used), args.seeds,
                                                                           make_levels.TRIAL_SHOOT))
            tuning[n] = (shots if shots else make_levels.TRIAL_SHOOT, tuning[n][1])
        regenerate(tuning)

    # Rounds: move the shots until the wins meet the target. Known too-few and too-many shots
    # bracket the search.
    low = {n: 0 for n in levels}
    high = {n: 10 ** 6 for n in levels}
    results = None
    for round_number in range(args.rounds):
        results = measure_levels.measure(levels, seeds, glimwick, args.jobs, progress=False)
        moved = 0
        for n in levels:
            shoot, max_star = tuning[n]
            wins = [r for r in results[n] if r.get("won")]
            want = target_wins(n, args.seeds)
            if abs(len(wins) - want) <= tolerance(n) and (n > 20 or len(wins) >= args.seeds - 1):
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
                tuning[n] = (new, max_star)
                moved += 1
        print("calibrate: round %d moved the shots of %d levels" % (round_number + 1, moved))
        if moved:
            regenerate(tuning)
        else:
            break
    set_full_scores(levels, seeds, glimwick, args.jobs, tuning, results if results is not None and not moved else None)
    results = measure_levels.measure(levels, seeds, glimwick, args.jobs, progress=False)
    for n in levels:
        wins = sum(1 for r in results[n] if r.get("won"))
        want = target_wins(n, args.seeds)
        if abs(wins - want) > tolerance(n):
            print("calibrate: level %d wins %d of %d, wanted %d" % (n, wins, args.seeds, want))
    return 0


if __name__ == "__main__":
    sys.exit(main())
