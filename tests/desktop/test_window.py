"""The window `main`: title, sizes, the rendered page, its data folder and the normal end."""

import os
import unittest

import layout
from desktop import MAIN_TITLE, Desktop, answer_close_question, wait_for


class MainWindowTest(unittest.TestCase):
    def test_window_shows_the_editor_at_its_sizes_and_closing_it_exits_0(self):
        desktop = Desktop(self)
        window = desktop.start_editor()
        shot = desktop.screenshot("welcome")

        self.assertEqual(desktop.windows_titled(MAIN_TITLE), [window])
        self.assertEqual(desktop.size(window), (1280, 800), f"inner size (screenshot: {shot})")
        hints = desktop.normal_hints(window)
        self.assertEqual((hints.min_width, hints.min_height), (800, 500))

        # Shrinking below the minimum is undone by the toolkit even without a window manager.
        desktop.xdotool("windowsize", window, 600, 400)
        wait_for("the window to keep its minimum size", lambda: desktop.size(window) == (800, 500))
        desktop.xdotool("windowsize", window, 1000, 700)
        wait_for("the window to take a larger size", lambda: desktop.size(window) == (1000, 700))

        desktop.close(window)
        self.assertEqual(desktop.exit_status(), 0, desktop.stderr())

    def test_page_storage_lives_in_the_web_view_folder_of_the_local_data_folder(self):
        desktop = Desktop(self)
        window = desktop.start_editor()
        desktop.click(window, *layout.EDITOR)
        desktop.type("stored")  # auto-save copies the text to local storage shortly after typing stops
        storage = os.path.join(desktop.local_data, "EBWebView", "localstorage")
        wait_for(f"local storage files in {storage}", lambda: os.path.isdir(storage) and os.listdir(storage))
        answer_close_question(desktop, window, discard=True)
        self.assertEqual(desktop.exit_status(), 0, desktop.stderr())


if __name__ == "__main__":
    unittest.main()
