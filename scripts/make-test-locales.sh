#!/usr/bin/env bash
# Generates the locales that number-text tests switch to, into a folder of the
# build tree (no system-wide change): scripts/make-test-locales.sh <dir>
set -euo pipefail
dir="$1"
mkdir -p "$dir"
if [[ ! -f "$dir/de_DE.UTF-8/LC_NUMERIC" ]]; then
  localedef -i de_DE -c -f UTF-8 "$dir/de_DE.UTF-8" || true
  [[ -f "$dir/de_DE.UTF-8/LC_NUMERIC" ]] || { echo "could not generate de_DE.UTF-8" >&2; exit 1; }
fi
