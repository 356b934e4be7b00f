import com.ostrell.gc.*;

/* comp(f) of an extruded lot with a pattern built in compiled code: front, side (SEPARATE) and all
   (COMBINE) entries whose successors print their entry, comp.index, comp.total and area, and an idx entry
   whose index a compiled function computes as NaN. */
@SRLAnnotations({
    @SRLAnnotation(name = "@_VERSION", types = {'s', 's'}, names = {"srlc", "srl"}, svals = {"2.10", "2023.1"})
})
public class Comp {
    public String _$importPrefix;

    public Comp(String importPrefix) {
        this._$importPrefix = importPrefix;
    }

    /* @StartRule Lot --> extrude(3) comp(f) { front: A | side: B | all= C } */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Lot() {
        Builtins.extrude(3.0);
        Builtins.comp(CompSelector.f,
            add(add(add(Builtins._$createSplitRoot(0),
                        withOpSeq(Builtins._$createSplitNode(com.ostrell.gc.Comp.front, 0.0, CombineOperator.SEPARATE, 0),
                                  Builtins._$ruleIndex("Default$Lot$0()V"))),
                    withOpSeq(Builtins._$createSplitNode(com.ostrell.gc.Comp.side, 0.0, CombineOperator.SEPARATE, 0),
                              Builtins._$ruleIndex("Default$Lot$1()V"))),
                withOpSeq(Builtins._$createSplitNode(com.ostrell.gc.Comp.all, 0.0, CombineOperator.COMBINE, 0),
                          Builtins._$ruleIndex("Default$Lot$2()V"))));
    }

    /* @StartRule Pick --> extrude(3) comp(f, noAlign) { idx(index()): A } */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Pick() {
        Builtins.extrude(3.0);
        Builtins.comp(CompSelector.f, ScopeAlignment.noAlign,
            add(Builtins._$createSplitRoot(0),
                withOpSeq(Builtins._$createSplitNode(com.ostrell.gc.Comp.idx, Builtins._$ruleIndex("Default$Pick$index()D"),
                                                     CombineOperator.SEPARATE, 0),
                          Builtins._$ruleIndex("Default$Lot$0()V"))));
    }

    /* the index of Pick's idx entry: the value of "pick", an attribute the rule does not declare (NaN) */
    public double Default$Pick$index() {
        return Builtins._$peekFloat(Builtins._$getHandle("pick"));
    }

    /* @StartRule Level --> extrude(3) comp(f) { pred(componentIsOriented(horizontal)): A } */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Level() {
        Builtins.extrude(3.0);
        Builtins.comp(CompSelector.f,
            add(Builtins._$createSplitRoot(0),
                withOpSeq(Builtins._$createSplitNode(com.ostrell.gc.Comp.pred,
                                                     Builtins._$ruleIndex("Default$Level$pred0(Lcom/ostrell/gc/CompBlindData;)Z"),
                                                     CombineOperator.SEPARATE, 0),
                          Builtins._$ruleIndex("Default$Lot$0()V"))));
    }

    /* the predicate of Level's entry: asks about the component it is handed */
    public boolean Default$Level$pred0(CompBlindData c) {
        return Builtins._$componentIsOriented(c, com.ostrell.gc.Comp.horizontal);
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

    public void Default$Lot$0() {
        print("A");
    }

    public void Default$Lot$1() {
        print("B");
    }

    public void Default$Lot$2() {
        print("C");
    }

    /* prints "<entry> <comp.index> <comp.total> <area>" */
    public void print(String entry) {
        Builtins.print(Builtins._$add(Builtins._$add(Builtins._$add(Builtins._$add(Builtins._$add(entry, " "),
            Builtins.comp$index()), " "), Builtins._$add(Builtins._$add("", Builtins.comp$total()), " ")),
            Builtins.geometry$area()));
    }
}
