import com.ostrell.gc.*;

/* Class constants named D and Z in a file of compiler 2.10. */
@SRLAnnotations({
    @SRLAnnotation(name = "@_VERSION", types = {'s', 's'}, names = {"srlc", "srl"}, svals = {"2.10", "2023.1"})
})
public class New210 {
    public New210(String importPrefix) {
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
