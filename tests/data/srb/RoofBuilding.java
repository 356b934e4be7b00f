import com.ostrell.gc.*;

/* A footprint made a roofed building: extrude, comp, split and a roof end to end. Hip roofs the top with
   roofHip(30), Gable with roofGable(30); the floors and the ground are leaves. */
@SRLAnnotations({
    @SRLAnnotation(name = "@_VERSION", types = {'s', 's'}, names = {"srlc", "srl"}, svals = {"2.10", "2023.1"})
})
public class RoofBuilding {
    public String _$importPrefix;

    public RoofBuilding(String importPrefix) {
        this._$importPrefix = importPrefix;
    }

    /* @StartRule Hip --> extrude(9) comp(f) { top: roofHip(30) Roof | side: split(y) { ~3: Floor }* | bottom: Ground } */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Hip() {
        Builtins.extrude(9.0);
        Builtins.comp(CompSelector.f,
            add(add(add(Builtins._$createSplitRoot(0),
                        withOpSeq(Builtins._$createSplitNode(com.ostrell.gc.Comp.top, 0.0, CombineOperator.SEPARATE, 0),
                                  Builtins._$ruleIndex("Default$Hip$0()V"))),
                    withOpSeq(Builtins._$createSplitNode(com.ostrell.gc.Comp.side, 0.0, CombineOperator.SEPARATE, 0),
                              Builtins._$ruleIndex("Default$Floors()V"))),
                withOpSeq(Builtins._$createSplitNode(com.ostrell.gc.Comp.bottom, 0.0, CombineOperator.SEPARATE, 0),
                          Builtins._$ruleIndex("Default$Ground()V"))));
    }

    /* the top's successor: roofHip(30) Roof */
    public void Default$Hip$0() {
        Builtins.roofHip(30.0);
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$Leaf()V"), 3);
    }

    /* @StartRule Gable --> extrude(9) comp(f) { top: roofGable(30) Roof | side: split(y) { ~3: Floor }* | bottom: Ground } */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Gable() {
        Builtins.extrude(9.0);
        Builtins.comp(CompSelector.f,
            add(add(add(Builtins._$createSplitRoot(0),
                        withOpSeq(Builtins._$createSplitNode(com.ostrell.gc.Comp.top, 0.0, CombineOperator.SEPARATE, 0),
                                  Builtins._$ruleIndex("Default$Gable$0()V"))),
                    withOpSeq(Builtins._$createSplitNode(com.ostrell.gc.Comp.side, 0.0, CombineOperator.SEPARATE, 0),
                              Builtins._$ruleIndex("Default$Floors()V"))),
                withOpSeq(Builtins._$createSplitNode(com.ostrell.gc.Comp.bottom, 0.0, CombineOperator.SEPARATE, 0),
                          Builtins._$ruleIndex("Default$Ground()V"))));
    }

    /* the top's successor: roofGable(30) Roof */
    public void Default$Gable$0() {
        Builtins.roofGable(30.0);
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$Leaf()V"), 3);
    }

    public void Default$Ground() {
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$Leaf()V"), 3);
    }

    /* the side's successor: split(y) { ~3: Floor }* */
    public void Default$Floors() {
        Builtins.split(SplitAxis.y,
            add(Builtins._$createSplitNode(Scale.ABS, 0.0, true, 1),
                withOpSeq(Builtins._$createSplitNode(Scale.FLT, 3.0, false, 0),
                          Builtins._$ruleIndex("Default$Ground()V"))));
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
