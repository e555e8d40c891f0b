"""Without the web-view library: the box that says so, its link, and the start-up stop with 101."""

import os
import re
import subprocess
import unittest

from desktop import PROGRAM, Desktop

WEBVIEW_LIBRARY = "libwebkit2gtk-4.1.so.0"
DOWNLOAD_PAGE = "https://webkitgtk.org/"
STOP_MESSAGE = ("Failed to setup app: runtime error: "
                "Could not find the webview runtime, make sure it is installed")


def installed_library():
    listing = subprocess.run(["ldconfig", "-p"], capture_output=True, text=True, check=True).stdout
    match = re.search(rf"^\s*{re.escape(WEBVIEW_LIBRARY)} \(.*\) => (\S+)$", listing, re.MULTILINE)
    if not match:
        raise unittest.SkipTest(f"{WEBVIEW_LIBRARY} is not installed")
    return os.path.realpath(match.group(1))


def without_library(library, command):
    """`command` in a mount namespace of its own where the library's file is empty, so the loader
    cannot load it: the machine looks as if WebKitGTK were not installed."""
    probe = subprocess.run(["unshare", "-m", "true"], capture_output=True)
    if probe.returncode != 0:
        raise unittest.SkipTest("no mount namespace for hiding the library: " + probe.stderr.decode().strip())
    return ["unshare", "-m", "sh", "-c", 'mount --bind /dev/null "$0" && exec "$@"', library, *command]


class MissingRuntimeTest(unittest.TestCase):
    def link_position(self, desktop, box):
        """The middle of the box's link text."""
        points = desktop.link_colour_points(box)
        return (sum(x for x, _ in points) // len(points), sum(y for _, y in points) // len(points))

    def test_the_box_links_to_the_download_page_and_ok_stops_with_101(self):
        desktop = Desktop(self)
        desktop.start(without_library(installed_library(), [PROGRAM]))
        box = desktop.window("Error")
        desktop.screenshot("missing-runtime")

        desktop.click(box, *self.link_position(desktop, box))
        desktop.wait("the download page at the default handler", lambda: desktop.recorder.addresses())
        self.assertEqual(desktop.recorder.addresses(), [DOWNLOAD_PAGE])
        self.assertEqual(desktop.windows_titled("Error"), [box], "the box stays open after the link")

        desktop.focus(box)
        desktop.key("Return")
        self.assertEqual(desktop.exit_status(), 101)
        self.assertIn(STOP_MESSAGE + "\n", desktop.stderr())


if __name__ == "__main__":
    unittest.main()
