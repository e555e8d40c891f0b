#!/usr/bin/env bash
# create <prefix>: makes a fresh Wine prefix (the old one, if any, is stopped and removed).
# stop <prefix>:   stops the prefix's Wine server and every program still running in it.
set -euo pipefail
action=$1 prefix=$2
export WINEPREFIX=$prefix WINEDEBUG=-all
# No Mono or Gecko installers: nothing here needs them, and they would ask.
export WINEDLLOVERRIDES="mscoree,mshtml="

stop() { [ -d "$WINEPREFIX" ] && timeout 30 wineserver -k 2>/dev/null || true; }

case $action in
  create)
    stop
    rm -rf "$prefix"
    mkdir -p "$(dirname "$prefix")"
    env -u DISPLAY timeout 150 wineboot --init
    # wineboot returns before the prefix's first set-up has finished; wait for it, bounded.
    timeout 120 wineserver --wait
    ;;
  stop) stop ;;
  *) echo "usage: $0 create|stop <prefix>" >&2; exit 2 ;;
esac
