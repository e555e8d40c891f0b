"""The clipboard of a virtual display, held by the tests: text goes into a field by a paste, which
enters it whole, where typed keys could be doubled or lost under load.

A `Clipboard` owns the display's CLIPBOARD selection from a window of its own and answers the
requests for it on a thread. `handovers` counts the times its text was handed to a program, so a
test can wait until a paste has reached the field before it presses the next key.
"""

import select
import threading

from Xlib import X, Xatom, display as xdisplay
from Xlib.protocol import event


class Clipboard:
    def __init__(self, display_name):
        self.x = xdisplay.Display(display_name)
        self.window = self.x.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
        self.selection = self.x.intern_atom("CLIPBOARD")
        self.targets = self.x.intern_atom("TARGETS")
        self.text_targets = {self.x.intern_atom(name): name for name in
                             ("UTF8_STRING", "text/plain;charset=utf-8", "TEXT", "STRING", "text/plain")}
        self.text = b""
        self.handovers = 0
        self._changed = threading.Condition()
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._serve, daemon=True)
        self._thread.start()

    def offer(self, text):
        """Puts `text` on the clipboard and answers the count of handovers so far."""
        with self._changed:
            self.text = text.encode("utf-8")
            self.window.set_selection_owner(self.selection, X.CurrentTime)
            self.x.sync()
            if self.x.get_selection_owner(self.selection) != self.window:
                raise AssertionError("the tests' clipboard window could not take the clipboard")
            return self.handovers

    def wait_for_handover(self, after, limit):
        """Waits until the text has been handed over more than `after` times; answers whether it was."""
        with self._changed:
            return self._changed.wait_for(lambda: self.handovers > after, timeout=limit)

    def stop(self):
        self._stop.set()
        self._thread.join(timeout=5)
        self.x.close()

    def _serve(self):
        while not self._stop.is_set():
            with self._changed:
                pending = self.x.pending_events()
            if not pending:
                select.select([self.x.fileno()], [], [], 0.2)
                continue
            with self._changed:
                request = self.x.next_event()
                if request.type == X.SelectionRequest:
                    self._answer(request)

    def _answer(self, request):
        # A requester of the old kind names no property: the answer then goes into one named like the target.
        target = request.property or request.target
        if request.target == self.targets:
            request.requestor.change_property(target, Xatom.ATOM, 32, [self.targets, *self.text_targets])
        elif request.target in self.text_targets:
            kind = self.x.intern_atom("UTF8_STRING") if self.text_targets[request.target] != "STRING" else Xatom.STRING
            request.requestor.change_property(target, kind, 8, self.text)
        else:
            target = X.NONE
        notify = event.SelectionNotify(time=request.time, requestor=request.requestor, selection=request.selection,
                                       target=request.target, property=target)
        request.requestor.send_event(notify)
        # The answer is in the display's queue before the handover counts: a key pressed after it
        # reaches the program behind the pasted text.
        self.x.sync()
        if request.target in self.text_targets:
            self.handovers += 1
            self._changed.notify_all()
