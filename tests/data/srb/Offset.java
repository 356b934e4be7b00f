import com.ostrell.gc.*;

/* offset end to end: the footprint moved inward by 2 keeping the inside, the border or everything, outward by 1,
   by a distance too small to change anything, and inward by 1 on a footprint too narrow to keep an inside. */
@SRLAnnotations({
    @SRLAnnotation(name = "@_VERSION", types = {'s', 's'}, names = {"srlc", "srl"}, svals = {"2.10", "2023.1"})
})
public class Offset {
    public String _$importPrefix;

    public Offset(String importPrefix) {
        this._$importPrefix = importPrefix;
    }

    /* @StartRule Inside --> offset(-2, inside) */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Inside() {
        Builtins.offset(-2.0, OffsetSelector.inside);
    }

    /* @StartRule Border --> offset(-2, border) */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Border() {
        Builtins.offset(-2.0, OffsetSelector.border);
    }

    /* @StartRule All --> offset(-2) */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$All() {
        Builtins.offset(-2.0);
    }

    /* @StartRule Out --> offset(1, all) */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Out() {
        Builtins.offset(1.0, OffsetSelector.all);
    }

    /* @StartRule Tiny --> offset(0.0005, inside) */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Tiny() {
        Builtins.offset(0.0005, OffsetSelector.inside);
    }

    /* @StartRule Narrow --> offset(-1, inside) */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Narrow() {
        Builtins.offset(-1.0, OffsetSelector.inside);
    }
}
