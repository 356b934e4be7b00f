#!/bin/sh
# usage: build_fixture.sh TABLE OUTDIR Source.java [More.java ...]
#   TABLE   registry table (builtin rows, aliases, enum constants; see gen_stubs.py)
#   OUTDIR  gets stubsrc/, stubs/, classes/ and one NAME.srb per rule class of the sources
# Compiles the sources together (an import set must be compiled in one call), patches every class that
# javac writes into the default package and checks each result. Tools are taken from this script's folder.
# Environment: STACKMAP=strip (default) or full; CHECK=skip leaves out the check (fixtures that must not link).
set -e
T=$(cd "$(dirname "$0")" && pwd)
PY=/usr/bin/python3
TABLE=$1; OUT=$2; shift 2
[ -f "$TABLE" ] && [ $# -ge 1 ] || { echo "usage: $0 TABLE OUTDIR Source.java [More.java ...]" >&2; exit 2; }
mkdir -p "$OUT/stubsrc" "$OUT/stubs"
# (re)build the stubs when the table changed
if ! cmp -s "$TABLE" "$OUT/stubs/.table"; then
  rm -rf "$OUT/stubsrc" "$OUT/stubs"; mkdir -p "$OUT/stubsrc" "$OUT/stubs"
  $PY "$T/gen_stubs.py" "$TABLE" "$OUT/stubsrc" >/dev/null
  javac --release 8 -nowarn -d "$OUT/stubs" "$OUT"/stubsrc/com/ostrell/gc/*.java
  cp "$TABLE" "$OUT/stubs/.table"
fi
rm -rf "$OUT/classes"; mkdir -p "$OUT/classes"
javac --release 8 -g -cp "$OUT/stubs" -d "$OUT/classes" "$@"     # -g: the LocalVariableTable is required
for c in "$OUT"/classes/*.class; do
  n=$(basename "$c" .class)
  $PY "$T/srbtool.py" patch "$c" "$OUT/$n.srb" --stackmap "${STACKMAP:-strip}"
  [ "${CHECK:-yes}" = skip ] || $PY "$T/srbtool.py" check "$OUT/$n.srb" --registry "$TABLE"
done
