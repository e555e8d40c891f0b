"""Makes the Wine prefix that one test run shares (about 20 s): WINEPREFIX, emptied first."""

import os
import shutil
import subprocess
import sys

prefix = os.environ["WINEPREFIX"]
shutil.rmtree(prefix, ignore_errors=True)
os.makedirs(prefix)
environment = dict(os.environ, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
environment.pop("DISPLAY", None)
completed = subprocess.run(["wineboot", "--init"], env=environment, timeout=300,
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
subprocess.run(["wineserver", "--wait"], env=environment, timeout=300)
if completed.returncode != 0:
    sys.exit("wineboot failed: " + completed.stderr.decode(errors="replace"))
