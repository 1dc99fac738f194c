#!/usr/bin/env python3
"""Plays levels with the automatic player over many seeds and writes what it found.

Each game is one `glimwick play --level N --auto --seed S` run, a few at once. For every level
the tool writes a row of the table: wins, mean stars of the wins, the share of wins with three
stars and with the crown, mean and worst shots used, mean score, and games that did not end
within their frames. It writes, in the output folder:

  table.md     the table, and a summary by tens of levels
  table.tsv    the same rows, tab-separated
  runs.json    every game's result (what tools/calibrate_levels.py reads)
  curve.png    win rate and mean stars against the level number (unless --no-plot)

The plot needs matplotlib; when it is missing the tool installs Debian's python3-matplotlib.

Usage: tools/measure_levels.py [--levels 1-340] [--seeds 20] [--jobs 6] [--glimwick PATH]
                               [--out DIR] [--no-plot]
       tools/measure_levels.py --plot-only DIR   (the plot of a table already written)"""
import argparse
import concurrent.futures
import json
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)
ASSETS = os.path.join(REPO, "assets")
MAX_JOBS = 6  # the machine is shared: never more games at once than this

RESULT = re.compile(r"result: (won|lost)\b(.*)$")
STARS = re.compile(r"\b(\d+) stars?\b")
SCORE = re.compile(r"\bscore (-?\d+)\b")
USED = re.compile(r"\b(\d+) shots? used\b")


def parse_result(text):
    """The result line of a run: won, stars, score, shots used; None without one. Fields are
    read by name wherever they stand on the line."""
    found = None
    for line in text.splitlines():
        m = RESULT.search(line)
        if m:
            found = m
    if not found:
        return None
    rest = found.group(2)
    def number(pattern):
        m = pattern.search(rest)
        return int(m.group(1)) if m else None
    return {"won": found.group(1) == "won", "stars": number(STARS), "score": number(SCORE),
            "used": number(USED)}


def level_file(n):
    with open(os.path.join(ASSETS, "levels", "level_%d.json" % n)) as f:
        return json.load(f)


def level_kind(n):
    with open(os.path.join(ASSETS, "data", "levelsInfo.json")) as f:
        return json.load(f)["level_%d" % n]["type"]


def stars_for(score, max_star):
    """The stars a final score earns: thresholds of 30, 60 and 90 % of the full score."""
    shares = (0.3, 0.6, 0.9)
    return sum(1 for s in shares if score >= int(max_star * s))


def play(glimwick, n, seed):
    """One game; its result, or what went wrong."""
    try:
        run = subprocess.run([glimwick, "play", "--level", str(n), "--auto", "--seed", str(seed)],
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, timeout=600)
    except subprocess.TimeoutExpired:
        return {"level": n, "seed": seed, "error": "timed out"}
    result = parse_result(run.stdout)
    if run.returncode == 3:
        return {"level": n, "seed": seed, "stuck": True, "won": False}
    if run.returncode != 0 or result is None:
        return {"level": n, "seed": seed, "error": "exit %d without a result line" % run.returncode}
    result.update({"level": n, "seed": seed})
    return result


def measure(levels, seeds, glimwick, jobs, progress=True):
    """Every game of every level, {level: [result by seed]}."""
    jobs = max(1, min(jobs, MAX_JOBS))
    games = [(n, s) for n in levels for s in seeds]
    out = {n: [] for n in levels}
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        done = 0
        for result in pool.map(lambda g: play(glimwick, *g), games):
            out[result["level"]].append(result)
            done += 1
            if progress and done % 200 == 0:
                print("measure: %d of %d games" % (done, len(games)), file=sys.stderr)
    return out


def summarise(n, results):
    doc = level_file(n)
    max_star = doc["max_star"]
    wins = [r for r in results if r.get("won")]
    row = {"level": n, "kind": level_kind(n), "shoot": doc["shoot"], "max_star": max_star,
           "games": len(results), "wins": len(wins),
           "stuck": sum(1 for r in results if r.get("stuck")),
           "errors": sum(1 for r in results if r.get("error"))}
    if wins:
        stars = [stars_for(r["score"], max_star) for r in wins]
        used = [r["used"] for r in wins]
        row.update({
            "mean_stars": sum(stars) / len(wins),
            "one_star": sum(1 for s in stars if s >= 1) / len(wins),
            "three_stars": sum(1 for s in stars if s == 3) / len(wins),
            "crowns": sum(1 for r in wins if r["score"] >= max_star) / len(wins),
            "mean_used": sum(used) / len(wins), "worst_used": max(used),
            "mean_score": sum(r["score"] for r in wins) / len(wins)})
    else:
        row.update({"mean_stars": 0.0, "one_star": 0.0, "three_stars": 0.0, "crowns": 0.0, "mean_used": 0.0,
                    "worst_used": 0, "mean_score": 0.0})
    row["win_rate"] = len(wins) / len(results) if results else 0.0
    return row


