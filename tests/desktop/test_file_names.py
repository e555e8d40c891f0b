"""File names that are not UTF-8 (here Latin-1, as an older system or a copied disk may hold them) end
neither the program nor its page: a dropped file comes with its name as the system shows it, and a path
picked in the open dialog, which the page could not hand back as the same path, is refused with an
alert. The program runs on and ends normally."""

import os
import unittest

import layout
from desktop import MAIN_TITLE, Desktop, wait_for_file

DOCUMENT = "# Caf\u00e9\n\nA name in Latin-1.\n"
LATIN_1_NAME = b"caf\xe9.md"


class FileNamesTest(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop(self)
        # GTK shows and completes such names as Latin-1, so the dialog can pick one.
        self.desktop.env["G_FILENAME_ENCODING"] = "ISO-8859-1"
        self.window = self.desktop.start_editor()
        self.folder = self.desktop.path("latin-1")
        os.makedirs(self.folder)
        self.document = os.path.join(os.fsencode(self.folder), LATIN_1_NAME)
        with open(self.document, "wb") as file:
            file.write(DOCUMENT.encode("utf-8"))

    def assert_program_ends_normally(self):
        self.assertEqual(self.desktop.windows_titled(MAIN_TITLE), [self.window])
        self.desktop.close(self.window)
        self.assertEqual(self.desktop.exit_status(), 0, self.desktop.stderr())

    def test_a_path_picked_in_the_open_dialog_is_refused_with_an_alert(self):
        self.desktop.click(self.window, *layout.OPEN_BUTTON)
        # The location bar completes the one file whose name begins so.
        self.desktop.open_in_dialog(os.path.join(self.folder, "caf"))
        box = self.desktop.window("Quillmere")
        self.desktop.screenshot("latin-1-pick-refused")
        self.desktop.focus(box)
        self.desktop.key("Return")
        self.desktop.wait_gone(box, "the message box to close")
        self.assert_program_ends_normally()

    def test_a_dropped_file_opens_and_saves_its_text(self):
        self.desktop.drag_files([os.fsdecode(self.document)], self.window, *layout.EDITOR)
        # The dropped document has no path of the host's: saving asks for one.
        self.desktop.focus(self.window)
        self.desktop.key("ctrl+s")
        saved = self.desktop.path("saved.md")
        dialog = self.desktop.choose_in_dialog("Save As", saved, location_bar=False)
        self.desktop.wait_gone(dialog, "the save dialog to close")
        wait_for_file(saved, DOCUMENT.encode("utf-8"))
        self.desktop.screenshot("latin-1-dropped")
        self.assert_program_ends_normally()


if __name__ == "__main__":
    unittest.main()
