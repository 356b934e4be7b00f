import com.ostrell.gc.*;

/* Counted import prefixes end to end: Lot reports its prefix and starts Rec, which reports its own and starts
   itself twice more, so that from the second Rec on the rule occurs twice on the chain of ancestors. */
@SRLAnnotations({
    @SRLAnnotation(name = "@_VERSION", types = {'s', 's'}, names = {"srlc", "srl"}, svals = {"2.10", "2023.1"})
})
public class DynamicImports {
    public String _$importPrefix;

    public DynamicImports(String importPrefix) {
        this._$importPrefix = importPrefix;
    }

    /* @StartRule Lot --> report("lot", _$appendDynamicImportCount("imp-")) Rec(0) */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Lot() {
        Builtins.report("lot", Builtins._$appendDynamicImportCount("imp-"));
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$Rec(D)V"), 0.0, 4);
    }

    /* Rec(level) --> report("rec", _$appendDynamicImportCount("imp-")) level < 2 ? Rec(level + 1) : NIL */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE") })
    public void Default$Rec(double level) {
        Builtins.report("rec", Builtins._$appendDynamicImportCount("imp-"));
        if (level < 2.0) {
            Builtins._$createShape(this, Builtins._$ruleIndex("Default$Rec(D)V"), level + 1.0, 4);
        } else {
            Builtins.NIL();
        }
    }
}
