"""Start-up benchmark: time from exec to the page's first render (the welcome document drawn in the
preview), for the program and for a bare WebKitGTK window loading the same build/site/index.html from
disk, interleaved in one run on one virtual display. Prints the medians and their ratio. Not a test.

    /usr/bin/python3 bench/startup/run.py [build folder, default build] [runs, default 7]
"""

import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "desktop"))

import desktop  # noqa: E402  (the end-to-end tests' display and window probes)

BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 7
PROGRAM = os.path.join(BUILD, "host", "quillmere")
BARE = os.path.join(BUILD, "host", "gtk", "bench_startup_bare_window")
PAGE = os.path.join(BUILD, "site", "index.html")
LIMIT_SECONDS = 120


def time_to_first_render(screen, command, title):
    """Seconds from exec until the window titled `title` shows the rendered welcome document, with a
    fresh home for each start."""
    shutil.rmtree(screen.home, ignore_errors=True)
    screen.env.update(screen._environment())
    started = time.monotonic()
    program = subprocess.Popen(command, env=screen.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               start_new_session=True)
    try:
        window = desktop.wait_for(f"a window titled {title!r}", lambda: screen.windows_titled(title),
                                  limit=LIMIT_SECONDS, every=0.005)[0]
        desktop.wait_for("the first render", lambda: screen.preview_shows_text(window), limit=LIMIT_SECONDS,
                         every=0.005)
        return time.monotonic() - started
    finally:
        os.killpg(program.pid, signal.SIGKILL)
        program.wait()


def main():
    for path in (PROGRAM, BARE, PAGE):
        if not os.path.exists(path):
            sys.exit(f"missing {path}: build first (cmake --build {BUILD})")
    desktop.PROGRAM = PROGRAM
    desktop.ARTIFACTS = tempfile.mkdtemp(prefix="quillmere-bench-")
    owner = unittest.TestCase()  # holds the display's cleanups
    screen = desktop.Desktop(owner)
    program_times, bare_times = [], []
    try:
        for run in range(RUNS):
            program_times.append(time_to_first_render(screen, [PROGRAM], desktop.MAIN_TITLE))
            bare_times.append(time_to_first_render(screen, [BARE, PAGE], "Bare WebKitGTK window"))
            print(f"run {run + 1}: quillmere {program_times[-1]:.3f} s, bare window {bare_times[-1]:.3f} s",
                  flush=True)
    finally:
        owner.doCleanups()
    program_median = statistics.median(program_times)
    bare_median = statistics.median(bare_times)
    print(f"median exec to first render: quillmere {program_median:.3f} s, "
          f"bare WebKitGTK window {bare_median:.3f} s, ratio {program_median / bare_median:.2f}")


if __name__ == "__main__":
    main()
