#!/usr/bin/env python3
"""Before and after: two release builds of quillorn side by side (scripts/bench-compare.sh).

For each preset asked for: bench_engine's TransformBench real-time factor at
44100 and 96000 Hz (where both builds have bench_engine), the whole
quillorn render process on about a minute of the example voice (best CPU time
of several runs, the two builds taking turns, start-up included), its instruction count under callgrind on
the example itself (exact, so it does not move with the machine's load), and
whether the two renders are the same to the byte (the sample data of the WAV
files written). Every program runs on one CPU (taskset; QUILLORN_BENCH_CPU,
default the last one this process may use). Figures are printed, not judged.

Usage: bench_compare.py BEFORE_DIR AFTER_DIR WORK_DIR EXAMPLE PRESET...
"""

import os
import shutil
import subprocess
import sys

from bench_process import CPU, benchmark_runs, cpu_seconds

BEFORE, AFTER, WORK, EXAMPLE = sys.argv[1:5]
PRESETS = [int(p) for p in sys.argv[5:]] or [1, 3, 9]
RUNS = int(os.environ.get("QUILLORN_COMPARE_RUNS", "5"))
RATES = (44100, 96000)


def render(build, wav, out, preset):
    return [os.path.join(build, "quillorn"), "render", wav, "-o", out, "--preset", str(preset),
            "-q"]


def instructions(build, preset):
    """Instructions the whole render of the example executes, by callgrind."""
    log = os.path.join(WORK, "callgrind.out")
    subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + log]
                   + render(build, EXAMPLE, os.path.join(WORK, "cg.wav"), preset),
                   check=True, capture_output=True)
    with open(log) as f:
        for line in f:
            if line.startswith("summary:") or line.startswith("totals:"):
                return int(line.split()[1])
    sys.exit("callgrind wrote no total")


def sample_data(path):
    """The bytes of a WAV file's data chunk (its header carries a time stamp)."""
    with open(path, "rb") as f:
        b = f.read()
    i = 12
    while i + 8 <= len(b):
        size = int.from_bytes(b[i + 4:i + 8], "little")
        if b[i:i + 4] == b"data":
            return b[i + 8:i + 8 + size]
        i += 8 + size + (size & 1)
    sys.exit(path + " holds no data chunk")


def engine(build):
    """TransformBench's realtime_x by (preset, rate), or {} without bench_engine."""
    program = os.path.join(build, "bench_engine")
    if not os.access(program, os.X_OK):
        return {}
    return {(args["preset"], args["rate"]): run["realtime_x"]
            for args, run in benchmark_runs(program, "--benchmark_filter=^TransformBench/",
                                            "--benchmark_min_time=0.3")}


def main():
    os.makedirs(WORK, exist_ok=True)
    long_input = os.path.join(WORK, "voice-long.wav")
    # The example ten times over, as 32-bit float.
    subprocess.run(["sox", EXAMPLE, "-e", "floating-point", "-b", "32", long_input, "repeat", "9"],
                   check=True)
    seconds = float(subprocess.run(["soxi", "-D", long_input], check=True, capture_output=True,
                                   text=True).stdout)
    callgrind = shutil.which("valgrind") is not None
    rows = []
    for preset in PRESETS:
        counts, outputs = [], []
        builds = (BEFORE, AFTER)
        outs = [os.path.join(WORK, "out-%d.wav" % i) for i in range(2)]
        # The two builds take turns, so that the machine's load, which comes
        # and goes, costs both alike.
        times = [float("inf")] * 2
        for _ in range(RUNS):
            for i, build in enumerate(builds):
                times[i] = min(times[i], cpu_seconds(render(build, long_input, outs[i], preset)))
        for i, build in enumerate(builds):
            outputs.append(sample_data(outs[i]))
            counts.append(instructions(build, preset) if callgrind else None)
        rows.append((preset, times, counts, outputs[0] == outputs[1]))
    engines = [engine(BEFORE), engine(AFTER)]

    print("Before: %s\nAfter:  %s\nCPU %d; whole process: quillorn render of %.0f s of the "
          "example, best of %d, real-time factor (audio s per CPU s);" % (BEFORE, AFTER, CPU,
                                                                         seconds, RUNS))
    print("instructions: callgrind on one render of the example; engine: bench_engine "
          "TransformBench; ratio: after over before (speed: above 1 is faster).")
    print()
    header = "%-7s %13s %13s %7s %15s %15s %7s  %s" % (
        "preset", "process bef.", "after", "ratio", "instr. before", "after", "ratio", "output")
    print(header)
    print("-" * len(header))
    for preset, times, counts, same in rows:
        speed = [seconds / t for t in times]
        cells = ["%12.0fx" % speed[0], "%12.0fx" % speed[1], "%7.2f" % (speed[1] / speed[0])]
        if counts[0] is not None:
            cells += ["%15d" % counts[0], "%15d" % counts[1], "%7.2f" % (counts[0] / counts[1])]
        else:
            cells += ["%15s" % "-", "%15s" % "-", "%7s" % "-"]
        cells.append("identical" if same else "DIFFERENT")
        print("%-7d " % preset + " ".join(cells))
    if engines[0] and engines[1]:
        print()
        header = "%-7s %6s %13s %13s %7s" % ("preset", "rate", "engine bef.", "after", "ratio")
        print(header)
        print("-" * len(header))
        for preset in PRESETS:
            for rate in RATES:
                key = (preset, rate)
                if key in engines[0] and key in engines[1]:
                    print("%-7d %6d %12.0fx %12.0fx %7.2f" % (
                        preset, rate, engines[0][key], engines[1][key],
                        engines[1][key] / engines[0][key]))


if __name__ == "__main__":
    main()
