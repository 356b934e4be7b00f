import com.ostrell.gc.*;

/* The axis split end to end: Lot raises its footprint by 9 and splits it along y into floors of about 3; Parts
   splits the footprint along x with noAdjust into 2, the rest and 2. Each floor and part prints its split index
   and total and becomes a leaf. */
@SRLAnnotations({
    @SRLAnnotation(name = "@_VERSION", types = {'s', 's'}, names = {"srlc", "srl"}, svals = {"2.10", "2023.1"})
})
public class SplitAxes {
    public String _$importPrefix;

    public SplitAxes(String importPrefix) {
        this._$importPrefix = importPrefix;
    }

    /* @StartRule Lot --> extrude(9) split(y) { ~3: Floor }* */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Lot() {
        Builtins.extrude(9.0);
        Builtins.split(SplitAxis.y,
            add(Builtins._$createSplitNode(Scale.ABS, 0.0, true, 1),
                withOpSeq(Builtins._$createSplitNode(Scale.FLT, 3.0, false, 0),
                          Builtins._$ruleIndex("Default$Lot$0()V"))));
    }

    public void Default$Lot$0() {
        Builtins.print(Builtins._$add(Builtins._$add("Floor", Builtins.split$index()), Builtins.split$total()));
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$Floor()V"), 3);
    }

    /* @StartRule Parts --> split(x, noAdjust) { 2: Part | ~1: Part | 2: Part } */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Parts() {
        Builtins.split(SplitAxis.x, AdjustSelector.noAdjust,
            add(add(add(Builtins._$createSplitNode(Scale.ABS, 0.0, false, 1),
                        withOpSeq(Builtins._$createSplitNode(Scale.ABS, 2.0, false, 0),
                                  Builtins._$ruleIndex("Default$Parts$0()V"))),
                    withOpSeq(Builtins._$createSplitNode(Scale.FLT, 1.0, false, 0),
                              Builtins._$ruleIndex("Default$Parts$0()V"))),
                withOpSeq(Builtins._$createSplitNode(Scale.ABS, 2.0, false, 0),
                          Builtins._$ruleIndex("Default$Parts$0()V"))));
    }

    public void Default$Parts$0() {
        Builtins.print(Builtins._$add(Builtins._$add("Part", Builtins.split$index()), Builtins.split$total()));
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$Floor()V"), 3);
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

    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE") })
    public void Default$Floor() {
    }
}
