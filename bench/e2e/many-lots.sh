#!/usr/bin/env bash
# vrd-example over generated lots, end to end: wall time, lots per second
# and peak resident set per lot count and thread count, and a hash of the
# output folder that must not depend on the thread count. Not run by CI.
#
# usage: bench/e2e/many-lots.sh [EXAMPLE_BINARY] [-- extra vrd-example options]
#   LOTS="1000 10000 100000" THREADS="1 4 8" WORK=/tmp/vrd-e2e override the
#   defaults. The binary defaults to install/bin/vrd-example, else
#   build/bin/vrd-example with the build tree's plug-ins.
set -euo pipefail

repo=$(cd "$(dirname "$0")/../.." && pwd)
example=${1:-}
[ $# -gt 0 ] && shift
[ "${1:-}" = "--" ] && shift
extra=("$@")
if [ -z "$example" ]; then
  if [ -x "$repo/install/bin/vrd-example" ]; then
    example=$repo/install/bin/vrd-example
  else
    example=$repo/build/bin/vrd-example
    extra+=(--plugins "$repo/build/plugins")
  fi
fi
lots_counts=${LOTS:-1000 10000 100000}
thread_counts=${THREADS:-1 4 8}
work=${WORK:-/tmp/vrd-e2e}
mkdir -p "$work"

# Random rotated rectangles of 10-40 m over a 10 km square, every fifth
# with a courtyard (a hole at its middle third); fixed seed.
make_lots() {
  /usr/bin/python3 - "$1" <<'PY'
import math, random, sys
r = random.Random(125)
for i in range(int(sys.argv[1])):
    w, d, a = r.uniform(10, 40), r.uniform(10, 40), r.uniform(0, math.pi)
    cx, cy = r.uniform(-5000, 5000), r.uniform(-5000, 5000)
    c, s = math.cos(a), math.sin(a)
    def ring(points):
        pts = [(cx + c * x - s * y, cy + s * x + c * y) for x, y in points]
        pts.append(pts[0])
        return "(" + ", ".join("%.3f %.3f" % p for p in pts) + ")"
    rings = [ring([(0, 0), (w, 0), (w, d), (0, d)])]
    if i % 5 == 4:
        rings.append(ring([(w / 3, d / 3), (w / 3, 2 * d / 3), (2 * w / 3, 2 * d / 3), (2 * w / 3, d / 3)]))
    print("POLYGON (" + ", ".join(rings) + ")")
PY
}

# The output folder's files in name order; the OBJ files' header lines
# name the library's build date and the second they were written in, and
# are left out.
hash_output() {
  (cd "$1" && find . -type f | LC_ALL=C sort | while read -r f; do
    echo "$f"
    grep -av -e '^# creation date:' -e '^# created with' "$f" || true
  done) | sha256sum | cut -c1-16
}

echo "| lots | threads | wall s | lots/s | peak RSS MB | output hash |"
echo "|---|---|---|---|---|---|"
for lots in $lots_counts; do
  footprints=$work/lots-$lots.wkt
  [ -s "$footprints" ] || make_lots "$lots" >"$footprints"
  first_hash=
  for threads in $thread_counts; do
    out=$work/out-$lots-$threads
    rm -rf "$out"
    /usr/bin/time -v -o "$work/time.txt" "$example" --footprints "$footprints" --threads "$threads" \
      --output "$out" "${extra[@]}" >/dev/null
    wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, t, ":"); s = 0; for (i = 1; i <= n; ++i) s = s * 60 + t[i]; print s}' "$work/time.txt")
    rss=$(awk -F': ' '/Maximum resident set size/ {printf "%.0f", $2 / 1024}' "$work/time.txt")
    rate=$(awk -v n="$lots" -v s="$wall" 'BEGIN {printf "%.0f", (s > 0 ? n / s : 0)}')
    hash=$(hash_output "$out")
    [ -z "$first_hash" ] && first_hash=$hash
    mark=
    [ "$hash" != "$first_hash" ] && mark=" DIFFERS"
    echo "| $lots | $threads | $wall | $rate | $rss | $hash$mark |"
    rm -rf "$out"
  done
done
