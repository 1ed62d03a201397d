#!/usr/bin/env python3
"""The other roads of one stitch_photos build measured against its default road.

    stitch_roads.py [--width W] [--threads N,...] [--rounds R] [--roads mode1,layers]
                    PROGRAM PHOTO_FOLDER [-- OPTION...]

Each round runs, for every thread count in turn, PROGRAM's default road and then each road
named by --roads on every photo of PHOTO_FOLDER (".jpg", ".jpeg", ".tif", ".tiff", ".png" in
any case, in name order) at width W (default 6030), one after another, so that they meet the
same load:

    mode1   the strip-wise render, --mode 1: at most 1.3 times the default's time and at most
            the default's peak memory, with the default's pixels;
    layers  the layered render, --layers: at most twice the default's time and 1024 MB, its
            pixels the same in every run.

The thread counts default to the machine's cores. OPTIONs after "--" go to every run, except
--mode and --layers, which the roads set. Each run prints what stitch_side_by_side.py prints
for it (wall time, peak resident memory, load average at its start, stage times, pixel hash).
A summary per thread count follows: the default's median wall time and largest peak, and for
each road its median wall time as a multiple of the default's, its largest peak, and whether
each goal is met.

Exit status: 0 when every run succeeded and the pixels are as each road promises (a goal that is
missed is a figure, not a failure); 1 when a run failed, a program did not use the thread count
asked for, or pixels differ where they must not; 2 for bad arguments or a missing program,
photo folder or libtiff.
"""

import argparse
import os
import shutil
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import stitch_side_by_side as sbs  # noqa: E402

# name: (options, time goal as a multiple of the default's, memory goal in MB or "default",
# whether its pixels are the default's)
ROADS = {
    "mode1": (["--mode", "1"], 1.3, "default", True),
    "layers": (["--layers"], 2.0, 1024.0, False),
}


def road_list(text):
    names = [n.strip() for n in text.split(",") if n.strip()]
    unknown = [n for n in names if n not in ROADS]
    if not names or unknown:
        raise argparse.ArgumentTypeError(
            f"{text}: roads are a comma-separated list of {', '.join(ROADS)}")
    return names


def verdict(met):
    return "met" if met else "missed"


def summary_line(road, runs, base_wall, base_peak):
    """The summary of one road at one thread count, or None when none of its runs succeeded."""
    good = [r for r in runs if "sha" in r]
    if not good:
        return None
    _, time_goal, memory_goal, _ = ROADS[road]
    wall = statistics.median(r["wall"] for r in good)
    peak = max(r["peak_mb"] for r in good)
    ratio = wall / base_wall if base_wall > 0 else float("inf")
    limit = base_peak if memory_goal == "default" else memory_goal
    limit_text = "the default's" if memory_goal == "default" else f"{memory_goal:.0f} MB"
    return (f"    {road}: {wall:.2f} s, {ratio:.2f} x the default's time (goal {time_goal} x: "
            f"{verdict(ratio <= time_goal)}), peak {peak:.0f} MB (goal at most {limit_text}: "
            f"{verdict(peak <= limit)})")


def main():
    argv = sys.argv[1:]
    extra = []
    if "--" in argv:
        at = argv.index("--")
        argv, extra = argv[:at], argv[at + 1:]
    parser = argparse.ArgumentParser(
        description="The other roads of one stitch_photos build against its default road.")
    parser.add_argument("program", help="stitch_photos")
    parser.add_argument("photo_folder")
    parser.add_argument("--width", type=int, default=6030)
    parser.add_argument("--threads", type=sbs.thread_list, default=[os.cpu_count() or 1],
                        help="thread counts, comma-separated (default: the machine's cores)")
    parser.add_argument("--rounds", type=int, default=1)
    parser.add_argument("--roads", type=road_list, default=list(ROADS),
                        help=f"roads, comma-separated (default {','.join(ROADS)})")
    args = parser.parse_args(argv)
    for option in extra:
        if option in ("--mode", "--layers"):
            sbs.fail(f"{option}: the roads set it; it cannot go after \"--\"")
    photos = sbs.checked_photos(args, (args.program,))
    tiff = sbs.Tiff()
    option = sbs.takes_threads(args.program)
    roads = [("default", [])] + [(name, ROADS[name][0]) for name in args.roads]
    print(f"program: {args.program} ({'--threads N' if option else 'OMP_NUM_THREADS=N'})")
    sbs.print_plan(args, photos, extra, "road")

    folder = tempfile.mkdtemp(prefix="stitch-roads-")
    failed = False
    runs = []
    try:
        for _ in range(args.rounds):
            for threads in args.threads:
                for road, options in roads:
                    r = sbs.measure(road, args.program, threads, option, args.width, photos,
                                    options + extra, folder, tiff)
                    failed = failed or "sha" not in r
                    runs.append(r)
    finally:
        shutil.rmtree(folder, ignore_errors=True)

    print("summary (median wall time, largest peak resident memory):")
    for threads in args.threads:
        at = [r for r in runs if r["threads"] == threads]
        base = [r for r in at if r["label"] == "default" and "sha" in r]
        if not base:
            print(f"  threads {threads:3d}: the default road failed")
            continue
        base_wall = statistics.median(r["wall"] for r in base)
        base_peak = max(r["peak_mb"] for r in base)
        print(f"  threads {threads:3d}: default {base_wall:.2f} s, peak {base_peak:.0f} MB")
        for road in args.roads:
            line = summary_line(road, [r for r in at if r["label"] == road], base_wall,
                                base_peak)
            print(line if line else f"    {road}: failed")

    by_road = {road: {r["sha"] for r in runs if r["label"] == road and "sha" in r}
               for road, _ in roads}
    for road, hashes in by_road.items():
        if len(hashes) > 1:
            print(f"FAILED: the {road} road's panoramas differ among themselves "
                  f"({len(hashes)} different pixel hashes)")
            failed = True
        elif hashes:
            print(f"pixels: {road} sha256 {next(iter(hashes))}")
    for road in args.roads:
        if ROADS[road][3] and by_road[road] and by_road["default"] and \
                by_road[road] != by_road["default"]:
            print(f"FAILED: the {road} road's pixels are not the default's")
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
