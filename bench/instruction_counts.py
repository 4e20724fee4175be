#!/usr/bin/env python3
"""Instructions per item of the simulation's hot paths, counted under callgrind, beside their times.

Instruction counts do not change from one machine of a kind to the next (times do, with the
machine's speed and load), so the goals are set in instructions. Each benchmark item marks the
code it measures (bench/counted_instructions.h); callgrind runs the program with collection off
at the start, so set-up, warm-up and untimed steps are left out, and the count is divided by the
item's iterations. The times come from separate runs without valgrind, given as the range over
the repetitions (on a shared machine they are upper bounds).

Usage: bench/instruction_counts.py <Release build folder> [--repetitions N]
Exit status 1 when an item misses its goal, 2 when a program cannot be run.
"""
import argparse
import json
import os
import re
import subprocess
import sys
import tempfile

# program, benchmark filter, what one item is, instruction goal per item, why that goal.
ITEMS = [
    ("scene_tick_bench", r"sceneTickBusyLevel/iterations:1000$", "busy tick",
     300_000, "half of the 583 k a tick before"),
    ("host_snapshot_bench", r"hostSnapshotPerHostStep/iterations:300$", "host snapshot step",
     2_263_000, "half of the 4.53 M a step before"),
    ("replay_bench", r"BM_RecordReplayStep/iterations:200$", "replay record step",
     1_132_000, "half of the 2.26 M a step before"),
    ("replay_bench", r"BM_PlayReplayFrame/iterations:200$", "replay playback step",
     483_000, "half of the 967 k a frame before"),
]


def run_json(command, env=None):
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=env)
    if result.returncode != 0:
        sys.stderr.write(result.stderr[-4000:])
        raise RuntimeError(f"{command[0]} ended with {result.returncode}")
    return json.loads(result.stdout)


def instructions(program, pattern):
    """Instructions per iteration inside the counted scopes, and the iterations."""
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "callgrind.out")
        report = run_json(["valgrind", "--tool=callgrind", "--collect-atstart=no", f"--callgrind-out-file={out}",
                           program, f"--benchmark_filter={pattern}", "--benchmark_format=json"])
        total = 0
        with open(out) as f:
            for line in f:
                match = re.match(r"(?:summary|totals):\s+(\d+)", line)
                if match:
                    total = int(match.group(1))
        runs = [b for b in report["benchmarks"] if b.get("run_type") == "iteration"]
        if len(runs) != 1:
            raise RuntimeError(f"{pattern} matched {len(runs)} benchmarks in {program}")
        if runs[0].get("error_occurred"):
            raise RuntimeError(f"{pattern}: {runs[0].get('error_message')}")
        iterations = runs[0]["iterations"]
        if total == 0:
            raise RuntimeError(f"{program} counted nothing: built without valgrind/callgrind.h?")
        return total / iterations, runs[0]


def times(program, pattern, repetitions):
    """The range of the item's wall time in microseconds over the repetitions, and one run."""
    report = run_json([program, f"--benchmark_filter={pattern}", f"--benchmark_repetitions={repetitions}",
                       "--benchmark_format=json"])
    runs = [b for b in report["benchmarks"] if b.get("run_type") == "iteration"]
    scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}
    values = [b["real_time"] * scale[b["time_unit"]] for b in runs]
    return min(values), max(values), runs[0]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", help="a Release build folder (its bench/ programs)")
    parser.add_argument("--repetitions", type=int, default=5, help="timed runs per item (default 5)")
    args = parser.parse_args()

    missed = False
    print(f"{'item':<22} {'instructions':>14} {'goal':>12}  {'time per item (µs)':>20}  notes")
    for program, pattern, name, goal, why in ITEMS:
        path = os.path.join(args.build, "bench", program)
        try:
            per_item, counted = instructions(path, pattern)
            low, high, timed = times(path, pattern, args.repetitions)
        except (RuntimeError, OSError, json.JSONDecodeError) as error:
            print(f"{name}: cannot measure: {error}", file=sys.stderr)
            return 2
        notes = [why]
        allocations = timed.get("allocations_per_tick")
        if allocations is not None:
            notes.append(f"allocations per tick {allocations:g} (goal 0)")
            if allocations != 0:
                missed = True
        verdict = "meets" if per_item <= goal else "MISSES"
        missed = missed or per_item > goal
        print(f"{name:<22} {per_item:>14,.0f} {goal:>12,}  {low:>9.1f} – {high:<9.1f}  {verdict}; {'; '.join(notes)}")
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
