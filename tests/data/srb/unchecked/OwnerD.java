import com.ostrell.gc.*;

/* A field of class D read in a file of compiler 1.12, where the class entry D is not linked. */
@SRLAnnotations({
    @SRLAnnotation(name = "@_VERSION", types = {'s', 's'}, names = {"srlc", "srl"}, svals = {"1.12", "2023.1"})
})
public class OwnerD {
    public static void Default$Use() {
        Builtins.print(D.value);
    }
}
