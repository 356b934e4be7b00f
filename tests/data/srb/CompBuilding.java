import com.ostrell.gc.*;

/* A footprint made a building: extrude, comp and split end to end. Lot gives the top, the floors of every side
   and the ground a leaf each; Combined takes the four sides together. Floors print their side's comp.index
   and comp.total and their own split.index; the combined sides print comp.index and comp.total. */
@SRLAnnotations({
    @SRLAnnotation(name = "@_VERSION", types = {'s', 's'}, names = {"srlc", "srl"}, svals = {"2.10", "2023.1"})
})
public class CompBuilding {
    public String _$importPrefix;

    public CompBuilding(String importPrefix) {
        this._$importPrefix = importPrefix;
    }

    /* @StartRule Lot --> extrude(9) comp(f) { top: Top | side: split(y) { ~3: Floor }* | bottom: Ground } */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Lot() {
        Builtins.extrude(9.0);
        Builtins.comp(CompSelector.f,
            add(add(add(Builtins._$createSplitRoot(0),
                        withOpSeq(Builtins._$createSplitNode(com.ostrell.gc.Comp.top, 0.0, CombineOperator.SEPARATE, 0),
                                  Builtins._$ruleIndex("Default$Lot$0()V"))),
                    withOpSeq(Builtins._$createSplitNode(com.ostrell.gc.Comp.side, 0.0, CombineOperator.SEPARATE, 0),
                              Builtins._$ruleIndex("Default$Lot$1()V"))),
                withOpSeq(Builtins._$createSplitNode(com.ostrell.gc.Comp.bottom, 0.0, CombineOperator.SEPARATE, 0),
                          Builtins._$ruleIndex("Default$Lot$0()V"))));
    }

    public void Default$Lot$0() {
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$Leaf()V"), 3);
    }

    /* the side's successor: split(y) { ~3: Floor }* */
    public void Default$Lot$1() {
        Builtins.split(SplitAxis.y,
            add(Builtins._$createSplitNode(Scale.ABS, 0.0, true, 1),
                withOpSeq(Builtins._$createSplitNode(Scale.FLT, 3.0, false, 0),
                          Builtins._$ruleIndex("Default$Lot$2()V"))));
    }

    /* prints "Floor <comp.index> <comp.total> <split.index>" */
    public void Default$Lot$2() {
        Builtins.print(Builtins._$add(Builtins._$add(Builtins._$add(Builtins._$add("Floor ", Builtins.comp$index()), " "),
            Builtins._$add(Builtins._$add("", Builtins.comp$total()), " ")), Builtins.split$index()));
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$Leaf()V"), 3);
    }

    /* @StartRule Combined --> extrude(9) comp(f) { top: Top | side= Sides | bottom: Ground } */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Combined() {
        Builtins.extrude(9.0);
        Builtins.comp(CompSelector.f,
            add(add(add(Builtins._$createSplitRoot(0),
                        withOpSeq(Builtins._$createSplitNode(com.ostrell.gc.Comp.top, 0.0, CombineOperator.SEPARATE, 0),
                                  Builtins._$ruleIndex("Default$Lot$0()V"))),
                    withOpSeq(Builtins._$createSplitNode(com.ostrell.gc.Comp.side, 0.0, CombineOperator.COMBINE, 0),
                              Builtins._$ruleIndex("Default$Combined$0()V"))),
                withOpSeq(Builtins._$createSplitNode(com.ostrell.gc.Comp.bottom, 0.0, CombineOperator.SEPARATE, 0),
                          Builtins._$ruleIndex("Default$Lot$0()V"))));
    }

    /* prints "Sides <comp.index> <comp.total>" */
    public void Default$Combined$0() {
        Builtins.print(Builtins._$add(Builtins._$add(Builtins._$add("Sides ", Builtins.comp$index()), " "),
            Builtins.comp$total()));
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$Leaf()V"), 3);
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
    public void Default$Leaf() {
    }
}
