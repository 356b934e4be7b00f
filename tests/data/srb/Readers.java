import com.ostrell.gc.*;

/* The shape readers and the shape stack end to end: the start rule reports scope and pivot values inside and
   after a bracket, after setPivot and after alignScopeToGeometry, then the index, trim, start-rule and seed
   readers, and ends with NIL. */
@SRLAnnotations({
    @SRLAnnotation(name = "@_VERSION", types = {'s', 's'}, names = {"srlc", "srl"}, svals = {"2.10", "2023.1"})
})
public class Readers {
    public String _$importPrefix;

    public Readers(String importPrefix) {
        this._$importPrefix = importPrefix;
    }

    /* @StartRule Lot --> report("sx", scope.sx) [ t(ABS, 1, ABS, 0, ABS, 2) report("tx.in", scope.tx) ]
                          report("tx.after", scope.tx) setPivot(xyz, 1) report("px", pivot.px)
                          report("sx.pivot", scope.sx) alignScopeToGeometry(zUp, 0, 0) report("oy", pivot.oy)
                          report("comp", comp.index) report("trim", trim.vertical)
                          report("start", initialShape.startRule) report("seed", seedian) NIL */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Lot() {
        Builtins.report("sx", Builtins.scope$sx());
        Builtins._$push();
        Builtins.t(Scale.ABS, 1.0, Scale.ABS, 0.0, Scale.ABS, 2.0);
        Builtins.report("tx.in", Builtins.scope$tx());
        Builtins._$pop();
        Builtins.report("tx.after", Builtins.scope$tx());
        Builtins.setPivot(AxisMapSelector.xyz, 1.0);
        Builtins.report("px", Builtins.pivot$px());
        Builtins.report("sx.pivot", Builtins.scope$sx());
        Builtins.alignScopeToGeometry(UpAxisSelector.zUp, 0.0, 0.0);
        Builtins.report("oy", Builtins.pivot$oy());
        Builtins.report("comp", Builtins.comp$index());
        Builtins.report("trim", Builtins.trim$vertical());
        Builtins.report("start", Builtins.initialShape$startRule());
        Builtins.report("seed", Builtins.seedian());
        Builtins.NIL();
    }

    /* PopTwice --> [ ] with a second pop written into the code by setcode: one pop more than pushes */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE") })
    public void Default$PopTwice() {
        Builtins.report("before", 1.0);
        Builtins._$push();
        Builtins._$pop();
        Builtins.report("after", 2.0);
    }
}
