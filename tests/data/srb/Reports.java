import com.ostrell.gc.*;

/* Reports on the root, on an inner shape and above leaves. Lot derives root 1 with children A (2) and B (3), A derives
   C (4) and D (5); B, C and D make no successor, so each ends in a leaf below it. Pair is a root that reports h = 1
   above D, which reports h = 2; Solo and Bare are roots without successors, with and without a report. */
@SRLAnnotations({
    @SRLAnnotation(name = "@_VERSION", types = {'s', 's'}, names = {"srlc", "srl"}, svals = {"2.10", "2023.1"})
})
public class Reports {
    public String _$importPrefix;

    public Reports(String importPrefix) {
        this._$importPrefix = importPrefix;
    }

    /* @StartRule Lot --> report("area", 10) report("kind", "lot") A B */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Lot() {
        Builtins.report("area", 10.0);
        Builtins.report("kind", "lot");
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$A()V"), 3);
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$B()V"), 3);
    }

    /* A --> report("area", 20) report("p", true) C D */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE") })
    public void Default$A() {
        Builtins.report("area", 20.0);
        Builtins.report("p", true);
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$C()V"), 3);
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$D()V"), 3);
    }

    /* B --> (a leaf without reports) */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE") })
    public void Default$B() {
    }

    /* C --> report("area", 5) report("kind", "c") */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE") })
    public void Default$C() {
        Builtins.report("area", 5.0);
        Builtins.report("kind", "c");
    }

    /* D --> report("h", 2) */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE") })
    public void Default$D() {
        Builtins.report("h", 2.0);
    }

    /* @StartRule Pair --> report("h", 1) D */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Pair() {
        Builtins.report("h", 1.0);
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$D()V"), 3);
    }

    /* @StartRule Solo --> report("area", 1) */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Solo() {
        Builtins.report("area", 1.0);
    }

    /* @StartRule Bare --> */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Bare() {
    }
}
