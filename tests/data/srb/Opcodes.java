import com.ostrell.gc.*;

/* Carriers for the interpreter's opcode tests: regenerate-srb-fixtures.sh replaces the bodies of most methods
   with hand-written bytecode (srbtool.py setcode); the Java bodies only give each method its descriptor and
   locals, and the pool the entries that the written code names. The field and call methods run as compiled. */
@SRLAnnotations({
    @SRLAnnotation(name = "@_VERSION", types = {'s', 's'}, names = {"srlc", "srl"}, svals = {"2.10", "2023.1"})
})
public class Opcodes {
    public String _$importPrefix;
    public boolean flag;
    public double number;
    public String text;
    public SplitNode node;
    public static SplitNode split;

    public Opcodes(String importPrefix) {
        this._$importPrefix = importPrefix;
    }

    /* constants and comparisons: ()I */
    public static int bipushFB() { return 0; }
    public static int sipush8000() { return 0; }
    public static int icmplt() { return 0; }
    public static int icmpgt() { return 0; }
    public static int icmpge() { return 0; }
    public static int icmple() { return 0; }

    /* double comparisons and conversions */
    public static int dcmpl(double a, double b) { return 0; }
    public static int dcmpg(double a, double b) { return 0; }
    public static int d2i(double a) { return 0; }
    public static double drem(double a, double b) { return a; }
    public static double dneg(double a) { return a; }

    /* branches */
    public static int switchAt4(int key) { return key; }
    public static int switchAt5(int key) { return key; }
    public static int switchAt7(int key) { return key; }
    public static int nonnullBack(String s) { return 0; }

    /* stack shuffles over constants; the return leaves what they built */
    public static void dupX1() { }
    public static void dupX2() { }
    public static void dupX2OverDouble() { }
    public static void dup2OfDouble() { }
    public static void dup2OfSingles() { }
    public static void dup2X1() { }
    public static void dup2X1OfDouble() { }
    public static void dup2X2OfSingles() { }
    public static void dup2X2DoubleOverSingles() { }
    public static void dup2X2SinglesOverDouble() { }
    public static void dup2X2DoubleOverDouble() { }
    public static void swap() { }
    public static void swapOverDouble() { }
    public static void popsByTag() { }
    public static void dupsByTag() { }

    /* fields, as compiled */
    public boolean readFlag() { return flag; }
    public double readNumber() { return number; }
    public String readText() { return text; }
    public AreaSelector readUp() { return AreaSelector.world$up; }
    public void write() { flag = true; number = 1.0; text = "hello"; }
    public void storeNode() { node = null; }
    public void keep(SplitNode n) { split = n; }
    public SplitNode kept() { return split; }

    /* calls: f(x) = f(x) as compiled */
    public static double f(double x) { return f(x); }

    /* arrays */
    public static void newArrays() { }
    public static void newCharArray() { }
    public static void newRuleArray() { }
    public static void newNegativeArray() { }
    public static void storePastTheEnd() { }
    public static void storeIntoNothing() { }
}
