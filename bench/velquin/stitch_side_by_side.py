#!/usr/bin/env python3
"""Two stitch_photos builds measured side by side on the same photos.

    stitch_side_by_side.py [--width W] [--threads 1,4,15] [--rounds R]
                           BEFORE AFTER PHOTO_FOLDER [-- OPTION...]

BEFORE and AFTER are two stitch_photos programs (say the build of the commit a change started
from and the build with the change). Each round runs, for every thread count in turn, BEFORE
and then AFTER on every photo of PHOTO_FOLDER (".jpg", ".jpeg", ".tif", ".tiff", ".png" in any
case, in name order) at width W (default 6030), so that the two meet the same load on a busy
machine. OPTIONs after "--" go to both programs.

A program that takes --threads gets the count that way, with OMP_NUM_THREADS taken out of its
environment, and must then say "threads: N"; one that does not (an older build) gets
OMP_NUM_THREADS=N.

Each run prints its wall time, the peak resident memory of the process (the kernel's figure
for the child), the one-minute load average at its start, the stage times the program prints
and the SHA-256 of the panorama's decoded samples (every strip in order, read through
libtiff). A summary per thread count follows: median wall time and largest peak of each
program, and the ratio of the medians.

Exit status: 0 when every run succeeded and every panorama has the same pixels; 1 when a run
failed, a program did not use the thread count asked for, or two panoramas differ; 2 for bad
arguments or a missing program, photo folder or libtiff.
"""

import argparse
import ctypes
import ctypes.util
import hashlib
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

PHOTO_SUFFIXES = (".jpg", ".jpeg", ".tif", ".tiff", ".png")
STAGE = re.compile(r"^stage (.+?): ([0-9.]+) s", re.M)
USED_THREADS = re.compile(r"^threads: ([0-9]+)$", re.M)


def fail(message):
    print(f"error: {message}", file=sys.stderr)
    sys.exit(2)


class Tiff:
    """The decoded samples of a stripped TIFF, through the system's libtiff."""

    def __init__(self):
        name = ctypes.util.find_library("tiff")
        if not name:
            fail("libtiff not found: the pixel check needs it")
        lib = ctypes.CDLL(name)
        lib.TIFFOpen.restype = ctypes.c_void_p
        lib.TIFFOpen.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
        lib.TIFFClose.argtypes = [ctypes.c_void_p]
        lib.TIFFIsTiled.argtypes = [ctypes.c_void_p]
        lib.TIFFNumberOfStrips.restype = ctypes.c_uint32
        lib.TIFFNumberOfStrips.argtypes = [ctypes.c_void_p]
        lib.TIFFStripSize.restype = ctypes.c_ssize_t
        lib.TIFFStripSize.argtypes = [ctypes.c_void_p]
        lib.TIFFReadEncodedStrip.restype = ctypes.c_ssize_t
        lib.TIFFReadEncodedStrip.argtypes = [ctypes.c_void_p, ctypes.c_uint32, ctypes.c_void_p,
                                             ctypes.c_ssize_t]
        self.lib = lib

    def pixel_sha256(self, path):
        """Hex SHA-256 of the samples of every strip in order; raises on a damaged file."""
        lib = self.lib
        tif = lib.TIFFOpen(os.fsencode(path), b"r")
        if not tif:
            raise RuntimeError(f"{path}: not readable as TIFF")
        try:
            if lib.TIFFIsTiled(tif):
                raise RuntimeError(f"{path}: tiled, not stripped")
            buf = ctypes.create_string_buffer(lib.TIFFStripSize(tif))
            digest = hashlib.sha256()
            for strip in range(lib.TIFFNumberOfStrips(tif)):
                got = lib.TIFFReadEncodedStrip(tif, strip, buf, -1)
                if got < 0:
                    raise RuntimeError(f"{path}: strip {strip} does not decode")
                digest.update(buf.raw[:got])
            return digest.hexdigest()
        finally:
            lib.TIFFClose(tif)


def takes_threads(program):
    """Whether the program knows --threads: an older build refuses it as unknown."""
    probe = subprocess.run([program, "--threads", "1"], capture_output=True, text=True)
    return "unknown option --threads" not in probe.stderr


def thread_list(text):
    try:
        counts = [int(t) for t in text.split(",") if t.strip()]
    except ValueError:
        raise argparse.ArgumentTypeError(f"{text}: not a list of numbers like 1,4,15")
    if not counts or any(c < 1 for c in counts):
        raise argparse.ArgumentTypeError(f"{text}: thread counts start at 1")
    return counts


def run_one(program, threads, with_option, width, photos, extra, out, log):
    """One run: its exit status, wall time, peak resident MB (the kernel's figure for the
    child), output and error text."""
    command = [program, "--width", str(width), "--out", out] + extra + photos
    env = dict(os.environ)
    if with_option:
        command[1:1] = ["--threads", str(threads)]
        env.pop("OMP_NUM_THREADS", None)
    else:
        env["OMP_NUM_THREADS"] = str(threads)
    with open(log + ".out", "w+") as o, open(log + ".err", "w+") as e:
        start = time.monotonic()
        child = subprocess.Popen(command, env=env, stdout=o, stderr=e)
        # wait4 gives this child's own peak, where RUSAGE_CHILDREN would give the largest yet.
        _, wait_status, usage = os.wait4(child.pid, 0)
        wall = time.monotonic() - start
        child.returncode = os.waitstatus_to_exitcode(wait_status)
        o.seek(0)
        e.seek(0)
        output, errors = o.read(), e.read()
    return {"status": child.returncode, "wall": wall, "peak_mb": usage.ru_maxrss / 1024.0,
            "output": output, "errors": errors}