COLUMNS = [("level", "%d"), ("kind", "%s"), ("shoot", "%d"), ("max_star", "%d"), ("games", "%d"), ("wins", "%d"),
           ("mean_stars", "%.2f"), ("three_stars", "%.2f"), ("crowns", "%.2f"), ("mean_used", "%.1f"),
           ("worst_used", "%d"), ("mean_score", "%.0f"), ("stuck", "%d")]
HEADINGS = ["level", "kind", "shots", "max_star", "games", "wins", "mean stars", "3-star share", "crown share",
            "mean shots used", "worst shots used", "mean score", "not ended"]


def by_tens(rows):
    """Rows of the summary: levels 1-10, 11-20, ...: mean win rate, mean stars of the wins,
    three-star and crown shares of the wins, the lowest win rate."""
    out = []
    for first in range(1, max(r["level"] for r in rows) + 1, 10):
        group = [r for r in rows if first <= r["level"] < first + 10]
        if not group:
            continue
        wins = sum(r["wins"] for r in group)
        weighted = lambda key: sum(r[key] * r["wins"] for r in group) / wins if wins else 0.0
        out.append({"levels": "%d-%d" % (group[0]["level"], group[-1]["level"]),
                    "win_rate": sum(r["win_rate"] for r in group) / len(group),
                    "lowest": min(r["win_rate"] for r in group),
                    "mean_stars": weighted("mean_stars"), "three_stars": weighted("three_stars"),
                    "crowns": weighted("crowns"), "mean_used": weighted("mean_used"),
                    "stuck": sum(r["stuck"] for r in group)})
    return out


def write_tables(rows, out_dir):
    with open(os.path.join(out_dir, "table.tsv"), "w") as f:
        f.write("\t".join(c for c, _ in COLUMNS) + "\n")
        for r in rows:
            f.write("\t".join(fmt % r[c] for c, fmt in COLUMNS) + "\n")
    tens = by_tens(rows)
    with open(os.path.join(out_dir, "table.md"), "w") as f:
        f.write("# The levels as the automatic player plays them\n\n")
        f.write("Shares of stars and crowns are of the wins.\n\n## By tens of levels\n\n")
        f.write("| levels | mean win rate | lowest win rate | mean stars | 3-star share | crown share | "
                "mean shots used | not ended |\n|---|---|---|---|---|---|---|---|\n")
        for t in tens:
            f.write("| %s | %.0f %% | %.0f %% | %.2f | %.0f %% | %.0f %% | %.1f | %d |\n" % (
                t["levels"], 100 * t["win_rate"], 100 * t["lowest"], t["mean_stars"], 100 * t["three_stars"],
                100 * t["crowns"], t["mean_used"], t["stuck"]))
        f.write("\n## By level\n\n| " + " | ".join(HEADINGS) + " |\n|" + "---|" * len(HEADINGS) + "\n")
        for r in rows:
            f.write("| " + " | ".join(fmt % r[c] for c, fmt in COLUMNS) + " |\n")
    return tens


def ensure_matplotlib():
    try:
        import matplotlib  # noqa: F401
        return True
    except ImportError:
        pass
    print("measure: installing python3-matplotlib", file=sys.stderr)
    sudo = [] if os.geteuid() == 0 else ["sudo"]
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    subprocess.run(sudo + ["apt-get", "update", "-qq"], env=env, check=False)
    subprocess.run(sudo + ["apt-get", "install", "-y", "-qq", "--no-install-recommends", "python3-matplotlib"],
                   env=env, check=False, stdout=subprocess.DEVNULL)
    try:
        import matplotlib  # noqa: F401
        return True
    except ImportError:
        return False


def read_rows(out_dir):
    """The table's rows back from table.tsv."""
    with open(os.path.join(out_dir, "table.tsv")) as f:
        names = f.readline().rstrip("\n").split("\t")
        rows = []
        for line in f:
            values = dict(zip(names, line.rstrip("\n").split("\t")))
            row = {k: (v if k == "kind" else float(v)) for k, v in values.items()}
            row["level"] = int(row["level"])
            row["win_rate"] = row["wins"] / row["games"] if row["games"] else 0.0
            rows.append(row)
    return rows


