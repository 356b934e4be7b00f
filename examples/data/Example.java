import com.ostrell.gc.*;

/* The example host's rule, in the compiler 2.x layout:

     attr height = 12
     @StartRule
     Lot --> print("Lot: extruding to " + height) extrude(height) Building
     Building --> print("Building: reporting its height") report("height", height)
*/
@SRLAnnotations({
    @SRLAnnotation(name = "@_VERSION", types = {'s', 's'}, names = {"srlc", "srl"}, svals = {"2.10", "2023.1"})
})
public class Example {
    public String _$importPrefix;

    public Example(String importPrefix) {
        this._$importPrefix = importPrefix;
    }

    @SRLAnnotations({ @SRLAnnotation(name = "_$ATTR") })
    public double Default$height() {
        return 12.0;
    }

    public void _$init() {
        Builtins.set("Default$height", Default$height());
    }

    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Lot() {
        double h;
        h = Builtins._$peekFloat(Builtins._$getHandle("Default$height"));
        Builtins.print(Builtins._$add("Lot: extruding to ", h));
        Builtins.extrude(h);
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$Building()V"), 3);
    }

    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE") })
    public void Default$Building() {
        double h;
        h = Builtins._$peekFloat(Builtins._$getHandle("Default$height"));
        Builtins.print("Building: reporting its height");
        Builtins.report("height", h);
    }
}
