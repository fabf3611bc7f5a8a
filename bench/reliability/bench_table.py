#!/usr/bin/env python3
"""The benchmark table of scripts/bench.sh, and the pitch detectors' error table.

For each factory preset and sample rate: the effect's real-time factor
(seconds of audio per second of CPU time, one thread) from bench_engine's
host-like transform benchmark (also with the preset's ZCrossings set to No,
with the autocorrelation detector and with the robust one) and from the
quillorn command-line host run as a whole process, beside those of comparable programs run as whole processes on
the same input in the same run; the effect's latency; the cost of silence
after loud input relative to loud input; and the peak resident memory per
effect instance. Every whole process is timed on the long input and on a
1-second one, and the difference is taken, so that start-up (loading,
plug-in discovery, file opening) drops out. CPU times come from the child's
own resource usage. The machine's load comes and goes, so every whole process
is measured in the same rounds: each round runs every program once on the
long input and once on the short one, and each figure takes the best of the
rounds (QUILLORN_BENCH_ROUNDS, default 7), so a busy moment costs every
program alike rather than one of them. Every program runs
on one and the same CPU (taskset; QUILLORN_BENCH_CPU, default the last one
this process may use). The quillorn figure is also given as a ratio to each
peer's (1.00: as fast), and the comparisons that count are spelt out below the
table: preset 1 against mda Tracker, the presets with the spectral stage
against mda Vocoder, every preset against x42 fat1. The heap one instance
holds (effect_figures heap) is given beside the resident memory, with the
limit of 512 KiB. Then detector_figures prints the gross pitch errors of the
three detectors on sung tones of exact pitch.

Usage: bench_table.py BUILD_DIR WORK_DIR SECONDS
"""

import os
import subprocess
import sys

from bench_process import CPU, benchmark_runs, cpu_seconds

BUILD, WORK, SECONDS = sys.argv[1], sys.argv[2], float(sys.argv[3])
RATES = (44100, 96000)
RUNS = 3
ROUNDS = int(os.environ.get("QUILLORN_BENCH_ROUNDS", "7"))
HEAP_LIMIT_KIB = 512
# Host block lengths of the heap summary: the table's, the longest hosts
# commonly send, and the longest quillorn render takes.
HEAP_BLOCKS = (512, 8192, 65536)


# The plug-ins, by the end of their URIs as lv2ls lists them.
LV2_ENDINGS = {
    "tracker": "/mda/Tracker",
    "vocoder": "/mda/Vocoder",
    "talkbox": "/mda/TalkBox",
    "fat1": "/fat1",
}


def find_plugins():
    listed = subprocess.run(["lv2ls"], check=True, capture_output=True, text=True).stdout.split()
    uris = {}
    for name, ending in LV2_ENDINGS.items():
        found = [uri for uri in listed if uri.endswith(ending)]
        if not found:
            sys.exit("lv2ls lists no plug-in ending in " + ending)
        uris[name] = found[0]
    return uris


def realtime_factors(jobs):
    """Seconds of audio per CPU second, start-up subtracted, for every job of
    jobs {key: (make_command, long_input, short_input)}: each round runs
    every job's long and short input once, each time is the best of the
    rounds."""
    best = {}
    for _ in range(ROUNDS):
        for key, (make_command, long_input, short_input) in jobs.items():
            for which, wav in (("long", long_input), ("short", short_input)):
                t = cpu_seconds(make_command(wav))
                best[(key, which)] = min(best.get((key, which), t), t)
    factors = {}
    for key in jobs:
        processing = best[(key, "long")] - best[(key, "short")]
        factors[key] = (SECONDS - 1.0) / processing if processing > 0 else float("inf")
    return factors


def make_input(rate, seconds, channels, name):
    raw = os.path.join(WORK, name + ".raw")
    wav = os.path.join(WORK, name + ".wav")
    subprocess.run([os.path.join(BUILD, "voice_input"), str(rate), str(seconds), str(channels), raw],
                   check=True)
    subprocess.run(["sox", "-t", "raw", "-e", "floating-point", "-b", "32", "-c", str(channels),
                    "-r", str(rate), raw, "-e", "floating-point", "-b", "32", wav], check=True)
    os.remove(raw)
    return wav


