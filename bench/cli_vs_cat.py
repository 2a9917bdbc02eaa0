#!/usr/bin/env python3
"""Times rotamint-cli commands as whole processes against `cat` of the three data files.

Every round runs `cat` and then each command once, in turn, and takes the user + system CPU time
the system accounts to each finished process (getrusage of the children). Prints each command's
median and its ratio to cat's median. One warm-up round is not counted.

    bench/cli_vs_cat.py DATA_DIR ROUNDS NAME='COMMAND ARGS' ...
    bench/cli_vs_cat.py /tmp/full/TobanData 21 \\
        on-duty='build/cli/rotamint-cli --data /tmp/full/TobanData on-duty 2030-06-03'

Outputs go to /dev/null for all. A command is split on blanks (no quoting inside it).
"""
import os
import resource
import statistics
import subprocess
import sys


def cpu_ms(argv, sink):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run(argv, stdout=sink, stderr=sink, check=False)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return 1000 * (after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime)


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    data, rounds = sys.argv[1], int(sys.argv[2])
    commands = {"cat": ["cat"] + [os.path.join(data, f) for f in ("calender.txt", "member.txt", "toban.txt")]}
    for spec in sys.argv[3:]:
        name, _, command = spec.partition("=")
        commands[name] = command.split()
    times = {name: [] for name in commands}
    with open(os.devnull, "w") as sink:
        for r in range(rounds + 1):
            for name, argv in commands.items():
                t = cpu_ms(argv, sink)
                if r:
                    times[name].append(t)
    base = statistics.median(times["cat"])
    for name, values in times.items():
        m = statistics.median(values)
        print(f"{name:24s} {m:7.2f} ms  {m / base:5.2f}x  (min {min(values):.2f}, max {max(values):.2f})")


if __name__ == "__main__":
    main()
