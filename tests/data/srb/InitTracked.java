import com.ostrell.gc.*;

/* An attribute initialiser whose values are computed as compiled rules compute them: each attribute's handle
   look-up finds no value yet (opening its record), and the height reads the width through its handle. */
@SRLAnnotations({
    @SRLAnnotation(name = "@_VERSION", types = {'s', 's'}, names = {"srlc", "srl"}, svals = {"2.10", "2023.1"})
})
public class InitTracked {
    public String _$importPrefix;

    public InitTracked(String importPrefix) {
        this._$importPrefix = importPrefix;
    }

    @SRLAnnotations({ @SRLAnnotation(name = "_$ATTR") })
    public double Default$width() {
        return 3.0;
    }

    @SRLAnnotations({ @SRLAnnotation(name = "_$ATTR") })
    public double Default$height() {
        return Builtins._$peekFloat(Builtins._$getHandle("Default$width")) + 7.0;
    }

    public void _$init() {
        Builtins._$getHandle("Default$width");
        Builtins.set("Default$width", Default$width());
        Builtins._$getHandle("Default$height");
        Builtins.set("Default$height", Default$height());
    }
}