def lv2(uri, *options):
    out = os.path.join(WORK, "lv2-out.wav")
    return lambda wav: ["lv2file", "--ignore-clipping", *options, "-i", wav, "-o", out, uri]


def engine_bench():
    """realtime_x of bench_engine's TransformBench by (preset, rate)."""
    figures, names = {}, {}
    for args, run in benchmark_runs(os.path.join(BUILD, "bench_engine"),
                                    "--benchmark_filter=^TransformBench/",
                                    "--benchmark_min_time=0.5"):
        key = (args["preset"], args["rate"])
        figures[key] = run["realtime_x"]
        names[key[0]] = run.get("label", "")
    return figures, names


def detector_bench():
    """realtime_x of bench_engine's DetectorBench by (preset, rate, detector),
    the best of three repetitions: the two detectors are compared, so the
    figures should not move with the machine's load."""
    figures = {}
    for args, run in benchmark_runs(os.path.join(BUILD, "bench_engine"),
                                    "--benchmark_filter=^DetectorBench/",
                                    "--benchmark_min_time=0.3",
                                    "--benchmark_repetitions=%d" % RUNS):
        key = (args["preset"], args["rate"], args["detector"])
        figures[key] = max(figures.get(key, 0.0), run["realtime_x"])
    return figures


def denormal_bench():
    """silence_over_loud of bench_denormal by (preset, rate)."""
    return {(args["preset"], args["rate"]): run["silence_over_loud"]
            for args, run in benchmark_runs(os.path.join(BUILD, "bench_denormal"),
                                            "--benchmark_min_time=0.3")}


def effect_figures():
    figures = os.path.join(BUILD, "effect_figures")
    memory = {}
    for rate in RATES:
        line = subprocess.run([figures, "memory", str(rate), "8"], check=True,
                              capture_output=True, text=True).stdout.split()
        memory[rate] = float(line[3])
    latency, spectral = {}, set()
    for line in subprocess.run([figures, "latency"], check=True, capture_output=True,
                               text=True).stdout.splitlines():
        _, rate, preset, block, lag = line.split("\t")
        latency[(int(preset), int(rate))] = int(block) + int(lag)
        if int(lag) > 0:
            spectral.add(int(preset))
    heap = {}
    for rate in RATES:
        for block in HEAP_BLOCKS:
            for line in subprocess.run([figures, "heap", str(rate), str(block)], check=True,
                                       capture_output=True, text=True).stdout.splitlines():
                _, _, _, preset, size = line.split("\t")
                heap[(int(preset), rate, block)] = int(size) / 1024.0
    return memory, latency, spectral, heap


