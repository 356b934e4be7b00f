import com.ostrell.gc.*;

/* A rule method without a Code attribute. */
@SRLAnnotations({
    @SRLAnnotation(name = "@_VERSION", types = {'s', 's'}, names = {"srlc", "srl"}, svals = {"2.10", "2023.1"})
})
public abstract class NoCode {
    public NoCode(String importPrefix) {
    }

    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE") })
    public abstract void Default$Nothing();
}