def check_run(r, with_option, tiff, out):
    """The reason the run counts as failed, or "" (then r["sha"] holds its pixel hash)."""
    if r["status"] != 0:
        return f"exit status {r['status']}: {r['errors'].strip()[-400:]}"
    used = USED_THREADS.search(r["output"])
    if with_option and (not used or int(used.group(1)) != r["threads"]):
        return (f"asked for {r['threads']} threads, the program says "
                f"{used.group(1) if used else 'nothing'}")
    try:
        r["sha"] = tiff.pixel_sha256(out)
    except RuntimeError as e:
        return str(e)
    return ""


def checked_photos(args, programs):
    """The photos of args.photo_folder in name order, once --rounds, --width and the programs
    are checked; exit status 2 for what is wrong."""
    if args.rounds < 1:
        fail("--rounds: at least 1")
    if args.width < 16 or args.width % 2:
        fail("--width: an even number of at least 16")
    for program in programs:
        if not (os.path.isfile(program) and os.access(program, os.X_OK)):
            fail(f"{program}: not an executable program")
    if not os.path.isdir(args.photo_folder):
        fail(f"{args.photo_folder}: not a folder")
    photos = sorted(os.path.join(args.photo_folder, n) for n in os.listdir(args.photo_folder)
                    if n.lower().endswith(PHOTO_SUFFIXES))
    if not photos:
        fail(f"{args.photo_folder}: no photo in it")
    return photos


def print_plan(args, photos, extra, column):
    """The line that names the photos and the plan, then the runs' column heads."""
    print(f"photos: {len(photos)} from {args.photo_folder}, width {args.width}, threads "
          f"{','.join(map(str, args.threads))}, rounds {args.rounds}, {os.cpu_count()} cores"
          + (f", options {' '.join(extra)}" if extra else ""))
    print(f"{column:7} {'threads':>7} {'wall_s':>7} {'peak_mb':>8} {'load':>5}  stages (s)")
    sys.stdout.flush()


def measure(label, program, threads, option, width, photos, extra, folder, tiff):
    """One run in `folder`, printed as a line of the table with its pixel hash or what failed;
    the run's record, which holds "sha" only when it succeeded. Its panorama is removed."""
    out = os.path.join(folder, f"pano-{label}.tif")
    load = os.getloadavg()[0]
    r = run_one(program, threads, option, width, photos, extra, out,
                os.path.join(folder, f"run-{label}"))
    r.update(label=label, threads=threads, load=load)
    problem = check_run(r, option, tiff, out)
    stages = ", ".join(f"{name} {secs}" for name, secs in STAGE.findall(r["output"]))
    print(f"{label:7} {threads:7d} {r['wall']:7.2f} {r['peak_mb']:8.1f} "
          f"{r['load']:5.1f}  {stages}")
    if problem:
        print(f"  FAILED: {problem}")
    else:
        print(f"  pixels sha256 {r['sha']}")
    sys.stdout.flush()
    if os.path.exists(out):
        os.remove(out)
    return r


def main():
    argv = sys.argv[1:]
    extra = []
    if "--" in argv:
        at = argv.index("--")
        argv, extra = argv[:at], argv[at + 1:]
    parser = argparse.ArgumentParser(
        description="Two stitch_photos builds measured side by side on the same photos.")
    parser.add_argument("before", help="stitch_photos of the code before")
    parser.add_argument("after", help="stitch_photos of the code after")
    parser.add_argument("photo_folder")
    parser.add_argument("--width", type=int, default=6030)
    parser.add_argument("--threads", type=thread_list, default=[1, 4, 15],
                        help="thread counts, comma-separated (default 1,4,15)")
    parser.add_argument("--rounds", type=int, default=1)
    args = parser.parse_args(argv)
    photos = checked_photos(args, (args.before, args.after))
    tiff = Tiff()
    programs = [(label, program, takes_threads(program))
                for label, program in (("before", args.before), ("after", args.after))]
    for label, program, option in programs:
        print(f"{label}: {program} ({'--threads N' if option else 'OMP_NUM_THREADS=N'})")
    print_plan(args, photos, extra, "program")

    folder = tempfile.mkdtemp(prefix="side-by-side-")
    failed = False
    runs = []
    try:
        for _ in range(args.rounds):
            for threads in args.threads:
                for label, program, option in programs:
                    r = measure(label, program, threads, option, args.width, photos, extra,
                                folder, tiff)
                    failed = failed or "sha" not in r
                    runs.append(r)
    finally:
        shutil.rmtree(folder, ignore_errors=True)

    print("summary (median wall time, largest peak resident memory):")
    for threads in args.threads:
        line = f"  threads {threads:3d}:"
        medians = {}
        for label, _, _ in programs:
            good = [r for r in runs if r["label"] == label and r["threads"] == threads
                    and "sha" in r]
            if not good:
                line += f"  {label} failed"
                continue
            medians[label] = statistics.median(r["wall"] for r in good)
            line += f"  {label} {medians[label]:.2f} s {max(r['peak_mb'] for r in good):.0f} MB"
        if len(medians) == 2 and medians["before"] > 0:
            line += f"  after/before {medians['after'] / medians['before']:.2f}"
        print(line)
    hashes = {r["sha"] for r in runs if "sha" in r}
    if len(hashes) > 1:
        print(f"FAILED: the panoramas differ ({len(hashes)} different pixel hashes)")
        failed = True
    elif hashes:
        print(f"pixels: the same in every run, sha256 {hashes.pop()}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
