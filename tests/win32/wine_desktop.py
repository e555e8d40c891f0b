"""The Windows program under Wine on a virtual display of its own, driven as tests/desktop/ drives the
Linux one (the same Desktop, whose helpers these tests reuse).

QUILLMERE_WINDOWS_PROGRAM names quillmere.exe; WINEPREFIX names the prefix that the whole test run
shares (made by the Windows build's fixture "wine_prefix"). Each test copies the program into a folder of its own, so that
the folder holds exactly the loader the test wants beside it (or none). The default handler of Wine
hands addresses to the desktop's opener, xdg-open: a recording stand-in takes its place on PATH.
"""

import json
import os
import shutil
import stat
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "desktop"))
os.environ.setdefault("QUILLMERE_PROGRAM", os.environ.get("QUILLMERE_WINDOWS_PROGRAM", ""))

import desktop  # noqa: E402

WINDOWS_PROGRAM = os.environ.get("QUILLMERE_WINDOWS_PROGRAM", "")
STAND_IN_LOADER = os.environ.get("QUILLMERE_STAND_IN_LOADER", "")


def windows_path(path):
    """The path as a Windows program under Wine names it (drive Z: is the Unix root)."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class WineDesktop(desktop.Desktop):
    def __init__(self, test, loader=None):
        if not WINDOWS_PROGRAM or not os.path.exists(WINDOWS_PROGRAM):
            raise unittest.SkipTest("QUILLMERE_WINDOWS_PROGRAM does not name the built quillmere.exe")
        if not os.environ.get("WINEPREFIX") or shutil.which("wine") is None:
            raise unittest.SkipTest("no wine, or no WINEPREFIX for the run")
        super().__init__(test)
        self.folder = self.path("program")
        os.makedirs(self.folder)
        self.exe = os.path.join(self.folder, "quillmere.exe")
        shutil.copy(WINDOWS_PROGRAM, self.exe)
        if loader:
            shutil.copy(loader, os.path.join(self.folder, "WebView2Loader.dll"))
        self.opened_log = self.path("opened-addresses.txt")
        self._recording_opener()
        self.env["WINEPREFIX"] = os.environ["WINEPREFIX"]
        self.env["WINEDEBUG"] = "-all"
        self.env["WINEDLLOVERRIDES"] = "mscoree,mshtml="  # no installer prompts for Mono or Gecko

    def _recording_opener(self):
        bin_folder = self.path("bin")
        os.makedirs(bin_folder)
        opener = os.path.join(bin_folder, "xdg-open")
        with open(opener, "w") as script:
            script.write(f'#!/bin/sh\nprintf "%s\\n" "$1" >> {self.opened_log}\n')
        os.chmod(opener, os.stat(opener).st_mode | stat.S_IXUSR | stat.S_IXGRP | stat.S_IXOTH)
        self.env["PATH"] = bin_folder + os.pathsep + self.env.get("PATH", "")

    def opened_addresses(self):
        if not os.path.exists(self.opened_log):
            return []
        with open(self.opened_log) as log:
            return log.read().splitlines()

    def start_program(self):
        return self.start(["wine", self.exe])

    # ---- the stand-in runtime's record (host/win32/testing/stand_in_runtime.cpp) ----

    def record_to(self, name):
        """Has the stand-in runtime write its record to a file of this test, and answers its path."""
        path = self.path(name)
        self.env["QUILLMERE_STAND_IN_RECORD"] = windows_path(path)
        return path

    def play_page_calls(self, calls):
        """The page calls (name, operation, arguments) the stand-in makes after its scenario."""
        self.env["QUILLMERE_STAND_IN_PAGE_CALLS"] = json.dumps(
            [{"name": name, "operation": operation, "arguments": arguments} for name, operation, arguments in calls])


def read_record(path):
    """The stand-in's record so far: one dictionary an event."""
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8") as record:
        return [json.loads(line) for line in record if line.strip()]
