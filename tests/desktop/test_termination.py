"""A termination signal during a save: the program lets the save finish and then ends, so the file holds
the whole new text and no temporary stays beside it.

The save is held at the opening of its temporary file by a fanotify permission event (root only), so the
signal surely comes while the save is under way, whatever the speed of the machine."""

import ctypes
import os
import select
import signal
import struct
import unittest

import layout
from desktop import STEP_SECONDS, Desktop, wait_for

FAN_CLOEXEC = 0x1
FAN_CLASS_CONTENT = 0x4
FAN_MARK_ADD = 0x1
FAN_OPEN_PERM = 0x10000
FAN_EVENT_ON_CHILD = 0x08000000
FAN_ALLOW = 0x1
FINISHING = "Finishing the saves under way before the program ends"
EVENT = struct.Struct("=IBBHQii")  # fanotify_event_metadata: length, version, reserved, size, mask, fd, pid


class HeldOpens:
    """Holds every opening of a file in `folder` whose name starts with `prefix` until it is let go;
    other openings go on at once."""

    def __init__(self, folder, prefix):
        libc = ctypes.CDLL(None, use_errno=True)
        libc.fanotify_mark.argtypes = [ctypes.c_int, ctypes.c_uint, ctypes.c_uint64, ctypes.c_int, ctypes.c_char_p]
        self.fd = libc.fanotify_init(FAN_CLOEXEC | FAN_CLASS_CONTENT, os.O_RDONLY)
        if self.fd < 0:
            raise unittest.SkipTest("fanotify permission events need root: " + os.strerror(ctypes.get_errno()))
        if libc.fanotify_mark(self.fd, FAN_MARK_ADD, FAN_OPEN_PERM | FAN_EVENT_ON_CHILD, -100, folder.encode()) != 0:
            os.close(self.fd)
            raise unittest.SkipTest("fanotify cannot watch the folder: " + os.strerror(ctypes.get_errno()))
        self.prefix = prefix
        self.held = []

    def wait_for_held(self, limit=STEP_SECONDS):
        """Lets other openings go until one of a held name comes; answers its path."""
        def probe():
            ready, _, _ = select.select([self.fd], [], [], 0.5)
            if not ready:
                return None
            data = os.read(self.fd, 4096)
            found = None
            while data:
                length, _, _, _, _, fd, _ = EVENT.unpack_from(data)
                path = os.readlink(f"/proc/self/fd/{fd}")
                if os.path.basename(path).startswith(self.prefix):
                    self.held.append(fd)
                    found = path
                else:
                    self._answer(fd)
                data = data[length:]
            return found
        return wait_for("a held opening", probe, limit, every=0)

    def _answer(self, fd):
        os.write(self.fd, struct.pack("=iI", fd, FAN_ALLOW))
        os.close(fd)

    def let_go(self):
        for fd in self.held:
            self._answer(fd)
        self.held = []
        os.close(self.fd)  # every further opening goes on at once


def signal_taken(pid, number):
    """Whether the process has taken signal `number` (it is pending no more)."""
    with open(f"/proc/{pid}/status") as status:
        fields = dict(line.split(":\t", 1) for line in status.read().splitlines() if ":\t" in line)
    bit = 1 << (number - 1)
    return not (int(fields["SigPnd"], 16) & bit or int(fields["ShdPnd"], 16) & bit)


def main_thread_waits_on_a_lock(pid):
    """Whether the process's main thread sleeps in a futex wait (and not, say, in its event loop's poll)."""
    try:
        with open(f"/proc/{pid}/wchan") as wchan:
            return "futex" in wchan.read()
    except OSError:
        return False


class TerminationTest(unittest.TestCase):
    def test_a_save_under_way_finishes_before_the_program_ends(self):
        for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(signal=number.name):
                self.save_and_end_with(number)

    def save_and_end_with(self, number):
        desktop = Desktop(self)
        window = desktop.start_editor()
        document = desktop.open_document(window, "notes.md", "# Notes")
        with open(document) as file:
            opened = file.read()
        desktop.click(window, *layout.EDITOR)
        desktop.key("ctrl+End")
        desktop.type("Kept.\n")

        held = HeldOpens(desktop.root, ".quillmere-save-")
        self.addCleanup(lambda: held.held and held.let_go())
        desktop.key("ctrl+s")
        temporary = held.wait_for_held()
        os.kill(desktop.program.pid, number)
        desktop.wait(f"{number.name} to be taken", lambda: signal_taken(desktop.program.pid, number))
        # The program's end has come: it has said so, and its main thread then either waits for the save,
        # which is still held, or the program ends.
        program = desktop.program
        desktop.wait("the program to end or to wait for the save", lambda: program.poll() is not None or (
            FINISHING in desktop.stderr() and main_thread_waits_on_a_lock(program.pid)))
        self.assertIsNone(program.poll(), "the program ended with the save under way")
        held.let_go()

        self.assertEqual(desktop.exit_status(), 128 + number)
        with open(document) as file:
            self.assertEqual(file.read(), opened + "Kept.\n")
        self.assertEqual(sorted(os.listdir(desktop.root)), ["home", "notes.md"], f"{temporary} left behind?")


if __name__ == "__main__":
    unittest.main()
