"""Runs the built `quillmere` program on a virtual display of its own and drives it as a user would.

Each `Desktop` starts Xvfb on a free display number, gives the program a fresh home with its own XDG
folders, and offers what the tests need: finding windows by title, keys, typing and clicks through
xdotool, pasting through a clipboard of its own, closing a window the way a window manager does,
screenshots and the program's exit status. Every wait waits for the state it is about and is bounded;
on any failure the program and the display are killed by the cleanups.
"""

import http.server
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.parse

from Xlib import X, display as xdisplay, protocol

import layout
from clipboard import Clipboard

PROGRAM = os.environ.get("QUILLMERE_PROGRAM", "")
ARTIFACTS = os.environ.get("QUILLMERE_E2E_ARTIFACTS", tempfile.gettempdir())
# Upper bound of one step (a window appearing, a file being written). Generous because CI runs these
# tests beside the other suites on a shared machine; a hung program still fails within it.
STEP_SECONDS = float(os.environ.get("QUILLMERE_E2E_STEP_SECONDS", "90"))

APPLICATION_ID = "com.quorvane.quillmere"
MAIN_TITLE = "Quillmere \u2014 Quorvane"


def wait_for(what, probe, limit=STEP_SECONDS, every=0.1):
    """Returns the first truthy value of probe(), or fails the test after `limit` seconds."""
    deadline = time.monotonic() + limit
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out after {limit:.0f} s waiting for {what}")
        time.sleep(every)


class AddressRecorder:
    """A desktop entry that the system's default handler uses for web, mail and telephone addresses:
    it appends each address it is given to a file instead of opening a browser."""

    SCHEMES = ("http", "https", "mailto", "tel")

    def __init__(self, data_home, config_home):
        self.log = os.path.join(data_home, "opened-addresses.txt")
        applications = os.path.join(data_home, "applications")
        os.makedirs(applications, exist_ok=True)
        mime_types = ";".join(f"x-scheme-handler/{scheme}" for scheme in self.SCHEMES)
        with open(os.path.join(applications, "record-address.desktop"), "w") as entry:
            entry.write("[Desktop Entry]\nType=Application\nName=Record address\nNoDisplay=true\n"
                        f"Exec=sh -c 'printf \"%%s\\\\n\" \"$1\" >> {self.log}' sh %u\n"
                        f"MimeType={mime_types};\n")
        with open(os.path.join(config_home, "mimeapps.list"), "w") as defaults:
            defaults.write("[Default Applications]\n")
            for scheme in self.SCHEMES:
                defaults.write(f"x-scheme-handler/{scheme}=record-address.desktop\n")

    def addresses(self):
        if not os.path.exists(self.log):
            return []
        with open(self.log) as log:
            return log.read().splitlines()


