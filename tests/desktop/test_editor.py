"""The editor in the real window: the undo and redo keys, where an opened document lands, and the web
view's own context menu."""

import os
import unittest

import layout
from desktop import Desktop, close_menus, right_click, wait_for_file

LINK_DOCUMENT = "# [Example link](https://example.com/a)\n"


class EditorTest(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop(self)
        self.window = self.desktop.start_editor()

    def replace_text(self, text):
        self.desktop.click(self.window, *layout.EDITOR)
        self.desktop.key("ctrl+a", "BackSpace")
        self.desktop.type(text)

    def save_and_expect(self, path, text):
        self.desktop.key("ctrl+s")
        wait_for_file(path, text.encode("utf-8"))

    def test_ctrl_z_undoes_and_ctrl_y_and_ctrl_shift_z_redo(self):
        path = self.desktop.path("keys.md")
        self.replace_text("alpha\n")
        self.desktop.key("ctrl+s")
        dialog = self.desktop.choose_in_dialog("Save As", path[:-len(".md")], location_bar=False)
        self.desktop.wait_gone(dialog, "the save dialog to close")
        wait_for_file(path, b"alpha\n")
        self.desktop.focus(self.window)
        # A caret move ends the typing step, so "beta" is a step of its own.
        self.desktop.key("ctrl+End")
        self.desktop.type("beta\n")
        self.save_and_expect(path, "alpha\nbeta\n")
        for key, text in (("ctrl+z", "alpha\n"), ("ctrl+y", "alpha\nbeta\n"),
                          ("ctrl+z", "alpha\n"), ("ctrl+shift+z", "alpha\nbeta\n")):
            with self.subTest(key=key):
                self.desktop.key(key)
                self.save_and_expect(path, text)

    def test_an_opened_document_lands_with_the_caret_at_its_start(self):
        text = "".join(f"## Line {number}\n\nSome text {number}.\n\n" for number in range(300)).rstrip("\n")
        path = self.desktop.open_document(self.window, "long.md", text)
        with open(path, encoding="utf-8") as file:
            opened = file.read()
        self.desktop.focus(self.window)
        self.desktop.screenshot("opened-long-document")
        # Typed without a click, the text goes where the caret is.
        self.desktop.type("Start")
        self.save_and_expect(path, "Start" + opened)

    def test_the_context_menu_of_a_link_offers_no_way_to_open_or_download_it(self):
        # Opened whole, the document is in the preview as soon as the preview changes.
        self.desktop.open_document(self.window, "link.md", LINK_DOCUMENT)
        link_menu = right_click(self.desktop, self.window, layout.PREVIEW_TEXT_LEFT + 20,
                                layout.PREVIEW_HEADING_ROWS[0])
        self.desktop.screenshot("link-context-menu")
        close_menus(self.desktop)
        editor_menu = right_click(self.desktop, self.window, *layout.EDITOR)
        self.desktop.screenshot("editor-context-menu")
        close_menus(self.desktop)
        # Left on a link: Copy Link Location alone, one row; the text area keeps its editing items.
        self.assertLess(3 * link_menu, editor_menu, f"link menu {link_menu} px, text area menu {editor_menu} px")


if __name__ == "__main__":
    unittest.main()
