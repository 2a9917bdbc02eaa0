#!/usr/bin/env python3
"""Real input on the real window: the program started on a data folder under its own Xvfb with
openbox, driven by xdotool (real X events through the xcb platform), and the CPU time the
program's threads spend on each action (the sum of /proc/PID/task/*/schedstat, in ns, over a
fixed window after the input, less the program's idle rate measured just before).

    bench/real_input.py PROGRAM DATA_PARENT [ROUNDS]

DATA_PARENT holds TobanData (as written by `rotamint_full_folder`). The program window sits at
its designed size; the points clicked are the controls' places in it. Prints one line per action:
the median and the range of its CPU milliseconds over the rounds.
"""
import glob
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

# Places in the window (its client area, designed size 632 x 453).
TAB = {0: (72, 14), 1: (215, 14), 2: (356, 14), 3: (465, 14), 4: (565, 14)}
SUB_LIST = (167, 43)          # 代理一覧… on the view by duty
ROW_DELETE = (576, 331)       # 班削除
UNDO, REDO = (382, 414), (527, 414)  # 元に戻す, やり直し of the group editor
SETTLE = 0.5                  # seconds after an input that count as its work


def cpu_ns(pid):
    total = 0
    for f in glob.glob(f"/proc/{pid}/task/*/schedstat"):
        try:
            with open(f) as fh:
                total += int(fh.read().split()[0])
        except (OSError, ValueError, IndexError):
            pass
    return total


def idle_rate(pid, seconds=1.0):
    a = cpu_ns(pid)
    time.sleep(seconds)
    return (cpu_ns(pid) - a) / seconds


def xdo(env, *args):
    subprocess.run(["xdotool", *args], env=env, check=True, capture_output=True, timeout=10)


class Session:
    def __init__(self, program, data_parent, display):
        self.env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb")
        self.runtime = tempfile.mkdtemp()
        os.chmod(self.runtime, 0o700)
        self.env["XDG_RUNTIME_DIR"] = self.runtime
        self.procs = []
        self.procs.append(subprocess.Popen(["Xvfb", display, "-screen", "0", "2000x1100x24", "-nolisten", "tcp"],
                                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        time.sleep(1.0)
        self.procs.append(subprocess.Popen(["openbox"], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        time.sleep(0.5)
        self.app = subprocess.Popen([program], cwd=data_parent, env=self.env, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL)
        self.procs.append(self.app)
        out = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(self.app.pid)], env=self.env,
                             capture_output=True, text=True, timeout=60).stdout.split()
        self.window = out[-1]
        time.sleep(1.5)
        self.idle = idle_rate(self.app.pid)

    def act(self, place, window=None):
        """Clicks a place of the window; returns the CPU milliseconds the program spent on it."""
        before = cpu_ns(self.app.pid)
        xdo(self.env, "mousemove", "--window", window or self.window, str(place[0]), str(place[1]), "click", "1")
        time.sleep(SETTLE)
        return max(0.0, (cpu_ns(self.app.pid) - before - self.idle * SETTLE) / 1e6)

    def close(self):
        for p in reversed(self.procs):
            p.terminate()
            try:
                p.wait(timeout=5)
            except subprocess.TimeoutExpired:
                p.kill()
        shutil.rmtree(self.runtime, ignore_errors=True)


def main():
    program, data_parent = sys.argv[1], sys.argv[2]
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    figures = {}

    def note(name, ms):
        figures.setdefault(name, []).append(ms)

    for _ in range(rounds):
        s = Session(program, data_parent, f":{600 + random.randrange(300)}")
        try:
            note("group editor, first showing", s.act(TAB[2]))
            for _ in range(3):
                note("班削除", s.act(ROW_DELETE))
                note("undo of 班削除, list closed", s.act(UNDO))
                note("redo of 班削除, list closed", s.act(REDO))
                note("undo of 班削除, list closed", s.act(UNDO))
            note("view by duty, later showing", s.act(TAB[0]))
            note("group editor, later showing", s.act(TAB[2]))
            s.act(TAB[0])
            note("代理一覧, first open", s.act(SUB_LIST))
            lists = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "代理・交代の一覧"], env=s.env,
                                   capture_output=True, text=True).stdout.split()
            if lists:
                xdo(s.env, "windowmove", lists[-1], "1300", "0")  # beside the window, clear of its buttons
                time.sleep(0.5)
            s.act(TAB[2])
            s.act(ROW_DELETE)
            for _ in range(3):
                note("undo of 班削除, list open", s.act(UNDO))
                note("redo of 班削除, list open", s.act(REDO))
        finally:
            s.close()

    for name, values in figures.items():
        print(f"{name}: median {statistics.median(values):.1f} ms of CPU ({min(values):.1f} to {max(values):.1f}, "
              f"{len(values)} actions)")


if __name__ == "__main__":
    main()
