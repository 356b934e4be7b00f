import com.ostrell.gc.*;

/* A rule file of compiler 1.12: shape creation pushes no rule-file instance, only the rule index and the count. */
@SRLAnnotations({
    @SRLAnnotation(name = "@_VERSION", types = {'s', 's'}, names = {"srlc", "srl"}, svals = {"1.12", "2023.1"})
})
public class Shapes112 {
    public Shapes112(String importPrefix) {
    }

    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Lot() {
        Builtins._$createShape(Builtins._$ruleIndex("Default$Part()V"), 2);
    }

    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE") })
    public void Default$Part() {
    }
}
