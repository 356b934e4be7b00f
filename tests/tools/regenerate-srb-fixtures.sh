#!/bin/sh
# Rebuilds every compiled rule fixture in tests/data/srb from its Java source and records, per fixture,
# the javap listing (NAME.javap.txt), the class model that the reader tests compare (NAME.model.txt) and
# srbtool's linker listing that the linker tests compare (NAME.check.txt).
# Needs a JDK (javac, javap; OpenJDK 17) and /usr/bin/python3. The output is deterministic for one JDK.
#
# Fixture sets (one javac call each, so that an importing class and its import compile together):
#   Simple                      the reference rule file (StackMapTable stripped)
#   SimpleFullFrames            Simple with its StackMapTable rewritten as full frames
#   OldStyle, NoAnnotations, Sorting, Escape, IntAttr   one class each
#   Hidden + HiddenLib          an import set
set -e
T=$(cd "$(dirname "$0")" && pwd)
D=$(cd "$T/../data/srb" && pwd)
PY=/usr/bin/python3
TABLE="$T/registry.tsv"   # printed by vrd_registry_dump; a test keeps it equal to the dump
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

build() {   # build OUTNAME STACKMAP Source.java...
  name=$1; sm=$2; shift 2
  STACKMAP=$sm sh "$T/build_fixture.sh" "$TABLE" "$WORK/$name" "$@" >"$WORK/$name.log" || { cat "$WORK/$name.log"; exit 1; }
}
record() {  # record FIXTURE-NAME SRB-FILE
  cp "$2" "$D/$1.srb"
  mkdir -p "$WORK/javap"
  cp "$2" "$WORK/javap/$1.class"
  # drop the lines that name the build folder and the time of the build
  (cd "$WORK/javap" && javap -v -p "$1.class") | grep -v -e '^Classfile ' -e '^  Last modified ' >"$D/$1.javap.txt"
  $PY "$T/srbtool.py" model "$D/$1.srb" >"$D/$1.model.txt"
  # the independent classification that the linker tests compare with
  (cd "$D" && $PY "$T/srbtool.py" check "$1.srb" --registry "$TABLE") >"$D/$1.check.txt"
}

cd "$D"
build Simple strip Simple.java
record Simple "$WORK/Simple/Simple.srb"
build SimpleFull full Simple.java
record SimpleFullFrames "$WORK/SimpleFull/Simple.srb"
for n in OldStyle NoAnnotations Sorting Escape IntAttr; do
  build "$n" strip "$n.java"
  record "$n" "$WORK/$n/$n.srb"
done
build Hidden strip Hidden.java HiddenLib.java
record Hidden "$WORK/Hidden/Hidden.srb"
record HiddenLib "$WORK/Hidden/HiddenLib.srb"
echo "fixtures written to $D"
