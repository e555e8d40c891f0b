"""The real Win32 shell end to end against the stand-in runtime (host/win32/testing/): it records what
the shell does with its environment, controllers and views, and plays the page's requests at them."""

import json
import os
import subprocess
import unittest

from Xlib import X

from wine_desktop import STAND_IN_LOADER, WineDesktop, read_record

MAIN_TITLE = "Quillmere \u2014 Quorvane"
PRINT_TITLE = "Quillmere"
BROWSER_ARGUMENTS = "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection"
ORIGIN = "http://quillmere.localhost"
SERVED = {  # requested path: content type
    "/index.html": "text/html",
    "/style.css": "text/css",
    "/lib/highlight.min.js": "text/javascript",
    "/lib/highlight-github.min.css": "text/css",
    "/lib/github-markdown-light.css": "text/css",
    "/lib/quov-logo.svg": "image/svg+xml",
    "/notes": "text/html",  # no such entry: the page
}
REFUSED = "Command plugin:app|version not allowed by ACL"


def icon_sizes(desktop, window):
    """The sizes of the images in the window's _NET_WM_ICON (width, height, then the pixels, each)."""
    icon = desktop.x.create_resource_object("window", window).get_full_property(
        desktop.x.intern_atom("_NET_WM_ICON"), X.AnyPropertyType)
    values, sizes = list(icon.value) if icon else [], []
    while len(values) >= 2:
        width, height = values[0], values[1]
        sizes.append((width, height))
        values = values[2 + width * height:]
    return sizes


class StandInRuntimeTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        """One run of the program for all the checks below; it ends when the test closes its window."""
        if not STAND_IN_LOADER:
            raise unittest.SkipTest("QUILLMERE_STAND_IN_LOADER does not name the stand-in loader")
        cls.run_test = unittest.TestCase()
        desktop = WineDesktop(cls.run_test, loader=STAND_IN_LOADER)
        cls.desktop = desktop
        record_path = desktop.record_to("record.jsonl")

        def played():
            lines = read_record(record_path)
            return lines if lines and lines[-1]["event"] == "played" else None

        desktop.start_program()
        main = desktop.window(MAIN_TITLE)
        desktop.wait("the stand-in's scenario to be played", played)
        # Moving the window: the view is told, so that its pop-ups open at the new place.
        moves_before = len([line for line in read_record(record_path) if line["event"] == "parent moved"])
        desktop.xdotool("windowmove", str(main), "120", "90")
        try:
            cls.moved = desktop.wait("the view to be told of the move", lambda: [
                line for line in read_record(record_path) if line["event"] == "parent moved"][moves_before:])
        except AssertionError:
            cls.moved = []  # the test of the moves fails alone
        cls.record = read_record(record_path)
        cls.screenshot = desktop.screenshot("stand-in-runtime")
        cls.windows_before_close = desktop.windows()
        cls.main_icon_sizes = icon_sizes(desktop, main)
        desktop.close(main)
        cls.exit_status = desktop.exit_status()
        cls.stderr = desktop.stderr()

    @classmethod
    def tearDownClass(cls):
        cls.run_test.doCleanups()

    def events(self, kind):
        return [line for line in self.record if line["event"] == kind]

    def answer(self, name):
        found = [line for line in self.events("answer") if line["name"] == name]
        self.assertEqual(len(found), 1, name)
        return found[0]

    def new_window(self, name):
        return next(line for line in self.events("new window") if line["name"] == name)

    def test_window_has_its_title_and_inner_size_and_the_view_fills_it(self):
        main = self.events("controller")[0]
        self.assertEqual((main["window"], main["client"], main["min client"], main["resizable"]),
                         (MAIN_TITLE, [1280, 800], [800, 500], True))
        self.assertEqual(self.main_icon_sizes, [(32, 32), (16, 16)], "the icon group's images")
        self.assertIn({"event": "bounds", "window": MAIN_TITLE, "size": [1280, 800]}, self.record)
        self.assertIn({"event": "setting", "window": MAIN_TITLE, "name": "zoom control", "value": False}, self.record)

    def test_no_runtime_object_is_used_off_the_window_thread(self):
        self.assertEqual(self.events("wrong thread"), [])

    def test_environment_gets_the_browser_arguments_and_the_users_language(self):
        [environment] = self.events("environment")
        self.assertEqual(environment["browser arguments"], BROWSER_ARGUMENTS)
        self.assertRegex(environment["language"] or "", r"^[a-z]{2,3}(-[A-Za-z0-9]+)*$")

    def test_the_view_takes_the_focus_and_hears_of_window_moves(self):
        self.assertIn({"event": "move focus", "window": MAIN_TITLE, "reason": 0}, self.record)
        self.assertEqual({line["window"] for line in self.moved}, {MAIN_TITLE})

    def test_environment_keeps_the_web_view_data_in_the_local_data_folder(self):
        [environment] = self.events("environment")
        self.assertIsNone(environment["browser folder"])
        # $APPLOCALDATA: the identifier's folder under the local application data.
        self.assertRegex(environment["user data folder"], r"^C:\\users\\[^\\]+\\AppData\\Local\\com\.quorvane\.quillmere$")

    def test_origin_filter_document_scripts_and_first_navigation(self):
        main_filters = [line for line in self.events("filter") if line["window"] == MAIN_TITLE]
        self.assertEqual(main_filters, [{"event": "filter", "window": MAIN_TITLE, "address": ORIGIN + "/*", "context": 0}])
        scripts = [line["script"] for line in self.events("document script")]
        self.assertEqual(len(scripts), 4, "page calls, host bridge, alert, external links")
        self.assertIn("window.nativeHost", scripts[1])
        self.assertEqual([line["address"] for line in self.events("navigate")], [ORIGIN + "/index.html"])
        self.assertEqual(self.events("navigation starting"),
                         [{"event": "navigation starting", "address": ORIGIN + "/index.html", "cancelled": False}])
        # The runtime takes a script some time after it is added: the page loads only once all are in.
        documents = [line for line in self.events("document") if line["window"] == MAIN_TITLE]
        self.assertEqual([(line["address"], line["frame"], len(line["scripts"])) for line in documents],
                         [(ORIGIN + "/index.html", False, 4), (ORIGIN + "/index.html#frame", True, 4)])
        self.assertEqual(documents[0]["scripts"], scripts)

    def test_document_scripts_install_the_bridge_in_the_top_document_only(self):
        """WebView2 runs them in every frame too: in Chromium, as the runtime would, the page's own
        frame must get neither the bridge nor the page-call internals."""
        [top, frame] = [line["scripts"] for line in self.events("document") if line["window"] == MAIN_TITLE]
        self.assertEqual(frame, top)
        scripts_file = self.desktop.path("document-scripts.json")
        with open(scripts_file, "w", encoding="utf-8") as out:
            json.dump(top, out)
        guard = os.path.join(os.path.dirname(__file__), "document_guard.js")
        run = subprocess.run(["node", guard, scripts_file], capture_output=True, text=True, timeout=120)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(json.loads(run.stdout), {"top": {"nativeHost": True, "internals": True},
                                                  "frame": {"nativeHost": False, "internals": False}})

    def test_the_page_moves_only_within_itself(self):
        played = {line["name"]: line["cancelled"] for line in self.events("page navigation")}
        self.assertEqual(played, {"fragment": False, "web page": True, "other path": True, "data address": True,
                                  "form posted to a fragment": True})

    def test_context_menu_keeps_editing_and_copying_alone(self):
        [menu] = self.events("context menu")
        self.assertTrue(menu["handled"])
        self.assertEqual(menu["left"], ["copyLinkLocation", "separator", "undo", "redo", "separator", "cut", "copy",
                                        "paste", "pasteAndMatchStyle", "selectAll", "separator", "copyImage",
                                        "separator", {"spellCheck": ["spellCheck"]}])

    def test_page_entries_are_served_with_their_content_types(self):
        for path, content_type in SERVED.items():
            with self.subTest(path=path):
                answer = self.answer(path)
                self.assertEqual(answer["status"], 200)
                self.assertEqual(answer["headers"].split("\r\n"),
                                 [f"Access-Control-Allow-Origin: {ORIGIN}", f"Content-Type: {content_type}"])
                self.assertGreater(int(answer["body"]), 0)
        self.assertEqual(self.answer("/notes")["body"], self.answer("/index.html")["body"])

    def test_page_calls_are_answered_or_refused(self):
        answered = self.answer("page call")
        self.assertEqual((answered["status"], json.loads(answered["body"])), (200, "1.0.0"))
        self.assertFalse(self.answer("page call with a wrong key")["answered"], "a wrong key is never answered")
        for name in ("page call from another origin", "page call from the print window"):
            with self.subTest(name=name):
                refused = self.answer(name)
                self.assertEqual((refused["status"], refused["body"]), (400, REFUSED))

    def test_print_window_opens_at_its_size_and_other_windows_are_refused(self):
        print_window = self.new_window("print")
        self.assertEqual((print_window["handled"], print_window["opened"], print_window["client"]), (True, True, [900, 700]))
        for name in ("address", "link to a blank page", "from the print window"):
            with self.subTest(name=name):
                self.assertEqual((self.new_window(name)["handled"], self.new_window(name)["opened"]), (True, False))

    def test_print_window_is_served_and_has_the_windows_settings(self):
        """What the print window's document loads from the own origin (a printed document's image) is
        answered, and its view has the settings of the window that opened it."""
        image = self.answer("image of the print window")
        self.assertEqual((image["answered"], image["status"]), (True, 200))
        self.assertEqual(len(image["body"].encode()), int(self.answer("/lib/quov-logo.svg")["body"]), "the logo's bytes")
        settings = {(line["name"], line["value"]) for line in self.events("setting") if line["window"] == PRINT_TITLE}
        self.assertEqual(settings, {("script", True), ("dev tools", False), ("zoom control", False)})

    def test_window_close_from_the_print_window_closes_it(self):
        self.assertTrue(self.new_window("second print")["opened"])
        self.assertEqual(self.events("print window closed by its page"),
                         [{"event": "print window closed by its page", "closed": True}])

    def test_closing_the_main_window_ends_with_0_while_a_print_window_is_open(self):
        titles = [title for _, title in self.windows_before_close]
        self.assertIn("Quillmere", titles, "the first print window is still open")
        self.assertEqual(self.exit_status, 0, self.stderr)


if __name__ == "__main__":
    unittest.main()
