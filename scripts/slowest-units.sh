#!/usr/bin/env bash
# Prints the slowest build steps of a Ninja build tree (from .ninja_log), so a
# translation unit that starts to dominate the build shows up in CI output.
#   scripts/slowest-units.sh <build-dir> [count]
set -euo pipefail
log="$1/.ninja_log"
count="${2:-10}"
[[ -f "$log" ]] || exit 0
echo "slowest build steps in $1 (seconds):"
# Format: start_ms end_ms mtime output hash; keep the latest entry per output.
# sed reads to the end: with head, sort could die of SIGPIPE once the list
# outgrows a pipe buffer, and pipefail would fail the whole run.
awk -F'\t' 'NR > 1 { t[$4] = ($2 - $1) / 1000.0 } END { for (o in t) printf "%8.1f  %s\n", t[o], o }' "$log" \
  | sort -rn | sed -n "1,${count}p"
