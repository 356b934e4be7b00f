import com.ostrell.gc.*;

/* An attribute of the int type, which the runtime cannot hold, after two good ones. */
@SRLAnnotations({
    @SRLAnnotation(name = "@_VERSION", types = {'s', 's'}, names = {"srlc", "srl"}, svals = {"2.10", "2023.1"})
})
public class IntAttr {
    public IntAttr(String importPrefix) {
    }

    @SRLAnnotations({ @SRLAnnotation(name = "_$ATTR") })
    public double Default$a() {
        return 1.0;
    }

    @SRLAnnotations({ @SRLAnnotation(name = "_$ATTR") })
    public boolean Default$b() {
        return true;
    }

    @SRLAnnotations({ @SRLAnnotation(name = "_$ATTR") })
    public int Default$n() {
        return 1;
    }

    @SRLAnnotations({ @SRLAnnotation(name = "_$ATTR") })
    public String Default$s() {
        return "s";
    }
}
