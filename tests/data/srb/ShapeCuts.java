import com.ostrell.gc.*;

/* Footprint and convex split end to end: Lot raises its footprint by 10 and takes the footprint of the solid
   again, Convex splits the footprint into convex faces; both leave the result a leaf for the encoder. */
@SRLAnnotations({
    @SRLAnnotation(name = "@_VERSION", types = {'s', 's'}, names = {"srlc", "srl"}, svals = {"2.10", "2023.1"})
})
public class ShapeCuts {
    public String _$importPrefix;

    public ShapeCuts(String importPrefix) {
        this._$importPrefix = importPrefix;
    }

    /* @StartRule Lot --> extrude(10) footprint() */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Lot() {
        Builtins.extrude(10.0);
        Builtins.footprint();
    }

    /* @StartRule Convex --> convexify() */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Convex() {
        Builtins.convexify();
    }
}