def plot(rows, path, out_dir):
    if not ensure_matplotlib():
        # Debian's package serves Debian's interpreter: when this one is another, that one plots.
        system = "/usr/bin/python3"
        if os.path.exists(system) and os.path.realpath(system) != os.path.realpath(sys.executable):
            done = subprocess.run([system, os.path.abspath(__file__), "--plot-only", out_dir], check=False)
            return done.returncode == 0
        print("measure: no matplotlib, no plot", file=sys.stderr)
        return False
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    levels = [r["level"] for r in rows]
    fig, rate_axis = plt.subplots(figsize=(14, 5.5))
    rate_axis.bar(levels, [100 * r["win_rate"] for r in rows], width=1.0, color="#8fb8de", label="win rate")
    window = 10
    smooth = []
    for i in range(len(rows)):
        part = rows[max(0, i - window // 2):i + window // 2]
        smooth.append(100 * sum(r["win_rate"] for r in part) / len(part))
    rate_axis.plot(levels, smooth, color="#1f4e79", linewidth=2, label="win rate, mean of 10 levels")
    rate_axis.set_xlabel("level")
    rate_axis.set_ylabel("win rate (%)")
    rate_axis.set_ylim(0, 105)
    rate_axis.set_xlim(min(levels) - 1, max(levels) + 1)
    stars_axis = rate_axis.twinx()
    stars_axis.plot(levels, [r["mean_stars"] for r in rows], ".", color="#c55a11", markersize=4,
                    label="mean stars of the wins")
    stars_axis.set_ylabel("mean stars")
    stars_axis.set_ylim(0, 3.15)
    handles = rate_axis.get_legend_handles_labels()
    more = stars_axis.get_legend_handles_labels()
    rate_axis.legend(handles[0] + more[0], handles[1] + more[1], loc="lower left")
    rate_axis.set_title("The automatic player over %d seeds a level" % rows[0]["games"])
    fig.tight_layout()
    fig.savefig(path, dpi=100)
    plt.close(fig)
    return True


def level_range(text):
    """Levels from a text such as "21-60" or "3,9,200-210"."""
    levels = []
    for part in text.split(","):
        first, _, last = part.partition("-")
        levels.extend(range(int(first), int(last or first) + 1))
    return sorted(set(levels))


def default_glimwick():
    return os.path.join(REPO, "build-normal", "glimwick")


def build_glimwick():
    build = os.path.join(REPO, "build-normal")
    subprocess.run(["cmake", "-S", REPO, "-B", build, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=RelWithDebInfo"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build, "--target", "glimwick", "-j", "4"], check=True,
                   stdout=subprocess.DEVNULL)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--levels", default="1-340", help="levels and ranges, e.g. 21-60 or 3,9,200-210")
    parser.add_argument("--seeds", type=int, default=20, help="seeds 1 to N for each level")
    parser.add_argument("--jobs", type=int, default=MAX_JOBS, help="games at once (at most %d)" % MAX_JOBS)
    parser.add_argument("--glimwick", default=None, help="the game binary (built in build-normal by default)")
    parser.add_argument("--out", default=os.path.join(REPO, "build-normal", "level-curve"))
    parser.add_argument("--no-plot", action="store_true")
    parser.add_argument("--plot-only", metavar="DIR", help="plot the table a run wrote into DIR")
    args = parser.parse_args(argv)
    if args.plot_only:
        return 0 if plot(read_rows(args.plot_only), os.path.join(args.plot_only, "curve.png"), args.plot_only) else 1
    glimwick = args.glimwick
    if not glimwick:
        glimwick = default_glimwick()
        build_glimwick()
    levels = level_range(args.levels)
    results = measure(levels, list(range(1, args.seeds + 1)), glimwick, args.jobs)
    os.makedirs(args.out, exist_ok=True)
    with open(os.path.join(args.out, "runs.json"), "w") as f:
        json.dump({str(n): sorted(r, key=lambda x: x["seed"]) for n, r in results.items()}, f, indent=0)
    rows = [summarise(n, results[n]) for n in levels]
    tens = write_tables(rows, args.out)
    for t in tens:
        print("%-8s win rate %3.0f %% (lowest %3.0f %%), stars %.2f, 3 stars %3.0f %%, crown %3.0f %%, shots %.1f%s" % (
            t["levels"], 100 * t["win_rate"], 100 * t["lowest"], t["mean_stars"], 100 * t["three_stars"],
            100 * t["crowns"], t["mean_used"], ", %d not ended" % t["stuck"] if t["stuck"] else ""))
    errors = sum(r["errors"] for r in rows)
    if errors:
        print("measure: %d games gave no result" % errors, file=sys.stderr)
    if not args.no_plot:
        plot(rows, os.path.join(args.out, "curve.png"), args.out)
    print("measure: table in %s" % os.path.join(args.out, "table.md"))
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
