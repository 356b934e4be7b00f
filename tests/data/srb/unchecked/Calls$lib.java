import com.ostrell.gc.*;

/* The class that Calls writes for its import "lib". */
@SRLAnnotations({
    @SRLAnnotation(name = "@_VERSION", types = {'s', 's'}, names = {"srlc", "srl"}, svals = {"2.10", "2023.1"})
})
public class Calls$lib extends CallsLib {
    public Calls$lib(String importPrefix) {
        super(importPrefix);
    }
}
