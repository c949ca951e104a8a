#!/usr/bin/env bash
# Runs Qt's QML linter over the app's QML module in a configured build tree and fails on any
# warning outside the folders still being brought to it (listed below; the list only shrinks).
# Usage: scripts/lint_qml.sh <build dir>
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
build="${1:?build dir}"
still_to_lint=(app/features/menu/)
status=0
output=$(cmake --build "$build" --target app_qmllint 2>&1) || status=$?
warnings=$(grep '^Warning: ' <<<"$output" | sed "s|^Warning: $root/|Warning: |" || true)
if [ "$status" -ne 0 ] && [ -z "$warnings" ]; then
  echo "$output"
  echo "The QML linter did not run."
  exit 1
fi
for folder in "${still_to_lint[@]}"; do
  warnings=$(grep -v "^Warning: $folder" <<<"$warnings" || true)
done
if [ -n "$warnings" ]; then
  echo "The QML linter warns:"
  echo "$warnings"
  exit 1
fi
echo "QML linter: no warnings outside ${still_to_lint[*]}"
