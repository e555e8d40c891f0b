"""Files dragged in from another program reach the page's own drop handling."""

import unittest

import layout
from desktop import Desktop, wait_for_file

DOCUMENT = "# Dropped\n\nArrived by drag and drop \u2713\n"


class DropTest(unittest.TestCase):
    def test_a_dropped_markdown_file_opens_in_a_new_tab(self):
        desktop = Desktop(self)
        window = desktop.start_editor()
        dropped = desktop.path("dropped.md")
        with open(dropped, "w", encoding="utf-8") as file:
            file.write(DOCUMENT)
        desktop.drag_files([dropped], window, *layout.EDITOR)

        # The dropped document has no path of the host's: saving it asks for one, and the text saved
        # is the dropped text.
        desktop.focus(window)
        desktop.key("ctrl+s")
        saved = desktop.path("saved.md")
        dialog = desktop.choose_in_dialog("Save As", saved, location_bar=False)
        desktop.wait_gone(dialog, "the save dialog to close")
        wait_for_file(saved, DOCUMENT.encode("utf-8"))
        desktop.screenshot("dropped-and-saved")


if __name__ == "__main__":
    unittest.main()
