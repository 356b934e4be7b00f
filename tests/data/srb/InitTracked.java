import com.ostrell.gc.*;

/* An attribute initialiser whose handle look-up stands for the read of another attribute while the
   height is computed (tests put a handler into that builtin row). */
@SRLAnnotations({
    @SRLAnnotation(name = "@_VERSION", types = {'s', 's'}, names = {"srlc", "srl"}, svals = {"2.10", "2023.1"})
})
public class InitTracked {
    public String _$importPrefix;

    public InitTracked(String importPrefix) {
        this._$importPrefix = importPrefix;
    }

    @SRLAnnotations({ @SRLAnnotation(name = "_$ATTR") })
    public double Default$height() {
        return 10.0;
    }

    public void _$init() {
        Builtins._$getHandle("Default$height");
        Builtins.set("Default$height", Default$height());
    }
}
