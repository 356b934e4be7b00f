import com.ostrell.gc.*;

/* Texture coordinates and colour end to end: the start rule projects its lot's scope xz plane with tiles of
   2 x 3 and colours it orange, and leaves it a leaf. */
@SRLAnnotations({
    @SRLAnnotation(name = "@_VERSION", types = {'s', 's'}, names = {"srlc", "srl"}, svals = {"2.10", "2023.1"})
})
public class Texturing {
    public String _$importPrefix;

    public Texturing(String importPrefix) {
        this._$importPrefix = importPrefix;
    }

    /* @StartRule Lot --> setupProjection(0, scope.xz, 2, 3) projectUV(0) color("#ff8000") */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Lot() {
        Builtins.setupProjection(0.0, PrjAxesSelector.scope$xz, Scale.ABS, 2.0, Scale.ABS, 3.0);
        Builtins.projectUV(0.0);
        Builtins.color("#ff8000");
    }
}
