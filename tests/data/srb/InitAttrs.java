import com.ostrell.gc.*;

/* Attributes of every type for preparing a derivation from an initial shape, and an attribute
   initialiser that prints and sets two attributes. */
@SRLAnnotations({
    @SRLAnnotation(name = "@_VERSION", types = {'s', 's'}, names = {"srlc", "srl"}, svals = {"2.10", "2023.1"})
})
public class InitAttrs {
    public String _$importPrefix;

    public InitAttrs(String importPrefix) {
        this._$importPrefix = importPrefix;
    }

    @SRLAnnotations({ @SRLAnnotation(name = "_$ATTR") })
    public boolean Default$flag() {
        return false;
    }

    @SRLAnnotations({ @SRLAnnotation(name = "_$ATTR") })
    public double Default$height() {
        return 10.0;
    }

    /* declared as a string: a float from the host is refused */
    @SRLAnnotations({ @SRLAnnotation(name = "_$ATTR") })
    public String Default$h() {
        return "x";
    }

    @SRLAnnotations({ @SRLAnnotation(name = "_$ATTR") })
    public String Default$name() {
        return "unnamed";
    }

    @SRLAnnotations({ @SRLAnnotation(name = "_$ATTR") })
    public BoolArray Default$flags() {
        return Builtins.boolArray();
    }

    @SRLAnnotations({ @SRLAnnotation(name = "_$ATTR") })
    public FloatArray Default$widths() {
        return Builtins.floatArray();
    }

    @SRLAnnotations({ @SRLAnnotation(name = "_$ATTR") })
    public StringArray Default$labels() {
        return Builtins.stringArray();
    }

    public void _$init() {
        Builtins.print("init");
        Builtins.set("Default$height", Default$height());
        Builtins.set("Default$name", Default$name());
    }

    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Lot() {
        Builtins.print("Lot");
    }
}
