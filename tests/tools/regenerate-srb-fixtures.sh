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
#   InitTracked                 an attribute initialiser whose values read others through handles
#   Handles                     attribute handles, setters, street widths and local edits end to end
#   Hidden + HiddenLib          an import set
#   Linking                     the linker's classification
#   Main + Main$lib + Lib       an import set with a hidden attribute and an _$IMPORTS path
#   CycA + CycB                 two files that import each other
#   Spin                        the interpreter benchmark's loops (backward gotos widened to goto_w)
#   Driver                      the derivation driver's rules (hooks, recursion, failures, branching)
#   Derive                      the end-to-end derivation through the host API
#   Occlusion                   labels and occlusion queries within and across initial shapes through the host API
#   GeomQuery                   geometry, edge-attribute and coordinate queries through the host API
#   ContextQueries              label and every context query across initial shapes and within one tree, reported
#   DynamicImports              counted import prefixes at the start rule and along a rule that starts itself
#   Comp                        comp(f) of an extruded lot with front, side and all entries, an idx entry whose
#                               compiled index is NaN and a compiled predicate, through the host API
#   CompPred                    the compiled function of a pred selector, called with a component
#   CompBuilding                extrude, comp(f) and split(y) of a footprint into top, floors and ground, end to end
#   Setback                     setback, setbackToArea, shapeL/U/O, splitAndSetbackPerimeter of a footprint, end to end
#   RoofBuilding                the same building with a hip or a gable roof on its top, end to end
#   EdgeAttrs                   setTagsFromEdgeAttrs and comp(fe) pred entries asking for edgeattr tags, end to end
#   Street                      a street-width function over the initial shape's widths and the wall areas by
#                               street side of the extruded lot, through the host API
#   Fan                         the derivation benchmark's rules: a sum per shape, two successors to depth 12
#   Reports                     reports on a root, an inner shape and leaves, for the reporting strategies
#   MaterialPrint               prints of the material queries over the initial shape's geometry material
#   ScopeOps                    the scope transformations end to end (t, r, s, mirror, rotateScope, mirrorScope)
#   Readers                     the shape readers and the shape stack end to end; its PopTwice rule pops twice
#                               after one push (setcode), which the interpreter must refuse
#   Texturing                   a projection, projectUV and a colour end to end
#   ShapeCuts                   footprint, convexify and innerRectangle end to end
#   Insert                      an asset, a texture, a sized primitive and a missing asset end to end
#   FbxInsert                   eight insertions of one FBX asset in one tree, for the FBX lock across threads
#   Extrude                     extrude along the face normal and down the world's up axis end to end
#   AssetFiles                  files, tables and asset queries of a rule package, a split pattern in a static
#   SplitPattern                split patterns built in compiled code and handed to split(x), end to end
#   SplitAxes                   split along y of an extruded lot and along x with noAdjust, end to end
#   Inline                      inline with append and unify, its nesting limit, random sequence and cancel, end to end
#   InlineBench                 the inline benchmark's rules: 1,000 boxes inside inline(append) and in the outer tree
#   Bool                        union, intersect, subtract and _$boolOp of an extruded lot and a moved copy, end to end
#   Scatter                     scatter in a turned scope, a flat scope, on and inside an extruded lot, its draw limit
#   Offset                      offset inward keeping the inside, the border or all, outward, by a distance too
#                               small to act, and a selection that keeps nothing, end to end
#   Envelope                    envelope with a sloped front and straight other sides, end to end
#   SplitArea                   splitArea of a footprint along x into 50, 50 and the rest, end to end
#   JvmArith                    random double methods (gen_jvm_oracle.py) and the JVM's results for them
#   Opcodes                     the interpreter's opcode cases: carrier methods whose code setcode replaces;
#                               the stack layouts the JVM leaves for its shuffles (jvm_stack_oracle.py)
#   Shapes112                   shape creation in a file of compiler 1.12 (no rule-file instance operand)
#   diamond/: Diamond0..Diamond17 (+ Diamond<k>$i), a diamond of imports written by gen_diamond.py
#     (only the .srb files are kept; the sources are regenerated)
#   Example (examples/data)     the example host's rule
#   unchecked/: fixtures that srbtool check refuses on purpose (not run by CTest; only .srb and javap listing):
#     StringPlus, NoCode         files the linker rejects
#     NoStringConstructor        a 2.10 file without the constructor that takes the import prefix
#     Old112, New210, OwnerD (+ D, Z)   class entries named D and Z at compiler 1.12 and 2.10
#     OpcodeErrors               malformed code (setcode) that the interpreter must end the run on
#     Calls + Calls$lib + CallsLib   an import set whose call code (setcode) returns an int by areturn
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
setcode() {  # setcode SRB-FILE 'Name(Desc)' 'TOKENS' MAX_STACK: replaces one method's code in place
  $PY "$T/srbtool.py" setcode "$1" "$1.new" "$2" "$3" "$4" >/dev/null && mv "$1.new" "$1"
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
build Handles strip Handles.java
record Handles "$WORK/Handles/Handles.srb"
build Spin strip Spin.java
record Spin "$WORK/Spin/Spin.srb"
build Driver strip Driver.java
record Driver "$WORK/Driver/Driver.srb"
build Derive strip Derive.java
record Derive "$WORK/Derive/Derive.srb"
build Occlusion strip Occlusion.java
record Occlusion "$WORK/Occlusion/Occlusion.srb"
build GeomQuery strip GeomQuery.java
record GeomQuery "$WORK/GeomQuery/GeomQuery.srb"
build ContextQueries strip ContextQueries.java
record ContextQueries "$WORK/ContextQueries/ContextQueries.srb"
build DynamicImports strip DynamicImports.java
record DynamicImports "$WORK/DynamicImports/DynamicImports.srb"
build Comp strip Comp.java
record Comp "$WORK/Comp/Comp.srb"
build CompPred strip CompPred.java
record CompPred "$WORK/CompPred/CompPred.srb"
build CompBuilding strip CompBuilding.java
record CompBuilding "$WORK/CompBuilding/CompBuilding.srb"
build Setback strip Setback.java
record Setback "$WORK/Setback/Setback.srb"
build RoofBuilding strip RoofBuilding.java
record RoofBuilding "$WORK/RoofBuilding/RoofBuilding.srb"
build EdgeAttrs strip EdgeAttrs.java
record EdgeAttrs "$WORK/EdgeAttrs/EdgeAttrs.srb"
build Street strip Street.java
record Street "$WORK/Street/Street.srb"
build Fan strip Fan.java
record Fan "$WORK/Fan/Fan.srb"
build Reports strip Reports.java
record Reports "$WORK/Reports/Reports.srb"
build MaterialPrint strip MaterialPrint.java
record MaterialPrint "$WORK/MaterialPrint/MaterialPrint.srb"
build ScopeOps strip ScopeOps.java
record ScopeOps "$WORK/ScopeOps/ScopeOps.srb"
build Readers strip Readers.java
B='com/ostrell/gc/Builtins'
setcode "$WORK/Readers/Readers.srb" 'Default$PopTwice()V' "ldc cpb:String:before dconst_1 \
invokestatic cp:Methodref:$B.report(Ljava/lang/String;D)V invokestatic cp:Methodref:$B._\$push()V \
invokestatic cp:Methodref:$B._\$pop()V invokestatic cp:Methodref:$B._\$pop()V ldc cpb:String:after \
ldc2_w cp:Double:2 invokestatic cp:Methodref:$B.report(Ljava/lang/String;D)V return" 3
record Readers "$WORK/Readers/Readers.srb"
build Texturing strip Texturing.java
record Texturing "$WORK/Texturing/Texturing.srb"
build Insert strip Insert.java
record Insert "$WORK/Insert/Insert.srb"
build FbxInsert strip FbxInsert.java
record FbxInsert "$WORK/FbxInsert/FbxInsert.srb"
build Extrude strip Extrude.java
record Extrude "$WORK/Extrude/Extrude.srb"
build ShapeCuts strip ShapeCuts.java
record ShapeCuts "$WORK/ShapeCuts/ShapeCuts.srb"
build AssetFiles strip AssetFiles.java
record AssetFiles "$WORK/AssetFiles/AssetFiles.srb"
build SplitPattern strip SplitPattern.java
record SplitPattern "$WORK/SplitPattern/SplitPattern.srb"
build SplitAxes strip SplitAxes.java
record SplitAxes "$WORK/SplitAxes/SplitAxes.srb"
build Inline strip Inline.java
record Inline "$WORK/Inline/Inline.srb"
build InlineBench strip InlineBench.java
record InlineBench "$WORK/InlineBench/InlineBench.srb"
build Bool strip Bool.java
record Bool "$WORK/Bool/Bool.srb"
build Scatter strip Scatter.java
record Scatter "$WORK/Scatter/Scatter.srb"
build Offset strip Offset.java
record Offset "$WORK/Offset/Offset.srb"
build Envelope strip Envelope.java
record Envelope "$WORK/Envelope/Envelope.srb"
build SplitArea strip SplitArea.java
record SplitArea "$WORK/SplitArea/SplitArea.srb"
# JvmArith: random straight-line double methods written by gen_jvm_oracle.py, with the JVM's results
$PY "$T/gen_jvm_oracle.py" "$WORK/jvm-src"
CHECK=skip build JvmArith strip "$WORK/jvm-src/JvmArith.java" "$WORK/jvm-src/JvmArithRun.java"
cp "$WORK/jvm-src/JvmArith.java" "$D/JvmArith.java"
record JvmArith "$WORK/JvmArith/JvmArith.srb"
java -cp "$WORK/JvmArith/classes" JvmArithRun >"$D/JvmArith.results.txt"
# Opcodes: one carrier method per opcode case, its code written here (see srbtool.py setcode for the tokens)
build Opcodes strip Opcodes.java
O="$WORK/Opcodes/Opcodes.srb"
setcode "$O" 'bipushFB()I' 'bipush b:0xFB ireturn' 1
setcode "$O" 'sipush8000()I' 'sipush u2:0x8000 ireturn' 1
for c in lt gt ge le; do   # 1 2 if_icmpXX +5; iconst_0 ireturn; iconst_1 ireturn
  setcode "$O" "icmp$c()I" "iconst_1 iconst_2 if_icmp$c s2:5 iconst_0 ireturn iconst_1 ireturn" 2
done
setcode "$O" 'dcmpl(DD)I' 'dload_0 dload_2 dcmpl ireturn' 4
setcode "$O" 'dcmpg(DD)I' 'dload_0 dload_2 dcmpg ireturn' 4
setcode "$O" 'd2i(D)I' 'dload_0 d2i ireturn' 2
setcode "$O" 'drem(DD)D' 'dload_0 dload_2 drem dreturn' 4
setcode "$O" 'dneg(D)D' 'dload_0 dneg dreturn' 2
# tableswitch at 4, 5 and 7: the default always at 8, low 1, high 2; the answers at 28 (default 100), 31 (11),
# 34 (22), each target relative to the opcode
answers='bipush b:100 ireturn bipush b:11 ireturn bipush b:22 ireturn'
setcode "$O" 'switchAt4(I)I' "iload_0 nop nop nop tableswitch b:0 b:0 b:0 s4:24 s4:1 s4:2 s4:27 s4:30 $answers" 1
setcode "$O" 'switchAt5(I)I' "iload_0 nop nop nop nop tableswitch b:0 b:0 s4:23 s4:1 s4:2 s4:26 s4:29 $answers" 1
setcode "$O" 'switchAt7(I)I' "iload_0 nop nop nop nop nop nop tableswitch s4:21 s4:1 s4:2 s4:24 s4:27 $answers" 1
# 0: goto 19; 4: 77; 19: aload_0; 20: ifnonnull FF F0 (back to 4); 23: 1
setcode "$O" 'nonnullBack(Ljava/lang/String;)I' \
  'goto s2:19 nop bipush b:77 ireturn nop nop nop nop nop nop nop nop nop nop nop nop aload_0 ifnonnull s2:-16 bipush b:1 ireturn' 1
# the stack shuffles of Opcodes.shuffles.tsv, and the layouts the JVM leaves for the same code
grep -v '^#' Opcodes.shuffles.tsv | while IFS='	' read -r key code kinds; do
  setcode "$O" "$key" "$code return" 8
done
$PY "$T/jvm_stack_oracle.py" Opcodes.shuffles.tsv "$WORK/stack-oracle" >"$D/Opcodes.jvm.txt"
setcode "$O" 'newArrays()V' 'iconst_3 newarray b:4 iconst_3 newarray b:7 iconst_3 newarray b:10 return' 3
setcode "$O" 'newCharArray()V' 'iconst_3 newarray b:5 return' 1
setcode "$O" 'newRuleArray()V' 'iconst_2 anewarray cp:Class:Opcodes return' 1
setcode "$O" 'newNegativeArray()V' 'iconst_m1 newarray b:7 return' 1
setcode "$O" 'storePastTheEnd()V' 'iconst_3 newarray b:10 iconst_3 iconst_3 iastore return' 3
setcode "$O" 'storeIntoNothing()V' 'aconst_null iconst_0 dconst_1 dastore return' 4
record Opcodes "$O"
build Shapes112 strip Shapes112.java
record Shapes112 "$WORK/Shapes112/Shapes112.srb"
unchecked() {  # unchecked OUTNAME CLASS-NAMES -- Source.java...
  out=$1; shift; names=
  while [ "$1" != -- ]; do names="$names $1"; shift; done; shift
  CHECK=skip build "$out" strip "$@"
  for n in $names; do record_unchecked "$n" "$WORK/$out/$n.srb"; done
}
record_unchecked() {  # record_unchecked FIXTURE-NAME SRB-FILE: only the file and its javap listing
  cp "$2" "$D/unchecked/$1.srb"
  mkdir -p "$WORK/javap" && cp "$2" "$WORK/javap/$1.class"
  (cd "$WORK/javap" && javap -v -p "$1.class") | grep -v -e '^Classfile ' -e '^  Last modified ' >"$D/unchecked/$1.javap.txt"
}
unchecked StringPlus StringPlus -- unchecked/StringPlus.java
unchecked NoCode NoCode -- unchecked/NoCode.java
unchecked NoStringConstructor NoStringConstructor -- unchecked/NoStringConstructor.java
unchecked DZ Old112 New210 OwnerD -- unchecked/Old112.java unchecked/New210.java unchecked/OwnerD.java unchecked/D.java unchecked/Z.java
# OpcodeErrors: malformed code; every body ends the run with its own error
BAD="$WORK/OpcodeErrors/OpcodeErrors.srb"
CHECK=skip build OpcodeErrors strip unchecked/OpcodeErrors.java
setcode "$BAD" 'poolIndexOutOfRange()V' 'ldc b:0xFA return' 1
setcode "$BAD" 'emptyPoolSlot()V' 'ldc b:0 return' 1
setcode "$BAD" 'getfieldOfAnInt()V' 'aload_0 getfield cp:Integer:100000 return' 2
for k in static virtual special; do
  setcode "$BAD" "invoke${k}OfAnInt()V" "aload_0 invoke$k cp:Integer:100000 return" 1
done
setcode "$BAD" 'slotOutside(I)V' 'iload b:5 return' 1
setcode "$BAD" 'slotOfAnotherKind(I)V' 'dload_1 return' 2
setcode "$BAD" 'operandsPastTheCode()V' 'sipush b:1' 1
setcode "$BAD" 'targetBelowZero()V' 'goto_w s4:-256' 1
setcode "$BAD" 'tableswitchHighBelowLow()V' 'iconst_0 tableswitch b:0 b:0 s4:0 s4:5 s4:1' 1
setcode "$BAD" 'stackOverflow()V' 'iconst_0 goto_w s4:-1' 1
setcode "$BAD" 'gotoPastTheEnd()V' 'goto s2:-16 return' 1
setcode "$BAD" 'iadd()V' 'iconst_1 iconst_2 iadd pop return' 2
setcode "$BAD" 'getfieldOnNothing()V' 'aconst_null getfield cp:Fieldref:OpcodeErrors.numberD pop2 return' 2
setcode "$BAD" 'putfieldOfAnotherKind()V' 'aload_0 iconst_1 putfield cp:Fieldref:OpcodeErrors.numberD return' 2
record_unchecked OpcodeErrors "$BAD"
# Calls: Default$Part answers an int; callPart calls it through the import, then Object's constructor, and
# returns the int with areturn, which the verifier cannot prove
build Calls strip unchecked/Calls.java 'unchecked/Calls$lib.java' unchecked/CallsLib.java
setcode "$WORK/Calls/Calls.srb" 'callPart()Ljava/lang/Object;' \
  'aload_0 getfield cp:Fieldref:Calls.libLCalls$lib; invokevirtual cp:Methodref:Calls$lib.Default$Part()V aload_0 invokespecial cp:Methodref:java/lang/Object.<init>()V areturn' 2
setcode "$WORK/Calls/CallsLib.srb" 'Default$Part()V' 'bipush b:9 ireturn' 1
record_unchecked Calls "$WORK/Calls/Calls.srb"
record_unchecked 'Calls$lib' "$WORK/Calls/Calls\$lib.srb"
record_unchecked CallsLib "$WORK/Calls/CallsLib.srb"
# The example host's rule (its package is packed at build time).
E=$(cd "$T/../../examples/data" && pwd)
build Example strip "$E/Example.java"
cp "$WORK/Example/Example.srb" "$E/Example.srb"
echo "fixtures written to $D and $E"
