import com.ostrell.gc.*;

/* The inline benchmark's rules: 1,000 boxes split off an extruded 20 x 10 lot, derived inside inline(append) and
   in the outer tree. */
@SRLAnnotations({
    @SRLAnnotation(name = "@_VERSION", types = {'s', 's'}, names = {"srlc", "srl"}, svals = {"2.10", "2023.1"})
})
public class InlineBench {
    public String _$importPrefix;

    public InlineBench(String importPrefix) {
        this._$importPrefix = importPrefix;
    }

    /* @StartRule Inlined --> extrude(3) inline(append) { split(x) { ~0.02: P }* } */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Inlined() {
        Builtins.extrude(3.0);
        Builtins._$inlined(InlineCollapseStrategy.append, Builtins._$ruleIndex("Default$Pieces()V"));
    }

    /* @StartRule Outer --> extrude(3) split(x) { ~0.02: P }* */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Outer() {
        Builtins.extrude(3.0);
        Default$Pieces();
    }

    public void Default$Pieces() {
        Builtins.split(SplitAxis.x,
            add(Builtins._$createSplitNode(Scale.ABS, 0.0, true, 1),
                withOpSeq(Builtins._$createSplitNode(Scale.FLT, 0.02, false, 0),
                          Builtins._$ruleIndex("Default$Pieces$0()V"))));
    }

    public void Default$Pieces$0() {
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$P()V"), 3);
    }

    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE") })
    public void Default$P() {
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
}
