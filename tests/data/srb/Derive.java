import com.ostrell.gc.*;

/* The end-to-end derivation: attributes set by the initialiser, prints, a report, successors with and without
   arguments, a random draw, a warning and a failing run. */
@SRLAnnotations({
    @SRLAnnotation(name = "@_VERSION", types = {'s', 's'}, names = {"srlc", "srl"}, svals = {"2.10", "2023.1"})
})
public class Derive {
    public String _$importPrefix;

    public Derive(String importPrefix) {
        this._$importPrefix = importPrefix;
    }

    /* attr height = 10 */
    @SRLAnnotations({ @SRLAnnotation(name = "_$ATTR") })
    public double Default$height() {
        return 10.0;
    }

    /* attr label = "lot" */
    @SRLAnnotations({ @SRLAnnotation(name = "_$ATTR") })
    public String Default$label() {
        return "lot";
    }

    public void _$init() {
        Builtins.print("init");
        Builtins.set("Default$height", Default$height());
        Builtins.set("Default$label", Default$label());
    }

    /* @StartRule Lot --> print("Lot") report("n", 2.5) A(1) B */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Lot() {
        Builtins.print("Lot");
        Builtins.report("n", 2.5);
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$A(D)V"), 1.0, 4);
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$B()V"), 3);
    }

    /* A(n) --> print("A" + n) C */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE") })
    public void Default$A(double n) {
        Builtins.print(Builtins._$add("A", n));
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$C()V"), 3);
    }

    /* B --> print(sqrt(-4)) floatArray(0 .. 100000) */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE") })
    public void Default$B() {
        Builtins.print(Builtins.sqrt(0.0 - 4.0));
        Builtins._$createSequenceFloatArray(0.0, 100000.0);
    }

    /* C --> print(rand()) */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE") })
    public void Default$C() {
        Builtins.print(Builtins.rand());
    }
}
