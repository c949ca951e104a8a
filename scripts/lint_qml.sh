#!/usr/bin/env bash
# Runs Qt's QML linter over the app's QML module in a configured build tree and fails on any
# warning.
# Then compiles every QML file ahead of time as the release build does: the test tree loads them
# at run time, and Qt's ahead-of-time compiler can crash on code the linter and the engine take.
# Usage: scripts/lint_qml.sh <build dir>
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
build="${1:?build dir}"
status=0
output=$(cmake --build "$build" --target app_qmllint 2>&1) || status=$?
warnings=$(grep '^Warning: ' <<<"$output" | sed "s|^Warning: $root/|Warning: |" || true)
if [ "$status" -ne 0 ] && [ -z "$warnings" ]; then
  echo "$output"
  echo "The QML linter did not run."
  exit 1
fi
if [ -n "$warnings" ]; then
  echo "The QML linter warns:"
  echo "$warnings"
  exit 1
fi
echo "QML linter: no warnings"

# Each file compiled under the module's resource path, as the release build's qmlcachegen rules do.
qrc="$build/app/.rcc/app_raw_qml_0.qrc"
[ -f "$qrc" ] || { echo "No QML resource list in $build (configure the tree first)."; exit 1; }
compiled=$(mktemp -d)
trap 'rm -rf "$compiled"' EXIT
failed=$(sed -n 's|.*<file alias="\([^"]*\)">\([^<]*\)</file>.*|\1 \2|p' "$qrc" | xargs -P "$jobs" -n 2 sh -c '
  "$0" --bare --resource-path "/Quorvel/$4" -I "$1" -i "$2/qml/Quorvel/qmldir" \
    --resource "$2/app/.rcc/qmake_Quorvel.qrc" --resource "$2/app/.rcc/app_raw_qml_0.qrc" \
    -o "$3/$4.cpp" "$5" >"$3/$4.log" 2>&1 || echo "$5"' \
  "$(qtpaths6 --query QT_HOST_LIBEXECS)/qmlcachegen" "$(qtpaths6 --query QT_INSTALL_QML)" "$build" "$compiled")
if [ -n "$failed" ]; then
  echo "Qt's ahead-of-time QML compiler fails on:"
  for file in $failed; do echo "$file"; cat "$compiled/$(basename "$file").log"; done
  exit 1
fi
echo "QML ahead-of-time compile: every file compiles"
