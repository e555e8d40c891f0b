#!/usr/bin/env bash
# The generator refuses a page whose pieces declare one top-level name twice, naming the name and both
# pieces; the same front end without the second declaration is accepted.
# Usage: generator_refusals_test.sh GENERATOR FRONTEND_DIR MARKED_JS HIGHLIGHT_JS HIGHLIGHT_CSS MARKDOWN_CSS
set -u
generator=$1 frontend=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0


# name | piece that gets a second declaration | the declaration added
cases=(
  "render|tools/formatter.js|function render() {}"
  "editor|appearance/help.js|const editor = null;"
  "initFindReplace|print/print-export.js|let initFindReplace = 0;"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name piece declaration <<<"$row"
  rm -rf "$work/frontend" && cp -r "$frontend" "$work/frontend"
  printf '\n%s\n' "$declaration" >>"$work/frontend/$piece"
  if "$generator" "$work/frontend" "$@" "$work/table.cpp" "$work/site" >"$work/out.txt" 2>&1; then
    echo "FAIL: a second '$name' in $piece was accepted"; failures=$((failures + 1))
  elif ! grep -q "declares '$name' twice" "$work/out.txt" || ! grep -q "$piece" "$work/out.txt"; then
    echo "FAIL: a second '$name' in $piece was refused with: $(cat "$work/out.txt")"; failures=$((failures + 1))
  fi
done

rm -rf "$work/frontend" && cp -r "$frontend" "$work/frontend"
if ! "$generator" "$work/frontend" "$@" "$work/table.cpp" "$work/site" >"$work/out.txt" 2>&1; then
  echo "FAIL: the unchanged front end was refused: $(cat "$work/out.txt")"; failures=$((failures + 1))
fi
exit $((failures > 0))
