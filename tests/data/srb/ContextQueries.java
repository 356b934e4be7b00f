import com.ostrell.gc.*;

/* Labels and context queries end to end: Labelled labels its box "b"; Ask reports what it sees of the labelled
   boxes of other initial shapes; Lot makes a labelled box and, in its own tree, a box beside it 0.0005 away, one
   0.01 away and one inside it, each of which reports what it sees through the intra occluder. */
@SRLAnnotations({
    @SRLAnnotation(name = "@_VERSION", types = {'s', 's'}, names = {"srlc", "srl"}, svals = {"2.10", "2023.1"})
})
public class ContextQueries {
    public String _$importPrefix;

    public ContextQueries(String importPrefix) {
        this._$importPrefix = importPrefix;
    }

    /* Labelled --> label("b") */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE") })
    public void Default$Labelled() {
        Builtins.label("b");
    }

    /* Ask --> report("touches", touches(inter, "b")) report("inside", inside(inter, "b"))
               report("overlaps", overlaps(inter, "b")) report("count", contextCount(inter, "b"))
               report("distance", minimumDistance(inter, "b"))
               report("highest", contextCompare(inter, "b", world$highest)) */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE") })
    public void Default$Ask() {
        Builtins.report("touches", Builtins.touches(TargetSelector.inter, "b"));
        Builtins.report("inside", Builtins.inside(TargetSelector.inter, "b"));
        Builtins.report("overlaps", Builtins.overlaps(TargetSelector.inter, "b"));
        Builtins.report("count", Builtins.contextCount(TargetSelector.inter, "b"));
        Builtins.report("distance", Builtins.minimumDistance(TargetSelector.inter, "b"));
        Builtins.report("highest", Builtins.contextCompare(TargetSelector.inter, "b", ComparisonSelector.world$highest));
    }

    /* Lot --> Labelled Near Far Inner */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE") })
    public void Default$Lot() {
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$Labelled()V"), 3);
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$Near()V"), 3);
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$Far()V"), 3);
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$Inner()V"), 3);
    }

    /* Near --> t(ABS, 1.0005, ABS, 0, ABS, 0) AskIntra */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE") })
    public void Default$Near() {
        Builtins.t(Scale.ABS, 1.0005, Scale.ABS, 0.0, Scale.ABS, 0.0);
        Default$AskIntra();
    }

    /* Far --> t(ABS, 1.01, ABS, 0, ABS, 0) AskIntra */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE") })
    public void Default$Far() {
        Builtins.t(Scale.ABS, 1.01, Scale.ABS, 0.0, Scale.ABS, 0.0);
        Default$AskIntra();
    }

    /* Inner --> t(ABS, 0.25, ABS, 0.25, ABS, 0.25) s(ABS, 0.5, ABS, 0.5, ABS, 0.5) AskIntra */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE") })
    public void Default$Inner() {
        Builtins.t(Scale.ABS, 0.25, Scale.ABS, 0.25, Scale.ABS, 0.25);
        Builtins.s(Scale.ABS, 0.5, Scale.ABS, 0.5, Scale.ABS, 0.5);
        Default$AskIntra();
    }

    /* AskIntra --> the reports of Ask through the intra occluder */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE") })
    public void Default$AskIntra() {
        Builtins.report("touches", Builtins.touches(TargetSelector.intra, "b"));
        Builtins.report("inside", Builtins.inside(TargetSelector.intra, "b"));
        Builtins.report("overlaps", Builtins.overlaps(TargetSelector.intra, "b"));
        Builtins.report("count", Builtins.contextCount(TargetSelector.intra, "b"));
        Builtins.report("distance", Builtins.minimumDistance(TargetSelector.intra, "b"));
        Builtins.report("highest", Builtins.contextCompare(TargetSelector.intra, "b", ComparisonSelector.world$highest));
    }
}
