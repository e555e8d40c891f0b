"""The real Win32 shell end to end against the stand-in runtime (host/win32/testing/): it records what
the shell does with its environment, controllers and views, and plays the page's requests at them."""

import json
import unittest

from Xlib import X

from wine_desktop import STAND_IN_LOADER, WineDesktop, read_record

MAIN_TITLE = "Quillmere \u2014 Quorvane"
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
        cls.record = desktop.wait("the stand-in's scenario to be played", played)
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
        self.assertIn({"event": "zoom control", "enabled": False}, self.record)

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
        for script in scripts:
            self.assertTrue(script.startswith("if (window.top === window) {\n"), script[:80])
        self.assertIn("window.nativeHost", scripts[1])
        self.assertEqual([line["address"] for line in self.events("navigate")], [ORIGIN + "/index.html"])
        self.assertEqual(self.events("navigation starting"),
                         [{"event": "navigation starting", "address": ORIGIN + "/index.html", "cancelled": False}])

    def test_the_page_moves_only_within_itself(self):
        played = {line["address"]: line["cancelled"] for line in self.events("page navigation")}
        self.assertEqual(played, {ORIGIN + "/index.html#outline": False, "https://example.com/": True,
                                  ORIGIN + "/notes": True, "data:text/html,x": True})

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
        for name in ("address", "from the print window"):
            with self.subTest(name=name):
                self.assertEqual((self.new_window(name)["handled"], self.new_window(name)["opened"]), (True, False))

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
