import com.ostrell.gc.*;

/* Extrusion end to end: Lot raises its footprint by 10 along its face normal, Sink lowers it by 4 along the
   world's up axis; both leave the solid a leaf for the encoder. */
@SRLAnnotations({
    @SRLAnnotation(name = "@_VERSION", types = {'s', 's'}, names = {"srlc", "srl"}, svals = {"2.10", "2023.1"})
})
public class Extrude {
    public String _$importPrefix;

    public Extrude(String importPrefix) {
        this._$importPrefix = importPrefix;
    }

    /* @StartRule Lot --> extrude(10) */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Lot() {
        Builtins.extrude(10.0);
    }

    /* @StartRule Sink --> extrude(world.up, -4) */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Sink() {
        Builtins.extrude(AxisWorld.world$up, -4.0);
    }
}
