import com.ostrell.gc.*;

/* Import fields with and without "@Hidden". */
@SRLAnnotations({
    @SRLAnnotation(name = "@_VERSION", types = {'s', 's'}, names = {"srlc", "srl"}, svals = {"2.10", "2023.1"})
})
public class Hidden {
    @SRLAnnotations({ @SRLAnnotation(name = "@Hidden") })
    public HiddenLib all;

    @SRLAnnotations({ @SRLAnnotation(name = "@Other"),
        @SRLAnnotation(name = "@Hidden", types = {'s', 's'}, svals = {"a", "b"}) })
    public HiddenLib some;

    public HiddenLib none;

    public Hidden(String importPrefix) {
    }
}
