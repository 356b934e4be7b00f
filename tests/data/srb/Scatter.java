import com.ostrell.gc.*;

/* scatter end to end. Box sets the lot to a 10 x 5 x 3 scope at (1, 2, 3) turned by (30, 45, 0); Uniform and
   Gauss scatter points in it, Flat in a scope of height 0, Surface on an extruded lot, Volume inside it, Limit
   asks the normal draw for the impossible, Nested scatters again in the scope of every volume point. Every point
   becomes a Pt leaf. */
@SRLAnnotations({
    @SRLAnnotation(name = "@_VERSION", types = {'s', 's'}, names = {"srlc", "srl"}, svals = {"2.10", "2023.1"})
})
public class Scatter {
    public String _$importPrefix;

    public Scatter(String importPrefix) {
        this._$importPrefix = importPrefix;
    }

    /* t(1, 2, 3) r(30, 45, 0) s(10, 5, 3) */
    public void box() {
        Builtins.t(Scale.ABS, 1.0, Scale.ABS, 2.0, Scale.ABS, 3.0);
        Builtins.r(30.0, 45.0, 0.0);
        Builtins.s(Scale.ABS, 10.0, Scale.ABS, 5.0, Scale.ABS, 3.0);
    }

    /* @StartRule Uniform --> box() scatter(scope, 10, uniform) { Pt } */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Uniform() {
        box();
        Builtins.scatter(Domain.scope, 10.0, DistributionType.uniform, Builtins._$ruleIndex("Default$Point()V"));
    }

    /* @StartRule Gauss --> box() scatter(scope, 5, gaussian, bottom, REL, 0.2) { Pt } */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Gauss() {
        box();
        Builtins.scatter(Domain.scope, 5.0, DistributionType1.gaussian, ScatterMean.bottom, Scale.REL, 0.2,
                         Builtins._$ruleIndex("Default$Point()V"));
    }

    /* @StartRule Flat --> s(10, 0, 10) scatter(scope, 3, uniform) { Pt } */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Flat() {
        Builtins.s(Scale.ABS, 10.0, Scale.ABS, 0.0, Scale.ABS, 10.0);
        Builtins.scatter(Domain.scope, 3.0, DistributionType.uniform, Builtins._$ruleIndex("Default$Point()V"));
    }

    /* @StartRule Surface --> extrude(2) scatter(surface, 60, uniform) { Pt } */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Surface() {
        Builtins.extrude(2.0);
        Builtins.scatter(Domain.surface, 60.0, DistributionType.uniform, Builtins._$ruleIndex("Default$Point()V"));
    }

    /* @StartRule Volume --> extrude(2) scatter(volume, 200, gaussian) { Pt } */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Volume() {
        Builtins.extrude(2.0);
        Builtins.scatter(Domain.volume, 200.0, DistributionType.gaussian, Builtins._$ruleIndex("Default$Point()V"));
    }

    /* @StartRule Limit --> scatter(scope, 1, gaussian, center, ABS, 1e6) { Pt } */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Limit() {
        Builtins.scatter(Domain.scope, 1.0, DistributionType1.gaussian, ScatterMean.center, Scale.ABS, 1000000.0,
                         Builtins._$ruleIndex("Default$Point()V"));
    }

    /* @StartRule Zero --> scatter(scope, 0.4, uniform) { Pt } */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Zero() {
        Builtins.scatter(Domain.scope, 0.4, DistributionType.uniform, Builtins._$ruleIndex("Default$Point()V"));
    }

    /* @StartRule Nested --> extrude(2) scatter(volume, 100, uniform) { Inner } */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Nested() {
        Builtins.extrude(2.0);
        Builtins.scatter(Domain.volume, 100.0, DistributionType.uniform, Builtins._$ruleIndex("Default$ToInner()V"));
    }

    public void Default$ToInner() {
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$Inner()V"), 3);
    }

    /* Inner --> s(1, 1, 1) scatter(scope, 5, gaussian) { Pt } */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE") })
    public void Default$Inner() {
        Builtins.s(Scale.ABS, 1.0, Scale.ABS, 1.0, Scale.ABS, 1.0);
        Builtins.scatter(Domain.scope, 5.0, DistributionType.gaussian, Builtins._$ruleIndex("Default$Point()V"));
    }

    /* the successor of every point: a Pt leaf */
    public void Default$Point() {
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$Pt()V"), 3);
    }

    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE") })
    public void Default$Pt() {
    }
}
