"""Whole processes timed on the benchmarks' one CPU, shared by bench_table.py
and bench_compare.py. QUILLORN_BENCH_CPU chooses the CPU (default the last
one this process may use)."""

import json
import os
import subprocess
import sys

CPU = int(os.environ.get("QUILLORN_BENCH_CPU", max(os.sched_getaffinity(0))))


def pinned(command):
    """command, run on the benchmark's one CPU."""
    return ["taskset", "-c", str(CPU)] + command


def cpu_seconds(command):
    """CPU time (user + system) of one run of command, which must succeed."""
    with open(os.devnull, "wb") as null:
        process = subprocess.Popen(pinned(command), stdout=null, stderr=subprocess.PIPE)
        _, status, usage = os.wait4(process.pid, 0)
        error = process.stderr.read().decode(errors="replace")
        process.stderr.close()
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("failed: %s\n%s" % (" ".join(command), error))
    return usage.ru_utime + usage.ru_stime


def benchmark_runs(program, *options):
    """The runs a Google Benchmark program reports (JSON, on the benchmarks'
    CPU) as (arguments, run): arguments are the key:value parts of the run's
    name as integers, the repetitions' summaries are left out."""
    result = subprocess.run(pinned([program, "--benchmark_format=json", *options]), check=True,
                            capture_output=True, text=True)
    for run in json.loads(result.stdout)["benchmarks"]:
        if run.get("run_type", "iteration") != "iteration":
            continue
        parts = (part.split(":") for part in run["name"].split("/")[1:] if ":" in part)
        yield {key: int(value) for key, value in parts}, run
