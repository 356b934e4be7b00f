import com.ostrell.gc.*;

/* Split patterns built in compiled code and handed to split(x): a pattern of fixed and floating parts and a
   repeat whose part size is read from an attribute (so that a local edit can change one repetition). The
   op-seq methods print the rule's argument and create the successors. */
@SRLAnnotations({
    @SRLAnnotation(name = "@_VERSION", types = {'s', 's'}, names = {"srlc", "srl"}, svals = {"2.10", "2023.1"})
})
public class SplitPattern {
    public String _$importPrefix;

    public SplitPattern(String importPrefix) {
        this._$importPrefix = importPrefix;
    }

    /* attr floorW = 3 */
    @SRLAnnotations({ @SRLAnnotation(name = "_$ATTR") })
    public double Default$floorW() {
        return 3.0;
    }

    public void _$init() {
        Builtins._$getHandle("Default$floorW");
        Builtins.set("Default$floorW", Default$floorW());
    }

    /* @StartRule Lot --> Parts(5) */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Lot() {
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$Parts(D)V"), 5.0, 4);
    }

    /* Parts(n) --> split(x) { 2: A | ~1: B | 2: C }. The pattern is built on the operand stack: a function that
       takes the rule's parameters receives the frame's last locals, which are its arguments only in a rule
       without further locals. */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE") })
    public void Default$Parts(double n) {
        Builtins.split(SplitAxis.x,
            add(add(add(Builtins._$createSplitNode(Scale.ABS, 0.0, false, 1),
                        withOpSeq(Builtins._$createSplitNode(Scale.ABS, 2.0, false, 0),
                                  Builtins._$ruleIndex("Default$Parts$0(D)V"))),
                    withOpSeq(Builtins._$createSplitNode(Scale.FLT, 1.0, false, 0),
                              Builtins._$ruleIndex("Default$Parts$1(D)V"))),
                withOpSeq(Builtins._$createSplitNode(Scale.ABS, 2.0, false, 0),
                          Builtins._$ruleIndex("Default$Parts$2(D)V"))));
    }

    /* parent after _$addSplitNode(parent, child) */
    public SplitNode add(SplitNode parent, SplitNode child) {
        Builtins._$addSplitNode(parent, child);
        return parent;
    }

    /* node after _$addOpSeq(node, opSeq) */
    public SplitNode withOpSeq(SplitNode node, int opSeq) {
        Builtins._$addOpSeq(node, opSeq);
        return node;
    }

    public void Default$Parts$0(double n) {
        Builtins.print(Builtins._$add("A", n));
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$A()V"), 3);
    }

    public void Default$Parts$1(double n) {
        Builtins.print(Builtins._$add("B", n));
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$B()V"), 3);
    }

    public void Default$Parts$2(double n) {
        Builtins.print(Builtins._$add("C", n));
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$C()V"), 3);
    }

    /* @StartRule Facade --> Floors(7) */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Facade() {
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$Floors(D)V"), 7.0, 4);
    }

    /* Floors(n) --> split(x) { ~floorW: Floor }* */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE") })
    public void Default$Floors(double n) {
        Builtins.split(SplitAxis.x,
            add(Builtins._$createSplitNode(Scale.ABS, 0.0, true, 1),
                withOpSeq(Builtins._$createSplitNode(Scale.FLT, Builtins._$ruleIndex("Default$Floors$size(D)D"), false, 0),
                          Builtins._$ruleIndex("Default$Floors$0(D)V"))));
    }

    public double Default$Floors$size(double n) {
        return Builtins._$peekFloat(Builtins._$getHandle("Default$floorW"));
    }

    public void Default$Floors$0(double n) {
        Builtins.print(Builtins._$add("Floor", n));
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$Floor()V"), 3);
    }

    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE") })
    public void Default$A() {
    }

    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE") })
    public void Default$B() {
    }

    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE") })
    public void Default$C() {
    }

    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE") })
    public void Default$Floor() {
    }
}
