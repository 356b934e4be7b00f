#!/usr/bin/python3
"""Runs stack-shuffling code on the JVM and prints the operand stack it leaves.

Usage: jvm_stack_oracle.py CASES WORKDIR

CASES has one case a line, TAB-separated: METHOD-KEY, the code tokens (srbtool.py setcode), and the kinds the
code leaves on the stack from the bottom (I int, D double, N null reference; the constants are 0..5, doubles
0.0 or 1.0). For each case a carrier method of a class compiled here gets the code followed by instructions
that store the stack into locals with those kinds and return it as text; the JVM's verifier refuses the class
when a kind is wrong. Prints "METHOD-KEY LAYOUT" a line, the layout written as the interpreter tests write a
stack ("I1 D0 N"). regenerate-srb-fixtures.sh records the output next to the Opcodes fixture.
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import srbtool  # noqa: E402

# Carriers have eight double locals (16 slots) and the pool entries that the rendering names.
SOURCE = """public class StackOracle {
%s
    static String pool(int i, Object o) {
        return "".concat("I").concat("D").concat("_").concat(String.valueOf(i)).concat(String.valueOf(o));
    }

    public static void main(String[] args) {
%s
    }
}
"""
CARRIER = "    static String c%d() { double a = 0, b = 0, c = 0, d = 0, e = 0, f = 0, g = 0, h = 0; return null; }"
# "_" separates entries and String.valueOf writes a null reference as "null": main turns both into the
# interpreter tests' notation.
PRINT = '        System.out.println("%s " + c%d().replace("_", " ").replace("null", "N"));'


def render(kinds):
    """Tokens that store the stack (kinds from the bottom) into locals and leave its text instead."""
    slots, slot = [], 0
    for k in kinds:
        slots.append(slot)
        slot += 2 if k == "D" else 1
    store = {"I": "istore", "D": "dstore", "N": "astore"}
    load = {"I": "iload", "D": "dload", "N": "aload"}
    concat = "invokevirtual cp:Methodref:java/lang/String.concat(Ljava/lang/String;)Ljava/lang/String;"
    text_of_int = "invokestatic cp:Methodref:java/lang/String.valueOf(I)Ljava/lang/String;"
    text_of_object = "invokestatic cp:Methodref:java/lang/String.valueOf(Ljava/lang/Object;)Ljava/lang/String;"
    tokens = ["%s b:%d" % (store[k], s) for k, s in reversed(list(zip(kinds, slots)))]
    tokens.append("ldc cpb:String:")
    for i, (k, s) in enumerate(zip(kinds, slots)):
        if i:
            tokens += ["ldc cpb:String:_", concat]
        if k == "N":
            tokens += ["aload b:%d" % s, text_of_object, concat]
        else:
            tokens += ["ldc cpb:String:" + k, concat, "%s b:%d" % (load[k], s)]
            tokens += (["d2i"] if k == "D" else []) + [text_of_int, concat]
    return " ".join(tokens + ["areturn"])


def main(argv):
    cases_path, work = argv[1], argv[2]
    cases = [line.rstrip("\n").split("\t") for line in open(cases_path) if line.strip() and not line.startswith("#")]
    os.makedirs(work, exist_ok=True)
    carriers = "\n".join(CARRIER % i for i in range(len(cases)))
    prints = "\n".join(PRINT % (key, i) for i, (key, _, _) in enumerate(cases))
    with open(os.path.join(work, "StackOracle.java"), "w") as f:
        f.write(SOURCE % (carriers, prints))
    subprocess.run(["javac", "--release", "8", "-d", work, os.path.join(work, "StackOracle.java")], check=True)
    path = os.path.join(work, "StackOracle.class")
    for i, (key, code, kinds) in enumerate(cases):
        with open(os.devnull, "w") as quiet:
            stdout, sys.stdout = sys.stdout, quiet
            try:
                srbtool.setcode(path, path, "c%d()Ljava/lang/String;" % i, code + " " + render(kinds.split()), 12)
            finally:
                sys.stdout = stdout
    out = subprocess.run(["java", "-Xverify:all", "-cp", work, "StackOracle"], check=True, capture_output=True,
                         text=True).stdout
    sys.stdout.write(out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
