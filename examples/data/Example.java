import com.ostrell.gc.*;

/* The example host's rule, in the compiler 2.x layout:

     attr height = 12
     @StartRule
     Lot --> print("Lot: planning a building of height " + height) Building(height)
     Building(h) --> print("Building: reporting its height") report("height", h)

   Lot takes the height from the attribute's own function, the value the rule declares. */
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
        h = Default$height();
        Builtins.print(Builtins._$add("Lot: planning a building of height ", h));
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$Building(D)V"), h, 4);
    }

    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE") })
    public void Default$Building(double h) {
        Builtins.print("Building: reporting its height");
        Builtins.report("height", h);
    }
}
