import com.ostrell.gc.*;

/* The class that Main writes for its import "lib". */
@SRLAnnotations({
    @SRLAnnotation(name = "@_VERSION", types = {'s', 's'}, names = {"srlc", "srl"}, svals = {"2.10", "2023.1"})
})
public class Main$lib extends Lib {
    public Main$lib(String importPrefix) {
        super(importPrefix);
    }
}
