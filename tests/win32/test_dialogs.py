"""The Win32 shell's dialogs under Wine, reached by page calls that the stand-in runtime plays: the
alert's task dialog, the open and save dialogs with the "Markdown" filter and the replace
confirmation, and the default handler."""

import json
import os
import unittest

from wine_desktop import STAND_IN_LOADER, WineDesktop, read_record, windows_path

MAIN_TITLE = "Quillmere \u2014 Quorvane"
FILTERS = [{"name": "Markdown", "extensions": ["md", "markdown", "txt"]}]
ADDRESS = "https://example.com/quillmere"


class DialogsTest(unittest.TestCase):
    def setUp(self):
        if not STAND_IN_LOADER:
            raise unittest.SkipTest("QUILLMERE_STAND_IN_LOADER does not name the stand-in loader")
        self.desktop = WineDesktop(self, loader=STAND_IN_LOADER)
        self.record_path = self.desktop.record_to("record.jsonl")

    def answer(self, name):
        """Waits for the answer to the page call `name` and answers its JSON value."""
        def answered():
            found = [line for line in read_record(self.record_path)
                     if line["event"] == "answer" and line["name"] == name]
            return found[0] if found else None
        line = self.desktop.wait(f"the answer to {name}", answered)
        self.assertEqual(line["status"], 200, line)
        return json.loads(line["body"])

    def new_window(self, title, known):
        """Waits for one shown window titled `title` that is not among `known`."""
        def fresh():
            return [window for window in self.desktop.windows_titled(title) if window not in known]
        found = self.desktop.wait(f"a new window titled {title!r}", fresh)
        self.assertEqual(len(found), 1, self.desktop.windows())
        return found[0]

    def enter_name(self, dialog, text):
        self.desktop.focus(dialog)
        self.desktop.key("ctrl+a")
        self.desktop.type(text)
        self.desktop.key("Return")

    def test_alert_open_save_and_the_default_handler(self):
        documents = self.desktop.path("documents")
        notes, existing = f"{documents}/notes.md", f"{documents}/existing.md"
        os.makedirs(documents)
        for path in (notes, existing):
            with open(path, "w") as file:
                file.write("# text\n")
        desktop = self.desktop
        desktop.play_page_calls([
            ("alert", "plugin:dialog|message", {"message": "42"}),
            ("open", "plugin:dialog|open", {"options": {"multiple": False, "filters": FILTERS}}),
            ("save over", "plugin:dialog|save", {"options": {"defaultPath": "untitled.md", "filters": FILTERS}}),
            ("save cancelled", "plugin:dialog|save", {"options": {"defaultPath": "untitled.md", "filters": FILTERS}}),
            ("shell open", "plugin:shell|open", {"path": ADDRESS}),
        ])
        desktop.start_program()
        main = desktop.window(MAIN_TITLE)
        desktop.wait("the scenario", lambda: any(line["event"] == "played" for line in read_record(self.record_path)))
        known = [window for window, _ in desktop.windows()]

        box = self.new_window("Quillmere", known)  # the alert's task dialog, titled with the package name
        print("screenshot:", desktop.screenshot("alert"))
        desktop.focus(box)
        desktop.key("Return")
        self.assertIsNone(self.answer("alert"))

        opened = self.new_window("Open", known)
        print("screenshot:", desktop.screenshot("open-dialog"))
        self.enter_name(opened, windows_path(notes))
        self.assertEqual(self.answer("open"), windows_path(notes))

        saved = self.new_window("Save", known)
        self.enter_name(saved, windows_path(existing)[:-len(".md")])  # the default extension is added
        confirmation = self.new_window("Save", known + [saved])
        print("screenshot:", desktop.screenshot("replace-confirmation"))
        desktop.focus(confirmation)
        desktop.key("Return")  # Yes
        self.assertEqual(self.answer("save over"), windows_path(existing))

        cancelled = self.new_window("Save", known)
        desktop.focus(cancelled)
        desktop.key("Escape")
        self.assertIsNone(self.answer("save cancelled"))

        self.assertIsNone(self.answer("shell open"))
        desktop.wait("the address at the default handler", desktop.opened_addresses)
        self.assertEqual(desktop.opened_addresses(), [ADDRESS])

        desktop.close(main)
        self.assertEqual(desktop.exit_status(), 0)


if __name__ == "__main__":
    unittest.main()
