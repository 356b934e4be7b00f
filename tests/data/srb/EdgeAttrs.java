import com.ostrell.gc.*;

/* The host's per-edge "type" values as edge tags: setTagsFromEdgeAttrs on the lot, then comp(fe) with a pred
   entry that asks each face edge for an edgeattr tag; every selected edge prints its comp.index, comp.total
   and length. */
@SRLAnnotations({
    @SRLAnnotation(name = "@_VERSION", types = {'s', 's'}, names = {"srlc", "srl"}, svals = {"2.10", "2023.1"})
})
public class EdgeAttrs {
    public String _$importPrefix;

    public EdgeAttrs(String importPrefix) {
        this._$importPrefix = importPrefix;
    }

    /* @StartRule Lot --> setTagsFromEdgeAttrs() comp(fe) { pred(componentIsTagged("edgeattr.type", e)): E } */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Lot() {
        Builtins.setTagsFromEdgeAttrs();
        edges(Builtins._$createSplitNode(com.ostrell.gc.Comp.pred,
                                         Builtins._$ruleIndex("Default$Lot$pred0(Lcom/ostrell/gc/CompBlindData;)Z"),
                                         CombineOperator.SEPARATE, 0));
    }

    public boolean Default$Lot$pred0(CompBlindData c) {
        return Builtins._$componentIsTagged(c, "edgeattr.type", SubcomponentSelector.e);
    }

    /* @StartRule Bees --> setTagsFromEdgeAttrs() comp(fe) { pred(componentIsTagged("edgeattr.type.b", e)): E } */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Bees() {
        Builtins.setTagsFromEdgeAttrs();
        edges(Builtins._$createSplitNode(com.ostrell.gc.Comp.pred,
                                         Builtins._$ruleIndex("Default$Bees$pred0(Lcom/ostrell/gc/CompBlindData;)Z"),
                                         CombineOperator.SEPARATE, 0));
    }

    public boolean Default$Bees$pred0(CompBlindData c) {
        return Builtins._$componentIsTagged(c, "edgeattr.type.b", SubcomponentSelector.e);
    }

    /* @StartRule Untagged --> comp(fe) { pred(componentIsTagged("edgeattr.type", e)): E } */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Untagged() {
        edges(Builtins._$createSplitNode(com.ostrell.gc.Comp.pred,
                                         Builtins._$ruleIndex("Default$Lot$pred0(Lcom/ostrell/gc/CompBlindData;)Z"),
                                         CombineOperator.SEPARATE, 0));
    }

    /* comp(fe) { entry: E } */
    public void edges(SplitNode entry) {
        Builtins.comp(CompSelector.fe,
            add(Builtins._$createSplitRoot(0), withOpSeq(entry, Builtins._$ruleIndex("Default$Lot$0()V"))));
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

    /* prints "E <comp.index> <comp.total> <length>" */
    public void Default$Lot$0() {
        Builtins.print(Builtins._$add(Builtins._$add(Builtins._$add(Builtins._$add("E ", Builtins.comp$index()), " "),
            Builtins._$add(Builtins._$add("", Builtins.comp$total()), " ")), Builtins.scope$sx()));
    }
}
