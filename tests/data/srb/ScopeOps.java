import com.ostrell.gc.*;

/* The scope transformations end to end: the start rule moves, turns, sizes and mirrors its lot and leaves it a
   leaf, so the encoder writes the footprint where the operations put it. */
@SRLAnnotations({
    @SRLAnnotation(name = "@_VERSION", types = {'s', 's'}, names = {"srlc", "srl"}, svals = {"2.10", "2023.1"})
})
public class ScopeOps {
    public String _$importPrefix;

    public ScopeOps(String importPrefix) {
        this._$importPrefix = importPrefix;
    }

    /* @StartRule Lot --> t(ABS, 1, ABS, 0, ABS, 2) r(scopeCenter, 0, 30, 0) s(REL, 0.5, ABS, 0, FLT, 4)
                         mirror(true, false, false) rotateScope(0, 45, 0) mirrorScope(false, false, true) */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Lot() {
        Builtins.t(Scale.ABS, 1.0, Scale.ABS, 0.0, Scale.ABS, 2.0);
        Builtins.r(CenterSelector.scopeCenter, 0.0, 30.0, 0.0);
        Builtins.s(Scale.REL, 0.5, Scale.ABS, 0.0, Scale.FLT, 4.0);
        Builtins.mirror(true, false, false);
        Builtins.rotateScope(0.0, 45.0, 0.0);
        Builtins.mirrorScope(false, false, true);
    }
}