def main():
    os.makedirs(WORK, exist_ok=True)
    LV2 = find_plugins()
    quillorn = os.path.join(BUILD, "quillorn")
    jobs = {}
    for rate in RATES:
        voice = make_input(rate, SECONDS, 1, "voice-%d" % rate)
        voice1 = make_input(rate, 1, 1, "voice-1s-%d" % rate)
        pair = make_input(rate, SECONDS, 2, "voice-carrier-%d" % rate)
        pair1 = make_input(rate, 1, 2, "voice-carrier-1s-%d" % rate)
        jobs[("tracker", rate)] = (
            lv2(LV2["tracker"], "-c", "1:left_in", "-c", "1:right_in"), voice, voice1)
        jobs[("vocoder", rate)] = (lv2(LV2["vocoder"], "-p", "mod_in:0"), pair, pair1)
        jobs[("talkbox", rate)] = (lv2(LV2["talkbox"], "-p", "carrier:0"), pair, pair1)
        jobs[("fat1", rate)] = (lv2(LV2["fat1"]), voice, voice1)
        jobs[("aubio", rate)] = (
            lambda wav: ["aubiopitch", "-p", "yinfft", "-i", wav], voice, voice1)
        out = os.path.join(WORK, "quillorn-out.wav")
        for preset in range(1, 11):
            jobs[(preset, rate)] = (
                lambda wav, preset=preset: [quillorn, "render", wav, "-o", out, "--preset",
                                            str(preset)],
                voice, voice1)
    factors = realtime_factors(jobs)
    others = {key: f for key, f in factors.items() if isinstance(key[0], str)}
    cli = {key: f for key, f in factors.items() if not isinstance(key[0], str)}
    engine, names = engine_bench()
    detectors = detector_bench()
    denormal = denormal_bench()
    memory, latency, spectral, heap = effect_figures()

    columns = ["engine", "autocorr", "robust", "quillorn", "mda Tracker", "mda Vocoder",
               "mda TalkBox", "x42 fat1", "aubiopitch", "vs Tracker", "vs Vocoder", "vs fat1",
               "latency", "silence/loud", "KiB/instance", "heap KiB"]
    print("Real-time factor: seconds of audio per CPU second, one thread on CPU %d (%g s "
          "voice-like input, start-up subtracted, whole processes best of %d interleaved rounds;"
          % (CPU, SECONDS, ROUNDS))
    print("engine = bench_engine's TransformBench on its own gliding tone, 512-frame stereo blocks;")
    print("autocorr, robust = the same with the preset's ZCrossings set to No, with the default "
          "detector (autocorrelation) and with --detector robust;")
    print("the others are whole processes on the same voice-like file; Vocoder and TalkBox get the "
          "voice left and a 110 Hz sawtooth right.")
    print("vs X: quillorn's whole process over X's (above 1.00: quillorn is faster).")
    print("latency: samples (ms) in re-blocking mode; silence/loud: CPU time of silence after "
          "loud input over loud input;")
    print("KiB/instance: growth of peak resident memory per instance; heap KiB: the most heap "
          "one instance holds (counted, all of it), 512-frame stereo blocks, either detector.")
    print()
    header = "%-22s %6s " % ("preset", "rate") + " ".join("%12s" % c for c in columns)
    print(header)
    print("-" * len(header))
    for rate in RATES:
        for preset in range(1, 11):
            key = (preset, rate)
            cells = ["%11.0fx" % engine[key], "%11.0fx" % detectors[key + (0,)],
                     "%11.0fx" % detectors[key + (1,)], "%11.0fx" % cli[key]]
            cells += ["%11.0fx" % others[(o, rate)]
                      for o in ("tracker", "vocoder", "talkbox", "fat1", "aubio")]
            cells += ["%12.2f" % (cli[key] / others[(o, rate)])
                      for o in ("tracker", "vocoder", "fat1")]
            cells.append("%12s" % ("%d (%.1f)" % (latency[key], 1000.0 * latency[key] / rate)))
            cells.append("%12.2f" % denormal[key])
            cells.append("%12.0f" % memory[rate])
            cells.append("%12.0f" % heap[(preset, rate, HEAP_BLOCKS[0])])
            print("%-22s %6d " % ("%d %s" % (preset, names.get(preset, "")), rate) + " ".join(cells))

    # The comparisons that count, spelt out.
    def ratios(preset, peer):
        return ", ".join("%.2fx at %d Hz" % (cli[(preset, rate)] / others[(peer, rate)], rate)
                         for rate in RATES)

    print()
    print("Whole process, same input, same run, one CPU (quillorn render over the peer; "
          "1.00 or more: as fast or faster):")
    print("  preset 1 vs mda Tracker: %s" % ratios(1, "tracker"))
    for preset in sorted(spectral):
        print("  preset %d (spectral stage) vs mda Vocoder: %s" % (preset, ratios(preset, "vocoder")))
    slowest = min((cli[(p, r)] / others[("fat1", r)], p, r) for p in range(1, 11) for r in RATES)
    print("  every preset vs x42 fat1: at least %.2fx (preset %d at %d Hz)" % slowest)
    print()
    print("Heap per instance (the most over the presets and both detectors; limit %d KiB):"
          % HEAP_LIMIT_KIB)
    for rate in RATES:
        cells = []
        for block in HEAP_BLOCKS:
            most = max(heap[(p, rate, block)] for p in range(1, 11))
            cells.append("%.0f KiB with %d-frame blocks%s" % (
                most, block, "" if most < HEAP_LIMIT_KIB else " (over)"))
        print("  %d Hz: %s" % (rate, ", ".join(cells)))
    print("  (longer host blocks take more: the effect keeps stereo copies of a whole host block)")

    # How often each detector is an octave (or any 50 cents) off, on sung
    # tones of exact pitch.
    print()
    sys.stdout.flush()
    subprocess.run([os.path.join(BUILD, "detector_figures")], check=True)


if __name__ == "__main__":
    main()
