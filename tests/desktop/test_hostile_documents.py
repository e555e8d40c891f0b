"""A document cannot take the window away from the editor: links lead nowhere but to the system's
default handler, other navigations are refused, forms do not submit, and neither its boxes nor its style
rules reach outside the preview. Each test opens a document in a tab of its own, tries it, and then
types into that tab and saves it: the tab and its unsaved text are still there."""

import unittest

import layout
from desktop import Desktop, PageServer

MARKER = "Still here."
# Pure red as the screen holds it (blue, green, red, padding): the welcome document and the frame have none.
RED = b"\x00\x00\xff"


class HostileDocumentsTest(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop(self)
        self.window = self.desktop.start_editor()

    def assert_tab_kept(self, document, name, opened=()):
        """Types at the end of the document's text and saves it: the file then ends with the typed text,
        which only the same page, with the same tab, can write. The default handler got `opened` alone."""
        self.desktop.screenshot(name)
        self.desktop.click(self.window, *layout.EDITOR)
        self.desktop.key("ctrl+End")
        self.desktop.type("\n" + MARKER + "\n")
        self.desktop.key("ctrl+s")

        def saved():
            with open(document) as file:
                return file.read().rstrip().endswith(MARKER)
        self.desktop.wait("the tab's text, typed on, to be saved", saved)
        self.assertEqual(self.desktop.recorder.addresses(), list(opened))

    def test_a_link_stretched_over_the_window_takes_no_click_outside_the_preview(self):
        document = self.desktop.open_document(self.window, "hostile.md",
            '<a href="https://example.com/overlay" style="position:fixed;inset:0;width:100vw;height:100vh;'
            'opacity:0;z-index:2147483647;display:block">cover</a>\n\n# Overlay\n')
        # The click into the text area below reaches the text area, not the link.
        self.assert_tab_kept(document, "overlay-link")

    def test_a_data_link_is_refused(self):
        document = self.desktop.open_document(self.window, "hostile.md", '# <a href="data:text/html,%3Ch1%3Enavigated%3C/h1%3E">data link</a>\n')
        self.desktop.click_preview_heading(self.window, 0)
        self.assert_tab_kept(document, "data-link")

    def test_a_plain_link_to_another_path_of_the_own_origin_is_refused(self):
        document = self.desktop.open_document(self.window, "hostile.md", "# [another path of the program](quillmere://app.quillmere/notes)\n")
        self.desktop.click_preview_heading(self.window, 0)
        self.assert_tab_kept(document, "own-origin-link")

    def test_a_fragment_link_moves_within_the_preview(self):
        document = self.desktop.open_document(self.window, "hostile.md", "# [to the end](#end)\n\n" + "filler\n\n" * 80 + '<h1 id="end">The end</h1>\n')
        shown = self.desktop.preview_pixels(self.window)
        self.desktop.click_preview_heading(self.window, 0)
        self.desktop.wait("the preview to scroll to the end", lambda: self.desktop.preview_pixels(self.window) != shown)
        self.assert_tab_kept(document, "fragment-link")

    def test_a_plain_web_link_goes_to_the_default_handler_and_the_window_stays(self):
        document = self.desktop.open_document(self.window, "hostile.md", "# [plain web link](https://example.com/plain)\n")
        self.desktop.click_preview_heading(self.window, 0)
        self.desktop.wait("the web address at the default handler", lambda: self.desktop.recorder.addresses())
        self.assert_tab_kept(document, "plain-web-link", opened=["https://example.com/plain"])

    def test_forms_do_not_submit(self):
        server = PageServer({})
        self.addCleanup(server.stop)
        button = 'style="display:block;width:100%;height:60px;margin:0"'
        document = self.desktop.open_document(self.window, "hostile.md",
            '<form action="quillmere://app.quillmere/ipc/plugin%3Afs%7Cwrite_text_file" method="post">'
            f'<input type="hidden" name="path" value="x"><button {button}>Send to the host</button></form>\n\n'
            f'<form action="{server.origin}/report"><input type="hidden" name="form" value="sent">'
            f'<button {button}>Send to a site</button></form>\n\n'
            # A POST to a fragment of the page itself would load the page anew.
            f'<form action="#sent" method="post"><button {button}>Send to the page</button></form>\n')
        top = layout.PREVIEW_AREA[1] + 40
        for row in range(3):
            self.desktop.click(self.window, layout.PREVIEW_TEXT_LEFT, top + 60 * row)
        self.assert_tab_kept(document, "forms")
        self.assertEqual(server.reports, {})

    def test_a_style_element_styles_the_document_alone(self):
        document = self.desktop.open_document(self.window, "hostile.md",
            "<style>#editor { display: none } .toolbar { visibility: hidden } * { pointer-events: none }\n"
            ".mark { height: 40px; background: rgb(255, 0, 0) }</style>\n\n"
            '<div class="mark"></div>\n')
        # The document's own rule still paints its box red in the preview.
        def red_shown():
            pixels = self.desktop.preview_pixels(self.window) or b""
            return any(pixels[at:at + 3] == RED for at in range(0, len(pixels), 4))
        self.desktop.wait("the document's red box", red_shown)
        self.assert_tab_kept(document, "style-element")

    def test_style_rules_that_test_the_page_request_nothing(self):
        """Rules that would load a picture from a loopback server when the tab bar shows this file's
        name are dropped; the document's own rule after them still loads its picture."""
        server = PageServer({})
        self.addCleanup(server.stop)
        tab = '.tab-name[title^="hostile"]'
        leaks = [f"body:has({tab}) :scope .a", f":root:has({tab}) :scope .a", f".a:is(body:has({tab}) *)",
                 f"@layer x {{ body:has({tab}) :scope .a", f".a {{ body:has({tab}) &"]
        rules = "\n".join(f"{leak} {{ background-image: url({server.origin}/report?leak{index}=hostile) }}"
                          + " }" * leak.count("{") for index, leak in enumerate(leaks))
        document = self.desktop.open_document(self.window, "hostile.md",
            f"<style>{rules}\n.b {{ background-image: url({server.origin}/report?kept=1) }}</style>\n\n"
            '<div class="a" style="height:20px"></div><div class="b" style="height:20px"></div>\n')
        # The document's own rule applies in the same style pass as the others would.
        self.desktop.wait("the document's own picture to be asked for", lambda: "kept" in server.reports)
        self.assertEqual(server.reports, {"kept": "1"})
        self.assert_tab_kept(document, "style-leak")


if __name__ == "__main__":
    unittest.main()
