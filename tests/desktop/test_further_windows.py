"""Further windows: the print window and links with a new-window target (plain links and other
navigations are in test_hostile_documents)."""

import unittest

import layout
from desktop import MAIN_TITLE, Desktop

PRINT_SIZE = (900, 700)


class FurtherWindowsTest(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop(self)
        self.window = self.desktop.start_editor()

    def print_windows(self):
        return [window for window, _ in self.desktop.windows() if self.desktop.size(window) == PRINT_SIZE]

    def print_once(self):
        """Prints from the page and answers the print window it opened; the system print dialog that
        the page then calls up is cancelled."""
        before = set(self.print_windows())
        self.desktop.click(self.window, *layout.PRINT_BUTTON)
        self.desktop.click(self.window, *layout.SEND_TO_PRINTER_BUTTON)
        opened = self.desktop.wait("a 900 x 700 print window", lambda: set(self.print_windows()) - before)
        self.assertEqual(len(opened), 1, f"windows now: {self.desktop.windows()}")
        print_dialog = self.desktop.window("Print")
        self.desktop.screenshot(f"print-window-{len(before) + 1}")
        self.desktop.focus(print_dialog)
        self.desktop.key("Escape")
        self.desktop.wait_gone(print_dialog, "the print dialog to close")
        return opened.pop()

    def test_each_print_opens_one_print_window_and_closing_main_ends_the_program(self):
        first = self.print_once()
        second = self.print_once()
        self.assertNotEqual(first, second)
        self.assertEqual(sorted(self.print_windows()), sorted([first, second]))

        # Closing a print window leaves the program running; closing main ends it with both gone.
        self.desktop.close(first)
        self.desktop.wait_gone(first, "the first print window to close")
        self.assertEqual(self.desktop.windows_titled(MAIN_TITLE), [self.window])
        self.desktop.close(self.window)
        self.assertEqual(self.desktop.exit_status(), 0, self.desktop.stderr())

    def test_new_window_links_open_nothing_but_web_addresses_go_to_the_default_handler(self):
        self.desktop.open_document(self.window, "links.md",
            '# <a href="https://example.com/from-quillmere" target="_blank">external web link</a>\n\n'
            '# <a href="ftp://example.com/file.md" target="_blank">ftp link</a>\n\n'
            '# <a href="quillmere://app.quillmere/notes.md" target="_blank">own origin, new window</a>\n\n'
            '# <a href="about:blank" target="_blank">blank page, new window</a>\n\n'
            '# <a href="about:blank" target="x">blank page, named window</a>\n')
        shown_before = sorted(self.desktop.windows())
        self.desktop.click_preview_heading(self.window, 1)  # ftp: not taken by the link hook, and the new window is refused
        self.desktop.click_preview_heading(self.window, 2)  # an address of the own origin in a new window: refused as well
        self.desktop.click_preview_heading(self.window, 3)  # a blank page: only the page's own print window opens
        self.desktop.click_preview_heading(self.window, 4)  # a named target, the same
        self.desktop.click_preview_heading(self.window, 0)  # handed to the system; once it arrives, the clicks before it are handled
        self.desktop.wait("the web address at the default handler",
                          lambda: self.desktop.recorder.addresses())
        self.assertEqual(self.desktop.recorder.addresses(), ["https://example.com/from-quillmere"])
        self.assertEqual(sorted(self.desktop.windows()), shown_before)


if __name__ == "__main__":
    unittest.main()
