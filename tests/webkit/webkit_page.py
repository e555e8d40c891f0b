"""Runs scripts in a page shown by WebKitGTK, the engine of the desktop program, and prints their results.

Reads one JSON request on standard input:
    {"url": "file:///.../build/site/index.html", "scripts": ["return 1 + 1;", ...], "timeout": 60}
Each script is the body of an async function, run in the page's main world one after the other once the
page has loaded; its result (a promise is awaited) is sent back as JSON. Writes one JSON line:
    {"results": [2, ...]}            or            {"error": "what went wrong"}
With "interactive": true the scripts come instead one per line after the request, each a JSON string,
and each result is written as soon as it is known, one JSON line {"result": ...} each; an empty line or
the end of the input ends the run.
The view lives in an off-screen window on a display of its own (Xvfb, unless DISPLAY is set), with an
ephemeral web context, so nothing is written under the user's folders. Every wait is bounded.

Run with Debian's /usr/bin/python3 (it carries the GObject bindings).
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile


def start_display():
    """Starts Xvfb on a free display and returns (process, display name)."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1600x1000x24", "-nolisten", "tcp"],
                            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        number = pipe.readline().strip()
    if not number:
        xvfb.kill()
        raise RuntimeError("Xvfb did not start")
    return xvfb, ":" + number


def run_scripts(url, scripts, timeout, interactive=False):
    import gi
    gi.require_version("Gtk", "3.0")
    gi.require_version("WebKit2", "4.1")
    from gi.repository import GLib, Gtk, WebKit2

    state = {"results": [], "error": None}
    loop = GLib.MainLoop()

    def fail(message):
        state["error"] = message
        loop.quit()

    context = WebKit2.WebContext.new_ephemeral()
    view = WebKit2.WebView.new_with_context(context)
    settings = view.get_settings()
    settings.set_allow_file_access_from_file_urls(True)
    settings.set_enable_write_console_messages_to_stdout(False)
    window = Gtk.OffscreenWindow()
    window.set_default_size(1280, 800)
    window.add(view)
    window.show_all()

    def next_script():
        if interactive:
            line = sys.stdin.readline().strip()
            return json.loads(line) if line else None
        index = len(state["results"])
        return scripts[index] if index < len(scripts) else None

    def run_next():
        script = next_script()
        if script is None:
            loop.quit()
            return
        view.call_async_javascript_function(script, -1, None, None, None, None, script_done, None)

    def script_done(source, result, _data):
        try:
            value = source.call_async_javascript_function_finish(result)
        except GLib.Error as error:
            fail(f"script {len(state['results']) + 1} failed: {error.message}")
            return
        text = value.to_json(0) if not value.is_undefined() else "null"
        state["results"].append(json.loads(text) if text else None)
        if interactive:
            sys.stdout.write(json.dumps({"result": state["results"][-1]}) + "\n")
            sys.stdout.flush()
        run_next()

    def load_changed(_view, event):
        if event == WebKit2.LoadEvent.FINISHED:
            run_next()

    def load_failed(_view, _event, failing_url, error):
        fail(f"could not load {failing_url}: {error.message}")
        return True

    view.connect("load-changed", load_changed)
    view.connect("load-failed", load_failed)
    GLib.timeout_add_seconds(timeout, lambda: fail(f"timed out after {timeout} s") or False)
    view.load_uri(url)
    loop.run()
    return state


def main():
    request = json.loads(sys.stdin.readline())
    xvfb = None
    home = tempfile.mkdtemp(prefix="quillmere-webkit-")
    try:
        if not os.environ.get("DISPLAY"):
            xvfb, os.environ["DISPLAY"] = start_display()
        for variable in ("HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"):
            os.environ[variable] = home
        state = run_scripts(request["url"], request.get("scripts", []), int(request.get("timeout", 60)),
                            bool(request.get("interactive")))
    except Exception as error:  # reported to the caller as the run's error
        state = {"error": f"{type(error).__name__}: {error}"}
    finally:
        if xvfb:
            xvfb.kill()
        shutil.rmtree(home, ignore_errors=True)
    answer = {"error": state["error"]} if state.get("error") else {"results": state["results"]}
    sys.stdout.write(json.dumps(answer) + "\n")


if __name__ == "__main__":
    main()
