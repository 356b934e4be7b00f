import com.ostrell.gc.*;

/* Class constants named D and Z in a file of compiler 1.12. */
@SRLAnnotations({
    @SRLAnnotation(name = "@_VERSION", types = {'s', 's'}, names = {"srlc", "srl"}, svals = {"1.12", "2023.1"})
})
public class Old112 {
    public Old112(String importPrefix) {
    }

    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE") })
    public void Default$Use() {
        Object d;
        Object z;
        d = D.class;
        z = Z.class;
        Builtins.print(d == z ? 1.0 : 0.0);
    }
}
