"""Saving and opening through the native dialogs, and the alert box of a refused read."""

import os
import unittest

import layout
from desktop import MAIN_TITLE, Desktop, wait_for_file

# ASCII only: xdotool types other characters through a borrowed key, which can drop them. The open
# test below carries non-ASCII text through the host both ways.
TYPED = "# Notes\n\nCoffee with milk, *twice*.\n"


class FilesTest(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop(self)
        self.window = self.desktop.start_editor()

    def replace_text(self, text):
        self.desktop.click(self.window, *layout.EDITOR)
        self.desktop.key("ctrl+a", "BackSpace")
        self.desktop.type(text)

    def open_file(self, path):
        self.desktop.click(self.window, *layout.OPEN_BUTTON)
        self.desktop.open_in_dialog(path)
        self.desktop.focus(self.window)

    def test_ctrl_s_saves_the_exact_text_to_a_typed_path_with_md_added(self):
        folder = self.desktop.path("documents")
        os.makedirs(folder)
        self.replace_text(TYPED)
        self.desktop.key("ctrl+s")
        dialog = self.desktop.choose_in_dialog("Save As", os.path.join(folder, "notes"), location_bar=False)
        self.desktop.wait_gone(dialog, "the save dialog to close")
        wait_for_file(os.path.join(folder, "notes.md"), TYPED.encode("utf-8"))
        self.assertEqual(os.listdir(folder), ["notes.md"])

        # The tab now remembers the path: Ctrl+S writes there again without a dialog.
        self.desktop.type("More.\n")
        self.desktop.key("ctrl+s")
        wait_for_file(os.path.join(folder, "notes.md"), (TYPED + "More.\n").encode("utf-8"))
        self.assertEqual(self.desktop.windows_titled("Save As"), [])

    def test_saving_over_an_existing_file_asks_first(self):
        target = self.desktop.path("existing.md")
        with open(target, "w") as file:
            file.write("old text\n")
        self.replace_text("new text\n")
        self.desktop.key("ctrl+s")
        dialog = self.desktop.choose_in_dialog("Save As", target[:-len(".md")], location_bar=False)
        question = self.desktop.window("")  # the confirmation box has no title of its own
        self.desktop.screenshot("replace-question")
        self.desktop.focus(question)
        self.desktop.key("Return")  # "Replace" is the default answer
        self.desktop.wait_gone(dialog, "the save dialog to close")
        wait_for_file(target, b"new text\n")

    def test_open_reads_a_file_into_a_new_tab_that_saves_back_to_it(self):
        document = self.desktop.path("fixture.md")
        with open(document, "w", encoding="utf-8") as file:
            file.write("# Fixture\n\nOpened from disk \u2713\n")
        self.open_file(document)
        self.desktop.click(self.window, *layout.EDITOR)
        self.desktop.key("ctrl+End")
        self.desktop.type("Edited.\n")
        self.desktop.key("ctrl+s")
        wait_for_file(document, "# Fixture\n\nOpened from disk \u2713\nEdited.\n".encode("utf-8"))
        self.desktop.screenshot("opened-in-a-new-tab")

    def test_a_refused_read_shows_an_alert_box_titled_quillmere(self):
        # A file picked inside the web view's own data folder stays out of the page's reach.
        secret = os.path.join(self.desktop.local_data, "EBWebView", "secret.md")
        with open(secret, "w") as file:
            file.write("not for the page\n")
        self.open_file(secret)
        box = self.desktop.window("Quillmere")
        self.desktop.screenshot("refused-read")
        self.assertEqual(self.desktop.windows_titled(MAIN_TITLE), [self.window])
        self.desktop.focus(box)
        self.desktop.key("Return")
        self.desktop.wait_gone(box, "the message box to close")
        self.desktop.close(self.window)
        self.assertEqual(self.desktop.exit_status(), 0, self.desktop.stderr())


if __name__ == "__main__":
    unittest.main()
