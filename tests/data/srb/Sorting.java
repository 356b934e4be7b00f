import com.ostrell.gc.*;

/* Entries whose order depends on parameter counts, $StartRule, $Order and $Group. */
@SRLAnnotations({
    @SRLAnnotation(name = "@_VERSION", types = {'s', 's'}, names = {"srlc", "srl"}, svals = {"2.10", "2023.1"})
})
public class Sorting {
    public Sorting(String importPrefix) {
    }

    @SRLAnnotations({ @SRLAnnotation(name = "_$ATTR") })
    public double Default$zeta() {
        return 1.0;
    }

    @SRLAnnotations({ @SRLAnnotation(name = "_$ATTR") })
    public double Default$alpha() {
        return 2.0;
    }

    @SRLAnnotations({ @SRLAnnotation(name = "_$ATTR"),
        @SRLAnnotation(name = "$Group", types = {'s', 's', 'f'}, svals = {"A", "B", ""}, dvals = {0.0, 0.0, 2.0}) })
    public double Default$grouped() {
        return 3.0;
    }

    @SRLAnnotations({ @SRLAnnotation(name = "_$ATTR") })
    public double Default$lib$sub$depth() {
        return 4.0;
    }

    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE") })
    public void Default$None() {
    }

    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE") })
    public void Default$Two(double a, String b) {
    }

    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Start() {
    }

    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule"),
        @SRLAnnotation(name = "$Order", types = {'f'}, dvals = {-5.0}) })
    public void Default$StartThenOrder() {
    }

    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$Order", types = {'f'}, dvals = {0.5}),
        @SRLAnnotation(name = "$StartRule") })
    public void Default$OrderThenStart() {
    }

    public void helper() {
    }
}