class PageServer:
    """A web server on the loopback address: serves pages of another origin and records what their
    scripts report with GET /report?name=value."""

    def __init__(self, pages):
        self.reports = {}
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                address = urllib.parse.urlsplit(self.path)
                if address.path == "/report":
                    for name, values in urllib.parse.parse_qs(address.query, keep_blank_values=True).items():
                        server.reports[name] = values[0]
                    body, kind = b"", "text/plain"
                elif address.path in pages:
                    body, kind = pages[address.path].encode(), "text/html"
                else:
                    self.send_error(404)
                    return
                self.send_response(200)
                self.send_header("Content-Type", kind)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *_):
                pass

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.origin = f"http://127.0.0.1:{self.httpd.server_address[1]}"
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class Desktop:
    """One virtual display, one home folder and at most one running program."""

    def __init__(self, test: unittest.TestCase):
        if not PROGRAM or not os.access(PROGRAM, os.X_OK):
            raise unittest.SkipTest("QUILLMERE_PROGRAM does not name the built program")
        self.test = test
        self.root = tempfile.mkdtemp(prefix="quillmere-e2e-")
        test.addCleanup(shutil.rmtree, self.root, ignore_errors=True)
        self.artifacts = os.path.join(ARTIFACTS, test.id().split(".")[-1])
        os.makedirs(self.artifacts, exist_ok=True)
        self.home = os.path.join(self.root, "home")
        self.env = self._environment()
        self.recorder = AddressRecorder(self.env["XDG_DATA_HOME"], self.env["XDG_CONFIG_HOME"])
        self.program = None
        self._clipboard = None
        self.opened_documents = 0
        self._start_display()

    # ---- folders ----

    def _environment(self):
        folders = {"XDG_CONFIG_HOME": "config", "XDG_DATA_HOME": "data", "XDG_CACHE_HOME": "cache",
                   "XDG_STATE_HOME": "state", "XDG_RUNTIME_DIR": "runtime"}
        env = {name: value for name, value in os.environ.items() if not name.startswith(("XDG_", "DBUS_"))}
        env["HOME"] = self.home
        for name, folder in folders.items():
            env[name] = os.path.join(self.home, folder)
            os.makedirs(env[name], mode=0o700, exist_ok=True)
        env["NO_AT_BRIDGE"] = "1"  # no accessibility bus to wait for
        env["GSETTINGS_BACKEND"] = "memory"  # the file chooser's settings stay in the process
        env["GTK_THEME"] = "Adwaita"
        return env

    @property
    def local_data(self):
        """The program's local data folder ("$APPLOCALDATA")."""
        return os.path.join(self.env["XDG_DATA_HOME"], APPLICATION_ID)

    def path(self, *parts):
        """A path inside this test's scratch folder (not inside the program's own folders)."""
        return os.path.join(self.root, *parts)

    # ---- display ----

    def _start_display(self):
        # Without key repeat (-r): a key whose release comes late on a busy machine is not repeated
        # by the server into a second letter.
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
             "-noreset", "-r"], pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        self.test.addCleanup(self._stop_display)
        number = b""
        deadline = time.monotonic() + STEP_SECONDS
        while not number.endswith(b"\n"):
            if time.monotonic() > deadline or self.xvfb.poll() is not None:
                raise AssertionError("Xvfb did not start")
            chunk = os.read(read_end, 16)
            if not chunk:
                raise AssertionError("Xvfb did not report its display")
            number += chunk
        os.close(read_end)
        self.env["DISPLAY"] = ":" + number.decode().strip()
        self.x = xdisplay.Display(self.env["DISPLAY"])
        if self.x.get_keyboard_control().global_auto_repeat != X.AutoRepeatModeOff:
            raise AssertionError("the virtual display repeats held keys")

    def _stop_display(self):
        if self._clipboard:
            self._clipboard.stop()
        try:
            self.x.close()
        except Exception:
            pass
        self.xvfb.kill()
        self.xvfb.wait(timeout=STEP_SECONDS)

    # ---- the program ----

    def start(self, command=None):
        """Starts the program (or `command`, which runs it some other way) with this desktop's folders."""
        self.stderr_path = os.path.join(self.artifacts, "stderr.txt")
        stderr = open(self.stderr_path, "wb")
        self.program = subprocess.Popen(command or [PROGRAM], env=self.env, cwd=self.home, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=stderr, start_new_session=True)
        stderr.close()
        self.test.addCleanup(self._kill_program, self.program)
        return self.program

    def _kill_program(self, program):
        if program.poll() is None:
            os.killpg(program.pid, signal.SIGKILL)
            program.wait(timeout=STEP_SECONDS)

    def exit_status(self, limit=STEP_SECONDS):
        try:
            return self.program.wait(timeout=limit)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"the program did not end within {limit:.0f} s") from None

    def stderr(self):
        with open(self.stderr_path, encoding="utf-8", errors="replace") as text:
            return text.read()

    def start_editor(self):
        """Starts the program and waits until its window shows the rendered page."""
        self.start()
        window = self.window(MAIN_TITLE)
        self.wait("the welcome document in the preview", lambda: self.preview_shows_text(window),
                  limit=2 * STEP_SECONDS, every=0.25)
        self.focus(window)
        return window

    # ---- windows ----

    def windows(self):
        """The shown top-level windows as (id, title) pairs (there is no window manager: they are the
        root window's children)."""
        shown = []
        for window in self.x.screen().root.query_tree().children:
            try:
                attributes = window.get_attributes()
                # Tooltips and menus place themselves (override-redirect): they are not windows.
                if attributes.map_state != X.IsViewable or attributes.override_redirect:
                    continue
                shown.append((window.id, self._title(window)))
            except Exception:  # the window went away meanwhile
                continue
        return shown

    def _title(self, window):
        utf8 = self.x.intern_atom("UTF8_STRING")
        name = window.get_full_property(self.x.intern_atom("_NET_WM_NAME"), utf8)
        if name is not None:
            value = name.value
            return value.decode("utf-8", "replace") if isinstance(value, bytes) else str(value)
        legacy = window.get_wm_name()
        return legacy.decode("latin-1") if isinstance(legacy, bytes) else (legacy or "")

    def windows_titled(self, title):
        return [window for window, name in self.windows() if name == title]

    def wait(self, what, probe, limit=STEP_SECONDS, every=0.1):
        """wait_for that leaves a screenshot of the screen behind when it times out."""
        try:
            return wait_for(what, probe, limit, every)
        except AssertionError as failure:
            shot = self.screenshot("timed-out")
            raise AssertionError(f"{failure} (screen: {shot})") from None

    def window(self, title, limit=STEP_SECONDS):
        """Waits for exactly one shown window with this title and answers its id."""
        found = self.wait(f"a window titled {title!r}", lambda: self.windows_titled(title), limit)
        self.test.assertEqual(len(found), 1, f"windows titled {title!r}: {self.windows()}")
        return found[0]

    def wait_gone(self, window, what):
        self.wait(what, lambda: window not in [shown for shown, _ in self.windows()])

    def size(self, window):
        geometry = self.x.create_resource_object("window", window).get_geometry()
        return geometry.width, geometry.height

    def normal_hints(self, window):
        return self.x.create_resource_object("window", window).get_wm_normal_hints()

    def preview_pixels(self, window, area=layout.PREVIEW_AREA):
        """The pixels of an area of the window (the top of the preview pane), or None while the
        window is not shown."""
        left, top, width, height = area
        try:
            return self.x.create_resource_object("window", window).get_image(
                left, top, width, height, X.ZPixmap, 0xFFFFFFFF).data
        except Exception:
            return None

    def preview_shows_text(self, window):
        """Whether the preview pane holds rendered text: some dark pixels on a mostly white background
        (a window that is not painted yet is black or the toolkit's grey)."""
        pixels = self.preview_pixels(window)
        if pixels is None:
            return False
        samples = [pixels[i:i + 3] for i in range(0, len(pixels), 4 * 7)]
        white = sum(1 for sample in samples if min(sample) == 0xFF)
        dark = sum(1 for sample in samples if max(sample) < 0x80)
        return white > len(samples) // 2 and dark > 50

    def close(self, window):
        """Asks the window to close as a window manager's close button does (WM_DELETE_WINDOW)."""
        target = self.x.create_resource_object("window", window)
        message = protocol.event.ClientMessage(
            window=target, client_type=self.x.intern_atom("WM_PROTOCOLS"),
            data=(32, [self.x.intern_atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]))
        target.send_event(message, event_mask=X.NoEventMask)
        self.x.flush()

    # ---- input (xdotool) ----

    def xdotool(self, *arguments):
        subprocess.run(["xdotool", *map(str, arguments)], env=self.env, check=True, timeout=STEP_SECONDS)

    def focus(self, window):
        self.xdotool("windowfocus", "--sync", window)

    def key(self, *keys):
        self.xdotool("key", "--delay", 60, *keys)

    def type(self, text):
        """Types `text`; each line feed is a press of Return. The display repeats no key, so a letter
        is never doubled; for text that must arrive whole in a field, `paste` is the safer way."""
        for number, line in enumerate(text.split("\n")):
            if number > 0:
                self.key("Return")
            if line:
                self.xdotool("type", "--delay", 25, line)

    def paste(self, text):
        """Enters `text` into the focused field by a paste (Ctrl+V) and waits until the field's program
        has taken the text from the clipboard: a key pressed after this reaches it behind the text."""
        if self._clipboard is None:
            self._clipboard = Clipboard(self.env["DISPLAY"])
        handed = self._clipboard.offer(text)
        self.key("ctrl+v")
        if not self._clipboard.wait_for_handover(handed, STEP_SECONDS):
            shot = self.screenshot("paste-not-taken")
            raise AssertionError(f"no program took {text!r} from the clipboard (screen: {shot})")

    def click(self, window, x, y):
        # Without a window manager a newer window may lie on top: raise the target first.
        self.xdotool("windowraise", window)
        self.focus(window)
        self.xdotool("mousemove", "--window", window, x, y, "click", 1)

    def drag_files(self, paths, window, x, y):
        """Drags `paths` from another program (drag_source.py) and drops them at (x, y) of `window`."""
        source = subprocess.Popen([sys.executable, os.path.join(os.path.dirname(__file__), "drag_source.py"),
                                   "Drag source", *paths], env=self.env, stdout=subprocess.PIPE)
        self.test.addCleanup(source.kill)
        handle = self.window("Drag source")
        self.xdotool("mousemove", "--window", handle, 150, 100, "mousedown", 1)
        # The drag starts after a few pixels of motion; then it crosses the screen in steps.
        self.xdotool("mousemove_relative", "--", -10, 0)
        for step in range(1, 11):
            self.xdotool("mousemove", "--window", window, x + (10 - step) * 60, y)
        self.xdotool("mousemove", "--window", window, x, y)
        self.wait("the window under the pointer to accept the drop", lambda: self._line_from(source.stdout))
        self.xdotool("mouseup", 1)

    def _line_from(self, stream):
        """A line of `stream` if one is ready, else None (the stream is polled, never waited on)."""
        ready, _, _ = select.select([stream], [], [], 0)
        return stream.readline() if ready else None

    def screenshot(self, name):
        """Saves the whole screen as <artifacts>/<name>.png and answers its path."""
        path = os.path.join(self.artifacts, name + ".png")
        subprocess.run(["import", "-window", "root", path], env=self.env, check=True, timeout=STEP_SECONDS)
        return path

    # ---- the GTK file chooser ----

    def choose_in_dialog(self, title, path, location_bar):
        """Waits for the file chooser `title`, enters `path` and confirms it with Return. The open
        dialog takes a path in its location bar (Ctrl+L, which the chooser shows and focuses before
        it reads the next key), the save dialog in its name field."""
        dialog = self.window(title)
        self.focus(dialog)
        if location_bar:
            self.key("ctrl+l")
        self.key("ctrl+a")
        self.paste(path)
        self.key("Return")
        return dialog

    def open_in_dialog(self, path):
        """Picks `path` in the open dialog. A first Return may only accept the location bar's
        completion, so Return is pressed again while the dialog stays."""
        dialog = self.choose_in_dialog("Open", path, location_bar=True)
        for _ in range(3):
            try:
                wait_for("the open dialog to close", lambda: dialog not in [w for w, _ in self.windows()], limit=5)
                return
            except AssertionError:
                self.focus(dialog)
                self.key("Return")
        self.wait_gone(dialog, "the open dialog to close")

    def open_document(self, window, name, text):
        """Writes `text` to the file `name` of the test's folder followed by two marks of its own: small
        boxes in a colour that no document opened before had, one at the end and one placed at the top
        (out of the text's flow, so the text's first element stays first), so that the preview shows
        one of them wherever it stands. Opens it through the Open button and its dialog (a new tab),
        waits until the preview shows a mark and answers the document's path."""
        self.opened_documents += 1
        colour = (0x20, 0xC0, 0x100 - self.opened_documents)
        box = "width:24px;height:24px;background:rgb(%d, %d, %d)" % colour
        document = self.path(name)
        with open(document, "w") as file:
            file.write(f'{text}\n\n<div style="{box}"></div>\n\n'
                       f'<div style="position:absolute;top:8px;right:8px;{box}"></div>\n')
        self.click(window, *layout.OPEN_BUTTON)
        self.open_in_dialog(document)
        self.wait(f"the mark of {name} in the preview", lambda: self.preview_shows_colour(window, colour))
        return document

    def preview_colour_points(self, window, colour, rows=None):
        """The points (window coordinates) of the preview pane (of its `rows`, counted from the pane's
        top, when given) that have exactly this (red, green, blue) colour."""
        left, top, width, _ = layout.PREVIEW_PANE
        pixels = self.preview_pixels(window, layout.PREVIEW_PANE) or b""
        first = 0
        if rows is not None:
            first = rows.start
            pixels = pixels[rows.start * 4 * width:rows.stop * 4 * width]
        wanted = bytes(reversed(colour))  # the screen holds blue, green, red, padding
        return [(left + at // 4 % width, top + first + at // 4 // width)
                for at in range(0, len(pixels), 4) if pixels[at:at + 3] == wanted]

    def preview_shows_colour(self, window, colour, rows=None):
        return bool(self.preview_colour_points(window, colour, rows))

    def link_colour_points(self, box):
        """The points of a message box that have the link colour (blue well above red), once drawn."""
        width, height = self.size(box)

        def points():
            pixels = self.x.create_resource_object("window", box).get_image(
                0, 0, width, height, X.ZPixmap, 0xFFFFFFFF).data
            return [(i // 4 % width, i // 4 // width) for i in range(0, len(pixels), 4)
                    if pixels[i] > pixels[i + 2] + 60]  # bytes are B, G, R, X
        return self.wait("the link colour in the box", points)

    def click_preview_heading(self, window, row):
        """Clicks the text of the preview's heading in row `row` (layout.PREVIEW_HEADING_ROWS)."""
        self.click(window, layout.PREVIEW_TEXT_LEFT, layout.PREVIEW_HEADING_ROWS[row])


def wait_for_file(path, content=None, limit=STEP_SECONDS):
    """Waits until `path` exists (and holds exactly `content` bytes, when given); answers its bytes."""
    def probe():
        if not os.path.exists(path):
            return None
        with open(path, "rb") as file:
            data = file.read()
        return data if content is None or data == content else None
    try:
        return wait_for(f"{path} to be written", probe, limit)
    except AssertionError:
        if os.path.exists(path):
            with open(path, "rb") as file:
                raise AssertionError(f"{path} holds {file.read()!r}, expected {content!r}") from None
        raise


def popup_menus(desktop):
    """The shown menus and other override-redirect windows (a tooltip, too) as (id, height) pairs."""
    menus = []
    for window in desktop.x.screen().root.query_tree().children:
        try:
            attributes = window.get_attributes()
            if attributes.map_state != X.IsViewable or not attributes.override_redirect:
                continue
            height = window.get_geometry().height
            if height > 15:
                menus.append((window.id, height))
        except Exception:  # the window went away meanwhile
            continue
    return menus


def right_click(desktop, window, x, y):
    """Right-clicks (x, y) of `window` and answers the height of the menu that opens."""
    desktop.xdotool("windowraise", window)
    desktop.focus(window)
    desktop.xdotool("mousemove", "--window", window, x, y, "click", 3)
    return desktop.wait("a context menu", lambda: popup_menus(desktop))[0][1]


def close_menus(desktop):
    desktop.key("Escape")
    desktop.wait("the context menu to close", lambda: not popup_menus(desktop))
def answer_close_question(desktop, window, discard):
    """Closes `window`, whose page holds changed text, waits for the question box that the close
    brings up ("Cancel" has the focus) and chooses "Discard" or cancels with Escape; answers the box."""
    desktop.close(window)
    box = desktop.window("Quillmere")
    desktop.focus(box)
    desktop.key(*(["Tab", "Return"] if discard else ["Escape"]))
    desktop.wait_gone(box, "the question box to close")
    return box
