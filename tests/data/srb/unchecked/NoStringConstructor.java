import com.ostrell.gc.*;

/* A rule file of compiler 2.10 whose only constructor takes no import prefix. */
@SRLAnnotations({
    @SRLAnnotation(name = "@_VERSION", types = {'s', 's'}, names = {"srlc", "srl"}, svals = {"2.10", "2023.1"})
})
public class NoStringConstructor {
    public NoStringConstructor() {
    }

    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Lot() {
        Builtins.extrude(2.0);
    }
}
