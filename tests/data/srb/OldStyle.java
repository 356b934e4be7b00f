import com.ostrell.gc.*;

/* A rule file in the old compiler layout (srlc 1.12): static rules and attributes, no rule-file instance. */
@SRLAnnotations({
    @SRLAnnotation(name = "@_VERSION", types = {'s', 's'}, names = {"srlc", "srl"}, svals = {"1.12", "2012.1"})
})
public class OldStyle {
    @SRLAnnotations({ @SRLAnnotation(name = "_$ATTR") })
    public static double Default$width() {
        return 4.0;
    }

    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public static void Default$Lot() {
        Builtins.extrude(Default$width());
    }

    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE") })
    public static void Default$Part(double w, String label) {
        Builtins.set(label, w);
    }
}
