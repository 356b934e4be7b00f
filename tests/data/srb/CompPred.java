import com.ostrell.gc.*;

/* The compiled function of a pred selector: it is handed the component it is asked about and
   answers with a query of the current shape. */
@SRLAnnotations({
    @SRLAnnotation(name = "@_VERSION", types = {'s', 's'}, names = {"srlc", "srl"}, svals = {"2.10", "2023.1"})
})
public class CompPred {
    public String _$importPrefix;

    public CompPred(String importPrefix) {
        this._$importPrefix = importPrefix;
    }

    /* the predicate of comp(f) { pred(geometry.isOriented(top)) : ... } */
    public boolean Default$Lot$pred0(CompBlindData c) {
        return Builtins.geometry$isOriented(OrientationSelector.top);
    }

    /* Lot --> the pattern entry whose predicate is the function above */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Lot() {
        Builtins._$createSplitNode(Comp.pred,
                                   Builtins._$ruleIndex("Default$Lot$pred0(Lcom/ostrell/gc/CompBlindData;)Z"),
                                   CombineOperator.SEPARATE, 0);
    }
}
