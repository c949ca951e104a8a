#!/usr/bin/env bash
# Runs Qt's QML linter over every QML module of the app in a configured build tree and fails on
# any warning.
# Then compiles every QML file ahead of time as the release build does: the test tree loads them
# at run time, and Qt's ahead-of-time compiler can crash on code the linter and the engine take.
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

# Each file compiled under its module's resource path, as the release build's qmlcachegen rules
# do, with the build's qml/ folder on the import path for the app's other modules.
compiled=$(mktemp -d)
trap 'rm -rf "$compiled"' EXIT
failed=""
while read -r uri path target dir; do
  qrc="$dir/.rcc/${target}_raw_qml_0.qrc"
  [ -f "$qrc" ] || { echo "No QML resource list for $uri in $dir."; exit 1; }
  mkdir -p "$compiled/$path"
  failed+=$(sed -n 's|.*<file alias="\([^"]*\)">\([^<]*\)</file>.*|\1 \2|p' "$qrc" | xargs -P "$jobs" -n 2 sh -c '
    "$0" --bare --resource-path "/$3/$7" -I "$1" -I "$2/qml" -i "$2/qml/$3/qmldir" \
      --resource "$4/.rcc/qmake_$(echo "$3" | tr / _).qrc" --resource "$4/.rcc/$5_raw_qml_0.qrc" \
      -o "$6/$3/$7.cpp" "$8" >"$6/$3/$7.log" 2>&1 || echo "$3/$7 $8"' \
    "$(qtpaths6 --query QT_HOST_LIBEXECS)/qmlcachegen" "$(qtpaths6 --query QT_INSTALL_QML)" "$build" "$path" \
    "$dir" "$target" "$compiled" | sed 's/^/\n/')
done <"$modules"
if [ -n "$(tr -d '\n' <<<"$failed")" ]; then
  echo "Qt's ahead-of-time QML compiler fails on:"
  while read -r name file; do
    [ -n "$name" ] || continue
    echo "$file"; cat "$compiled/$name.log"
  done <<<"$failed"
  exit 1
fi
echo "QML ahead-of-time compile: every file of every module compiles"
