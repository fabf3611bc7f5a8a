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
own resource usage; each figure is the best of three runs. Then
detector_figures prints the gross pitch errors of the three detectors on sung
tones of exact pitch.

Usage: bench_table.py BUILD_DIR WORK_DIR SECONDS
"""

import json
import os
import subprocess
import sys

BUILD, WORK, SECONDS = sys.argv[1], sys.argv[2], float(sys.argv[3])
RATES = (44100, 96000)
RUNS = 3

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


def cpu_seconds(command):
    """CPU time (user + system) of one run of command, which must succeed."""
    with open(os.devnull, "wb") as null:
        process = subprocess.Popen(command, stdout=null, stderr=subprocess.PIPE)
        _, status, usage = os.wait4(process.pid, 0)
        error = process.stderr.read().decode(errors="replace")
        process.stderr.close()
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("failed: %s\n%s" % (" ".join(command), error))
    return usage.ru_utime + usage.ru_stime


def realtime_factor(make_command, long_input, short_input):
    """Seconds of audio per CPU second, start-up subtracted."""
    long_time = min(cpu_seconds(make_command(long_input)) for _ in range(RUNS))
    short_time = min(cpu_seconds(make_command(short_input)) for _ in range(RUNS))
    processing = long_time - short_time
    return (SECONDS - 1.0) / processing if processing > 0 else float("inf")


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
    result = subprocess.run(
        [os.path.join(BUILD, "bench_engine"), "--benchmark_filter=^TransformBench/",
         "--benchmark_format=json", "--benchmark_min_time=0.5"],
        check=True, capture_output=True, text=True)
    figures, names = {}, {}
    for b in json.loads(result.stdout)["benchmarks"]:
        args = dict(part.split(":") for part in b["name"].split("/")[1:] if ":" in part)
        key = (int(args["preset"]), int(args["rate"]))
        figures[key] = b["realtime_x"]
        names[key[0]] = b.get("label", "")
    return figures, names


def detector_bench():
    """realtime_x of bench_engine's DetectorBench by (preset, rate, detector),
    the best of three repetitions: the two detectors are compared, so the
    figures should not move with the machine's load."""
    result = subprocess.run(
        [os.path.join(BUILD, "bench_engine"), "--benchmark_filter=^DetectorBench/",
         "--benchmark_format=json", "--benchmark_min_time=0.3",
         "--benchmark_repetitions=%d" % RUNS],
        check=True, capture_output=True, text=True)
    figures = {}
    for b in json.loads(result.stdout)["benchmarks"]:
        if b.get("run_type", "iteration") != "iteration":
            continue
        args = dict(part.split(":") for part in b["name"].split("/")[1:] if ":" in part)
        key = (int(args["preset"]), int(args["rate"]), int(args["detector"]))
        figures[key] = max(figures.get(key, 0.0), b["realtime_x"])
    return figures


def denormal_bench():
    """silence_over_loud of bench_denormal by (preset, rate)."""
    result = subprocess.run(
        [os.path.join(BUILD, "bench_denormal"), "--benchmark_format=json",
         "--benchmark_min_time=0.3"], check=True, capture_output=True, text=True)
    figures = {}
    for b in json.loads(result.stdout)["benchmarks"]:
        args = dict(part.split(":") for part in b["name"].split("/")[1:] if ":" in part)
        figures[(int(args["preset"]), int(args["rate"]))] = b["silence_over_loud"]
    return figures


def effect_figures():
    figures = os.path.join(BUILD, "effect_figures")
    memory = {}
    for rate in RATES:
        line = subprocess.run([figures, "memory", str(rate), "8"], check=True,
                              capture_output=True, text=True).stdout.split()
        memory[rate] = float(line[3])
    latency = {}
    for line in subprocess.run([figures, "latency"], check=True, capture_output=True,
                               text=True).stdout.splitlines():
        _, rate, preset, block, spectral = line.split("\t")
        latency[(int(preset), int(rate))] = int(block) + int(spectral)
    return memory, latency


def main():
    os.makedirs(WORK, exist_ok=True)
    LV2 = find_plugins()
    quillorn = os.path.join(BUILD, "quillorn")
    others = {}
    cli = {}
    for rate in RATES:
        voice = make_input(rate, SECONDS, 1, "voice-%d" % rate)
        voice1 = make_input(rate, 1, 1, "voice-1s-%d" % rate)
        pair = make_input(rate, SECONDS, 2, "voice-carrier-%d" % rate)
        pair1 = make_input(rate, 1, 2, "voice-carrier-1s-%d" % rate)
        others[("tracker", rate)] = realtime_factor(
            lv2(LV2["tracker"], "-c", "1:left_in", "-c", "1:right_in"), voice, voice1)
        others[("vocoder", rate)] = realtime_factor(
            lv2(LV2["vocoder"], "-p", "mod_in:0"), pair, pair1)
        others[("talkbox", rate)] = realtime_factor(
            lv2(LV2["talkbox"], "-p", "carrier:0"), pair, pair1)
        others[("fat1", rate)] = realtime_factor(lv2(LV2["fat1"]), voice, voice1)
        others[("aubio", rate)] = realtime_factor(
            lambda wav: ["aubiopitch", "-p", "yinfft", "-i", wav], voice, voice1)
        out = os.path.join(WORK, "quillorn-out.wav")
        for preset in range(1, 11):
            cli[(preset, rate)] = realtime_factor(
                lambda wav: [quillorn, "render", wav, "-o", out, "--preset", str(preset)],
                voice, voice1)
    engine, names = engine_bench()
    detectors = detector_bench()
    denormal = denormal_bench()
    memory, latency = effect_figures()

    columns = ["engine", "autocorr", "robust", "quillorn", "mda Tracker", "mda Vocoder", "mda TalkBox", "x42 fat1",
               "aubiopitch", "latency", "silence/loud", "KiB/instance"]
    print("Real-time factor: seconds of audio per CPU second, one thread (%g s voice-like input, "
          "start-up subtracted;" % SECONDS)
    print("engine = bench_engine's TransformBench on its own gliding tone, 512-frame stereo blocks;")
    print("autocorr, robust = the same with the preset's ZCrossings set to No, with the default "
          "detector (autocorrelation) and with --detector robust;")
    print("the others are whole processes on the same voice-like file; Vocoder and TalkBox get the "
          "voice left and a 110 Hz sawtooth right.")
    print("latency: samples (ms) in re-blocking mode; silence/loud: CPU time of silence after "
          "loud input over loud input.")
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
            cells.append("%12s" % ("%d (%.1f)" % (latency[key], 1000.0 * latency[key] / rate)))
            cells.append("%12.2f" % denormal[key])
            cells.append("%12.0f" % memory[rate])
            print("%-22s %6d " % ("%d %s" % (preset, names.get(preset, "")), rate) + " ".join(cells))

    # How often each detector is an octave (or any 50 cents) off, on sung
    # tones of exact pitch.
    print()
    sys.stdout.flush()
    subprocess.run([os.path.join(BUILD, "detector_figures")], check=True)


if __name__ == "__main__":
    main()
