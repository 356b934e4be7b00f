import com.ostrell.gc.*;

/* A rule class without an attribute initialiser of its own: InitAttrs' runs. */
@SRLAnnotations({
    @SRLAnnotation(name = "@_VERSION", types = {'s', 's'}, names = {"srlc", "srl"}, svals = {"2.10", "2023.1"})
})
public class InitChild extends InitAttrs {
    public InitChild(String importPrefix) {
        super(importPrefix);
    }
}
