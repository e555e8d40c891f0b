"""quillmere.exe where no WebView2 loader exists: the missing-runtime box, its link, and the stop."""

import unittest

from wine_desktop import WineDesktop

DOWNLOAD_PAGE = "https://developer.microsoft.com/en-us/microsoft-edge/webview2/"
# Where Wine's task dialog puts the middle of its OK button, from the box's bottom-right corner.
OK_FROM_RIGHT, OK_FROM_BOTTOM = 55, 22
STOP_MESSAGE = ("Failed to setup app: runtime error: "
                "Could not find the webview runtime, make sure it is installed")


def link_position(desktop, box):
    """The middle of the first line of the box's link."""
    points = desktop.link_colour_points(box)
    first_row = min(y for _, y in points)
    line = [(x, y) for x, y in points if y < first_row + 8]
    return sum(x for x, _ in line) // len(line), sum(y for _, y in line) // len(line)


class MissingRuntimeTest(unittest.TestCase):
    def test_the_box_links_to_the_download_page_and_ok_stops_with_101(self):
        desktop = WineDesktop(self)
        desktop.start_program()
        box = desktop.window("Error")
        print("screenshot:", desktop.screenshot("missing-runtime"))

        desktop.click(box, *link_position(desktop, box))
        desktop.wait("the download page at the default handler", desktop.opened_addresses)
        self.assertEqual(desktop.opened_addresses(), [DOWNLOAD_PAGE])
        self.assertEqual(desktop.windows_titled("Error"), [box], "the box stays open after the link")

        # The link keeps the keyboard focus, so Return would follow it again: click OK (bottom right).
        width, height = desktop.size(box)
        desktop.click(box, width - OK_FROM_RIGHT, height - OK_FROM_BOTTOM)
        self.assertEqual(desktop.exit_status(), 101)
        self.assertIn(STOP_MESSAGE + "\n", desktop.stderr())


if __name__ == "__main__":
    unittest.main()
