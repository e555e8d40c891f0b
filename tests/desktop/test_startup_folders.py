"""Start-up stops with status 101 and a message that names the folder when the web view's data folder
cannot be made (here its parent is a file; an unwritable home folder ends the same way)."""

import os
import unittest

from desktop import Desktop


class StartupFoldersTest(unittest.TestCase):
    def test_a_data_folder_that_cannot_be_made_stops_start_up(self):
        desktop = Desktop(self)
        blocker = desktop.path("not-a-folder")
        with open(blocker, "w"):
            pass
        desktop.env["XDG_DATA_HOME"] = blocker
        desktop.start()
        self.assertEqual(desktop.exit_status(), 101, desktop.stderr())
        folder = os.path.join(blocker, "com.quorvane.quillmere", "EBWebView")
        self.assertEqual(desktop.stderr().splitlines()[-1],
                         f"Failed to setup app: the web view's data folder cannot be made: {folder}: "
                         "Not a directory (os error 20)")
        self.assertEqual(desktop.windows(), [])


if __name__ == "__main__":
    unittest.main()
