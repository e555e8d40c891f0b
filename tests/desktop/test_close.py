"""Closing the window: a window whose tabs hold changed text asks first, and closes on "Discard"."""

import unittest

import layout
from desktop import MAIN_TITLE, Desktop, answer_close_question


class CloseTest(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop(self)
        self.window = self.desktop.start_editor()

    def edit_new_tab(self, text):
        self.desktop.click(self.window, *layout.EDITOR)
        self.desktop.key("ctrl+a", "BackSpace")
        self.desktop.type(text)

    def test_closing_with_edited_tabs_asks_and_cancel_keeps_the_window(self):
        self.edit_new_tab("first tab, edited")
        self.desktop.click(self.window, *layout.NEW_BUTTON)
        self.edit_new_tab("second tab, typed")
        self.desktop.close(self.window)
        box = self.desktop.window("Quillmere")
        self.desktop.screenshot("close-question")
        self.desktop.focus(box)
        self.desktop.key("Escape")
        self.desktop.wait_gone(box, "the question box to close")
        self.assertEqual(self.desktop.windows_titled(MAIN_TITLE), [self.window])
        self.assertIsNone(self.desktop.program.poll())

        answer_close_question(self.desktop, self.window, discard=True)
        self.assertEqual(self.desktop.exit_status(), 0, self.desktop.stderr())


if __name__ == "__main__":
    unittest.main()
