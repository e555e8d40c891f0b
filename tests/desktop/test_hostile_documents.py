"""A document cannot take the window away from the editor: links lead nowhere but to the system's
default handler, other navigations are refused, forms do not submit, and neither its boxes nor its style
rules reach outside the preview. Each test opens a document in a tab of its own, tries it, and then
types into that tab and saves it: the tab and its unsaved text are still there."""

import unittest

import layout
from desktop import Desktop, PageServer

MARKER = "Still here."
# A plain web link clicked after a refused one: once its address is at the default handler, the click
# before it has been decided, and a navigation it started would have taken the page away.
AFTER = "https://example.com/after"
AFTER_HEADING = f"\n\n# [after]({AFTER})\n"
# Pure red, blue and green: the welcome document and the frame have none of them.
RED = (255, 0, 0)
BLUE = (0, 0, 255)
GREEN = (0, 255, 0)
# The rows at the top of the preview pane where a heading scrolled to stands.
TOP_ROWS = range(0, 100)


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

    def wait_for_after_link(self):
        self.desktop.wait("the later web address at the default handler", lambda: AFTER in self.desktop.recorder.addresses())

    def test_a_link_stretched_over_the_window_takes_no_click_outside_the_preview(self):
        overlay = "https://example.com/overlay"
        document = self.desktop.open_document(self.window, "hostile.md",
            f'<a href="{overlay}" style="position:fixed;inset:0;width:100vw;height:100vh;'
            'opacity:0;z-index:2147483647;display:block">cover</a>\n\n# Overlay\n')
        # The click into the text area below reaches the text area, not the link.
        self.assert_tab_kept(document, "overlay-link")
        # Inside the preview the link takes a click: once that address is at the default handler, one
        # from the click into the text area would be too.
        self.desktop.click_preview_heading(self.window, 0)
        self.desktop.wait("the link's address at the default handler", lambda: self.desktop.recorder.addresses())
        self.assertEqual(self.desktop.recorder.addresses(), [overlay])

    def test_a_data_link_is_refused(self):
        document = self.desktop.open_document(self.window, "hostile.md",
            '# <a href="data:text/html,%3Ch1%3Enavigated%3C/h1%3E">data link</a>' + AFTER_HEADING)
        self.desktop.click_preview_heading(self.window, 0)
        self.desktop.click_preview_heading(self.window, 1)
        self.wait_for_after_link()
        self.assert_tab_kept(document, "data-link", opened=[AFTER])

    def test_a_plain_link_to_another_path_of_the_own_origin_is_refused(self):
        document = self.desktop.open_document(self.window, "hostile.md",
            "# [another path of the program](quillmere://app.quillmere/notes)" + AFTER_HEADING)
        self.desktop.click_preview_heading(self.window, 0)
        self.desktop.click_preview_heading(self.window, 1)
        self.wait_for_after_link()
        self.assert_tab_kept(document, "own-origin-link", opened=[AFTER])

    def test_a_fragment_link_moves_within_the_preview(self):
        # The target heading in the middle carries a blue box: the move is done when that box is at the
        # preview's top. Its id is also the name of a form's property, which the heading keeps. A link to it at either end, each with a green box, so that one is in view
        # wherever the preview shows the opened document.
        box = 'style="display:inline-block;width:40px;height:20px;background:rgb%s"'
        link = f'# <a href="#target"><span {box % (GREEN,)}></span> to the target</a>\n\n'
        target = f'<h1 id="target"><span {box % (BLUE,)}></span> The target</h1>\n\n'
        filler = "filler\n\n" * 60
        document = self.desktop.open_document(self.window, "hostile.md", link + filler + target + filler + link)
        shown = self.desktop.wait("a link in the preview", lambda: self.desktop.preview_colour_points(self.window, GREEN))
        self.assertFalse(self.desktop.preview_shows_colour(self.window, BLUE), "the target is shown before the click")
        self.desktop.click(self.window, *shown[len(shown) // 2])
        self.desktop.wait("the target heading at the top of the preview",
                          lambda: self.desktop.preview_shows_colour(self.window, BLUE, rows=TOP_ROWS))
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
            f'<form action="#sent" method="post"><button {button}>Send to the page</button></form>\n\n'
            f'<a href="{AFTER}" {button}>after</a>\n')
        top = layout.PREVIEW_AREA[1] + 40
        for row in range(4):
            self.desktop.click(self.window, layout.PREVIEW_TEXT_LEFT, top + 60 * row)
        self.wait_for_after_link()
        self.assert_tab_kept(document, "forms", opened=[AFTER])
        self.assertEqual(server.reports, {})

    def test_a_style_element_styles_the_document_alone(self):
        document = self.desktop.open_document(self.window, "hostile.md",
            "<style>#editor { display: none } .toolbar { visibility: hidden } * { pointer-events: none }\n"
            ".mark { height: 40px; background: rgb(255, 0, 0) }</style>\n\n"
            '<div class="mark"></div>\n')
        # The document's own rule still paints its box red in the preview.
        self.desktop.wait("the document's red box", lambda: self.desktop.preview_shows_colour(self.window, RED))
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
