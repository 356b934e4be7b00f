import com.ostrell.gc.*;

/* The imported rule file of Main. */
@SRLAnnotations({
    @SRLAnnotation(name = "@_VERSION", types = {'s', 's'}, names = {"srlc", "srl"}, svals = {"2.10", "2023.1"})
})
public class Lib {
    public String _$importPrefix;

    public Lib(String importPrefix) {
        this._$importPrefix = importPrefix;
    }

    @SRLAnnotations({ @SRLAnnotation(name = "_$ATTR") })
    public double Default$width() {
        return 10.0;
    }

    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE") })
    public void Default$Part() {
        Builtins.extrude(Default$width());
    }
}
