import com.ostrell.gc.*;

/* The imported rule file of Hidden. */
@SRLAnnotations({
    @SRLAnnotation(name = "@_VERSION", types = {'s', 's'}, names = {"srlc", "srl"}, svals = {"2.10", "2023.1"})
})
public class HiddenLib {
    public HiddenLib(String importPrefix) {
    }

    @SRLAnnotations({ @SRLAnnotation(name = "_$ATTR") })
    public double Default$a() {
        return 1.0;
    }
}
