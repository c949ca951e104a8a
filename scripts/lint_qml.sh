#!/usr/bin/env bash
# Runs Qt's QML linter over every QML module of the app in a configured build tree and fails on
# any warning. (Every build compiles the QML ahead of time, so a file the compiler cannot take
# fails the build itself.)
# Usage: scripts/lint_qml.sh <build dir>
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
build="${1:?build dir}"
# One line per module, written by app/CMakeLists.txt: URI, path under qml/, backing target, the
# target's build folder.
modules="$build/qml_modules.txt"
[ -f "$modules" ] || { echo "No list of QML modules in $build (configure the tree first)."; exit 1; }
status=0
output=$(cmake --build "$build" --target all_qmllint 2>&1) || status=$?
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
echo "QML linter: no warnings in $(wc -l <"$modules") modules"

