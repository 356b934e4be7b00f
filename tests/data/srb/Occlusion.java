import com.ostrell.gc.*;

/* Rules for occlusion through the host API: every building labels itself and prints what it sees of the other
   initial shapes; Lot makes X, which labels itself, and Y, which asks about X within its own initial shape. */
@SRLAnnotations({
    @SRLAnnotation(name = "@_VERSION", types = {'s', 's'}, names = {"srlc", "srl"}, svals = {"2.10", "2023.1"})
})
public class Occlusion {
    public String _$importPrefix;

    public Occlusion(String importPrefix) {
        this._$importPrefix = importPrefix;
    }

    /* Bldg --> label("bldg") print(inside(inter, "bldg")) print(overlaps(inter, "bldg"))
                print(touches(inter, "bldg")) print(contextCount(inter, "bldg")) */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE") })
    public void Default$Bldg() {
        Builtins.label("bldg");
        Builtins.print(Builtins.inside(TargetSelector.inter, "bldg"));
        Builtins.print(Builtins.overlaps(TargetSelector.inter, "bldg"));
        Builtins.print(Builtins.touches(TargetSelector.inter, "bldg"));
        Builtins.print(Builtins.contextCount(TargetSelector.inter, "bldg"));
    }

    /* Lot --> X Y */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE") })
    public void Default$Lot() {
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$X()V"), 3);
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$Y()V"), 3);
    }

    /* X --> label("x") */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE") })
    public void Default$X() {
        Builtins.label("x");
    }

    /* Y --> print(inside(intra, "x")) */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE") })
    public void Default$Y() {
        Builtins.print(Builtins.inside(TargetSelector.intra, "x"));
    }
}
