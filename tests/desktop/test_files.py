"""Saving and opening through the native dialogs, the HTML export, and the alert box of a refused read."""

import os
import unittest

import layout
from desktop import MAIN_TITLE, Desktop, answer_close_question, wait_for, wait_for_file

# ASCII only: xdotool types other characters through a borrowed key, which can drop them. The open
# test below carries non-ASCII text through the host both ways.
TYPED = "# Notes\n\nCoffee with milk, *twice*.\n"


class FilesTest(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop(self)
        self.window = self.desktop.start_editor()

    def replace_text(self, text):
        """Replaces the editor's text by a paste: typed keys could still be on their way into the page
        when a click that follows them has arrived."""
        self.desktop.click(self.window, *layout.EDITOR)
        self.desktop.key("ctrl+a", "BackSpace")
        self.desktop.paste(text)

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

    def test_a_crlf_file_with_a_byte_order_mark_keeps_both_through_an_edit_and_a_save(self):
        document = self.desktop.path("windows.md")
        with open(document, "wb") as file:
            file.write("\ufeff# Windows\r\n\r\nLine one\r\n".encode("utf-8"))
        self.open_file(document)
        self.desktop.click(self.window, *layout.EDITOR)
        self.desktop.key("ctrl+End")
        self.desktop.type("Line two\n")
        self.desktop.key("ctrl+s")
        wait_for_file(document, "\ufeff# Windows\r\n\r\nLine one\r\nLine two\r\n".encode("utf-8"))

    def export_html(self):
        """Clicks "HTML" and answers the save dialog it brings up."""
        self.desktop.click(self.window, *layout.HTML_BUTTON)
        dialog = self.desktop.window("Save As")
        self.desktop.focus(dialog)
        return dialog

    def assert_exported(self, path, text):
        exported = wait_for_file(path).decode("utf-8")
        self.assertTrue(exported.startswith("<!DOCTYPE html>"), exported[:200])
        self.assertIn("<title>untitled</title>", exported)
        self.assertIn(text, exported)

    def files_named_untitled(self):
        """Files anywhere in the scratch folder (the home included) under the name the export proposes,
        finished or partly written."""
        return [os.path.join(folder, name) for folder, _, names in os.walk(self.desktop.path())
                for name in names if name.startswith("untitled")]

    def test_html_export_writes_the_document_where_the_save_dialog_says(self):
        folder = self.desktop.path("exports")
        os.makedirs(folder)
        self.replace_text(TYPED)
        # The dialog proposes the export's name: only the folder is typed in front of it.
        dialog = self.export_html()
        self.desktop.key("Home")
        self.desktop.paste(folder + "/")
        self.desktop.key("Return")
        self.desktop.wait_gone(dialog, "the save dialog to close")
        target = os.path.join(folder, "untitled.html")
        self.assert_exported(target, "Coffee with milk, <em>twice</em>.")

        # Exporting over that file asks first, then replaces it.
        self.replace_text("Tea instead.\n")
        dialog = self.export_html()
        self.desktop.choose_in_dialog("Save As", target, location_bar=False)
        question = self.desktop.window("")
        self.desktop.focus(question)
        self.desktop.key("Return")  # "Replace"
        self.desktop.wait_gone(dialog, "the save dialog to close")
        wait_for("the export to be replaced", lambda: b"Tea instead." in wait_for_file(target))
        self.assert_exported(target, "Tea instead.")
        self.assertEqual(os.listdir(folder), ["untitled.html"])

    def test_a_cancelled_html_export_writes_nothing(self):
        dialog = self.export_html()
        self.desktop.key("Escape")
        self.desktop.wait_gone(dialog, "the save dialog to close")

        # Downloads are handled in turn: once a later export is written, the cancelled one is settled.
        target = self.desktop.path("after-cancel.html")
        self.desktop.focus(self.window)
        dialog = self.export_html()
        self.desktop.choose_in_dialog("Save As", target, location_bar=False)
        self.desktop.wait_gone(dialog, "the save dialog to close")
        self.assert_exported(target, "Welcome")
        self.assertEqual(sorted(os.listdir(self.desktop.path())), ["after-cancel.html", "home"])
        self.assertEqual(self.files_named_untitled(), [])

    def webview_files(self):
        """The files WebKitGTK has written into its own data folder so far."""
        found = []
        for folder, _, names in os.walk(os.path.join(self.desktop.local_data, "EBWebView")):
            found += [os.path.join(folder, name) for name in names]
        return sorted(found)

    def test_a_refused_read_shows_an_alert_box_titled_quillmere(self):
        # A file the web view itself wrote into its own data folder (the auto-save copy in local
        # storage, after typing) stays out of the page's reach, also when the user picks it.
        self.replace_text("kept in local storage")
        written = wait_for("WebKitGTK to write its local storage",
                           lambda: [path for path in self.webview_files() if "localstorage" in path])
        self.open_file(written[0])
        box = self.desktop.window("Quillmere")
        self.desktop.screenshot("refused-read")
        self.assertEqual(self.desktop.windows_titled(MAIN_TITLE), [self.window])
        self.desktop.focus(box)
        self.desktop.key("Return")
        self.desktop.wait_gone(box, "the message box to close")
        # The welcome text was replaced, so closing asks first.
        answer_close_question(self.desktop, self.window, discard=True)
        self.assertEqual(self.desktop.exit_status(), 0, self.desktop.stderr())


    def test_a_file_that_is_not_utf8_is_refused_and_left_as_it_is(self):
        document = self.desktop.path("latin-1.md")
        latin_1 = "# Caf\u00e9\n\nCr\u00e8me br\u00fbl\u00e9e, na\u00efve \u00bd\n".encode("latin-1")
        with open(document, "wb") as file:
            file.write(latin_1)
        shown = self.desktop.preview_pixels(self.window)
        self.open_file(document)
        box = self.desktop.window("Quillmere")
        self.desktop.screenshot("not-utf8-refused")
        self.desktop.focus(box)
        self.desktop.key("Return")
        self.desktop.wait_gone(box, "the message box to close")
        # No tab was opened for it, so no save can write a lossy copy back: the preview shows the welcome
        # document as before, once the web view has painted again where the box stood over it.
        self.desktop.wait("the welcome document in the preview as before the refused read",
                          lambda: self.desktop.preview_pixels(self.window) == shown)
        with open(document, "rb") as file:
            self.assertEqual(file.read(), latin_1)

if __name__ == "__main__":
    unittest.main()
