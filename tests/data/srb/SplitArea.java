import com.ostrell.gc.*;

/* splitArea end to end: the footprint cut along x into 50, 50 and the rest; every part becomes a leaf. */
@SRLAnnotations({
    @SRLAnnotation(name = "@_VERSION", types = {'s', 's'}, names = {"srlc", "srl"}, svals = {"2.10", "2023.1"})
})
public class SplitArea {
    public String _$importPrefix;

    public SplitArea(String importPrefix) {
        this._$importPrefix = importPrefix;
    }

    /* @StartRule Lot --> splitArea(x) { 50: Part | 50: Part | ~1: Part } */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Lot() {
        Builtins.splitArea(SplitAxis.x,
            add(add(add(Builtins._$createSplitNode(Scale.ABS, 0.0, false, 1),
                        withOpSeq(Builtins._$createSplitNode(Scale.ABS, 50.0, false, 0),
                                  Builtins._$ruleIndex("Default$Lot$0()V"))),
                    withOpSeq(Builtins._$createSplitNode(Scale.ABS, 50.0, false, 0),
                              Builtins._$ruleIndex("Default$Lot$0()V"))),
                withOpSeq(Builtins._$createSplitNode(Scale.FLT, 1.0, false, 0),
                          Builtins._$ruleIndex("Default$Lot$0()V"))));
    }

    public void Default$Lot$0() {
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$Part()V"), 3);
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
    public void Default$Part() {
    }
}
