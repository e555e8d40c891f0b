#!/usr/bin/env bash
# Runs a Windows program under Wine in the prefix $WINEPREFIX (made by prefix.sh) and passes its exit
# status on. The run is bounded: after $QUILLMERE_WINE_TIMEOUT seconds (default 540) it is stopped.
set -uo pipefail
: "${WINEPREFIX:?WINEPREFIX names the prefix to run in}"
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
exec timeout --kill-after=10 "${QUILLMERE_WINE_TIMEOUT:-540}" wine "$@"
