import com.ostrell.gc.*;

/* envelope end to end on a lot without street widths: the front (+z) sloping at 45 degrees from height 3, the other sides rising straight to 12. */
@SRLAnnotations({
    @SRLAnnotation(name = "@_VERSION", types = {'s', 's'}, names = {"srlc", "srl"}, svals = {"2.10", "2023.1"})
})
public class Envelope {
    public String _$importPrefix;

    public Envelope(String importPrefix) {
        this._$importPrefix = importPrefix;
    }

    /* the style's street widths, hidden as compiled rules have them: without the initial shape's widths
       the sides are told apart by their outward directions */
    private double Default$streetWidth(double edge) {
        return 0.0;
    }

    /* @StartRule Lot --> envelope(12, 3, 45) */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Lot() {
        Builtins.envelope(12.0, 3.0, 45.0);
    }
}
