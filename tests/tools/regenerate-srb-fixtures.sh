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
#   InitAttrs + InitChild       attributes of every type and an attribute initialiser that prints, and a
#                               class that inherits the initialiser
#   InitTooLong                 an attribute initialiser that fails
#   InitTracked                 an attribute initialiser with a stand-in read (tests fill the builtin row)
#   Hidden + HiddenLib          an import set
#   Linking                     the linker's classification
#   Main + Main$lib + Lib       an import set with a hidden attribute and an _$IMPORTS path
#   CycA + CycB                 two files that import each other
#   Spin                        the interpreter benchmark's loops (backward gotos widened to goto_w)
#   Driver                      the derivation driver's rules (hooks, recursion, failures, branching)
#   Derive                      the end-to-end derivation through the host API
#   Fan                         the derivation benchmark's rules: a sum per shape, two successors to depth 12
#   Reports                     reports on a root, an inner shape and leaves, for the reporting strategies
#   JvmArith                    random double methods (gen_jvm_oracle.py) and the JVM's results for them
#   diamond/: Diamond0..Diamond17 (+ Diamond<k>$i), a diamond of imports written by gen_diamond.py
#     (only the .srb files are kept; the sources are regenerated)
#   Example (examples/data)     the example host's rule
#   unchecked/: fixtures that srbtool check refuses on purpose (not run by CTest; only .srb and javap listing):
#     StringPlus, NoCode         files the linker rejects
#     NoStringConstructor        a 2.10 file without the constructor that takes the import prefix
#     Old112, New210, OwnerD (+ D, Z)   class entries named D and Z at compiler 1.12 and 2.10
set -e
T=$(cd "$(dirname "$0")" && pwd)
D=$(cd "$T/../data/srb" && pwd)
PY=/usr/bin/python3
TABLE="$T/registry.tsv"   # printed by vrd_registry_dump; a test keeps it equal to the dump
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

build() {   # build OUTNAME STACKMAP Source.java...
  name=$1; sm=$2; shift 2
  CHECK=${CHECK:-yes} STACKMAP=$sm sh "$T/build_fixture.sh" "$TABLE" "$WORK/$name" "$@" >"$WORK/$name.log" || { cat "$WORK/$name.log"; exit 1; }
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
build Linking strip Linking.java
record Linking "$WORK/Linking/Linking.srb"
build Imports strip Main.java 'Main$lib.java' Lib.java
record Main "$WORK/Imports/Main.srb"
record 'Main$lib' "$WORK/Imports/Main\$lib.srb"
record Lib "$WORK/Imports/Lib.srb"
build Cycle strip CycA.java CycB.java
record CycA "$WORK/Cycle/CycA.srb"
record CycB "$WORK/Cycle/CycB.srb"
rm -f "$D"/diamond/*.srb && mkdir -p "$D/diamond"
$PY "$T/gen_diamond.py" "$WORK/diamond-src" 18
build Diamond strip "$WORK"/diamond-src/*.java
cp "$WORK"/Diamond/*.srb "$D/diamond/"
build InitAttrs strip InitAttrs.java InitChild.java
record InitAttrs "$WORK/InitAttrs/InitAttrs.srb"
record InitChild "$WORK/InitAttrs/InitChild.srb"
build InitTooLong strip InitTooLong.java
record InitTooLong "$WORK/InitTooLong/InitTooLong.srb"
build InitTracked strip InitTracked.java
record InitTracked "$WORK/InitTracked/InitTracked.srb"
build Spin strip Spin.java
record Spin "$WORK/Spin/Spin.srb"
build Driver strip Driver.java
record Driver "$WORK/Driver/Driver.srb"
build Derive strip Derive.java
record Derive "$WORK/Derive/Derive.srb"
build Fan strip Fan.java
record Fan "$WORK/Fan/Fan.srb"
build Reports strip Reports.java
record Reports "$WORK/Reports/Reports.srb"
# JvmArith: random straight-line double methods written by gen_jvm_oracle.py, with the JVM's results
$PY "$T/gen_jvm_oracle.py" "$WORK/jvm-src"
CHECK=skip build JvmArith strip "$WORK/jvm-src/JvmArith.java" "$WORK/jvm-src/JvmArithRun.java"
cp "$WORK/jvm-src/JvmArith.java" "$D/JvmArith.java"
record JvmArith "$WORK/JvmArith/JvmArith.srb"
java -cp "$WORK/JvmArith/classes" JvmArithRun >"$D/JvmArith.results.txt"
unchecked() {  # unchecked OUTNAME CLASS-NAMES -- Source.java...
  out=$1; shift; names=
  while [ "$1" != -- ]; do names="$names $1"; shift; done; shift
  CHECK=skip build "$out" strip "$@"
  for n in $names; do
    cp "$WORK/$out/$n.srb" "$D/unchecked/$n.srb"
    mkdir -p "$WORK/javap" && cp "$WORK/$out/$n.srb" "$WORK/javap/$n.class"
    (cd "$WORK/javap" && javap -v -p "$n.class") | grep -v -e '^Classfile ' -e '^  Last modified ' >"$D/unchecked/$n.javap.txt"
  done
}
unchecked StringPlus StringPlus -- unchecked/StringPlus.java
unchecked NoCode NoCode -- unchecked/NoCode.java
unchecked NoStringConstructor NoStringConstructor -- unchecked/NoStringConstructor.java
unchecked DZ Old112 New210 OwnerD -- unchecked/Old112.java unchecked/New210.java unchecked/OwnerD.java unchecked/D.java unchecked/Z.java
# The example host's rule (its package is packed at build time).
E=$(cd "$T/../../examples/data" && pwd)
build Example strip "$E/Example.java"
cp "$WORK/Example/Example.srb" "$E/Example.srb"
echo "fixtures written to $D and $E"
