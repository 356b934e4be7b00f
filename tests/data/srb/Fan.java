import com.ostrell.gc.*;

/* The derivation benchmark's rules: every shape sums a 2,000-element sequence and, above depth 12, creates two
   successors, so one initial shape derives 1 + 2 + ... + 4096 = 8191 shapes. The start rule prints "fan" once, so
   that a host sees each initial shape derived. */
@SRLAnnotations({
    @SRLAnnotation(name = "@_VERSION", types = {'s', 's'}, names = {"srlc", "srl"}, svals = {"2.10", "2023.1"})
})
public class Fan {
    public String _$importPrefix;

    public Fan(String importPrefix) {
        this._$importPrefix = importPrefix;
    }

    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Lot() {
        Builtins.print("fan");
        Default$Node(0.0);
    }

    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE") })
    public void Default$Node(double depth) {
        double total;
        total = Builtins.sum(Builtins._$createSequenceFloatArray(1.0, 2000.0));
        if (depth < 12.0) {
            if (total > 0.0) {
                Builtins._$createShape(this, Builtins._$ruleIndex("Default$Node(D)V"), depth + 1.0, 4);
                Builtins._$createShape(this, Builtins._$ruleIndex("Default$Node(D)V"), depth + 1.0, 4);
            }
        }
    }
}
