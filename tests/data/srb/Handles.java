import com.ostrell.gc.*;

/* Attribute handles and setters end to end: the initialiser sets h = 3 and w = 1; the rules read through
   handles, write every kind of attribute, read the street widths through map handles, and make successors
   for the local edits to address. */
@SRLAnnotations({
    @SRLAnnotation(name = "@_VERSION", types = {'s', 's'}, names = {"srlc", "srl"}, svals = {"2.10", "2023.1"})
})
public class Handles {
    public String _$importPrefix;

    public Handles(String importPrefix) {
        this._$importPrefix = importPrefix;
    }

    @SRLAnnotations({ @SRLAnnotation(name = "_$ATTR") })
    public double Default$h() {
        return 3.0;
    }

    @SRLAnnotations({ @SRLAnnotation(name = "_$ATTR") })
    public double Default$w() {
        return 1.0;
    }

    public void _$init() {
        Builtins._$getHandle("Default$h");
        Builtins.set("Default$h", Default$h());
        Builtins._$getHandle("Default$w");
        Builtins.set("Default$w", Default$w());
    }

    /* Reads h, then writes a float, the scope, a read-only name, the material and one array of each kind. */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Lot() {
        Builtins.print(Builtins._$peekFloat(Builtins._$getHandle("Default$h")));
        Builtins.set("Default$w", 2.0);
        Builtins.set("scope.sx", 5.0);
        Builtins.set("comp.index", 2.0);
        Builtins.set("material.opacity", 0.5);
        Builtins.set("Default$floats", Builtins._$createSequenceFloatArray(1.0, 3.0));
        Builtins.set("Default$bools", Builtins.isnan(Builtins._$createSequenceFloatArray(1.0, 2.0)));
        Builtins.set("Default$strings", Builtins.splitString("a;b", ";"));
    }

    /* The street width at key 2 and at key 1, through a map handle and a key held in a local. */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Street() {
        double k;
        k = 2.0;
        Builtins.print(Builtins._$peekFloat(Builtins._$getHandle(Builtins._$getHandle("streetWidth"), k)));
        k = 1.0;
        Builtins.print(Builtins._$peekFloat(Builtins._$getHandle(Builtins._$getHandle("streetWidth"), k)));
    }

    /* Prints h and makes two successors that print it again. */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Edited() {
        Builtins.print(Builtins._$peekFloat(Builtins._$getHandle("Default$h")));
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$Child()V"), 3);
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$Child()V"), 3);
    }

    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE") })
    public void Default$Child() {
        Builtins.print(Builtins._$peekFloat(Builtins._$getHandle("Default$h")));
    }

    /* Reads h, writes w, then makes one successor. */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Tracked() {
        double x;
        x = Builtins._$peekFloat(Builtins._$getHandle("Default$h"));
        Builtins.set("Default$w", x);
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$Child()V"), 3);
    }
}
