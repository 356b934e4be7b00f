import com.ostrell.gc.*;

/* String concatenation with +, which javac turns into StringBuilder calls (not linkable). */
@SRLAnnotations({
    @SRLAnnotation(name = "@_VERSION", types = {'s', 's'}, names = {"srlc", "srl"}, svals = {"2.10", "2023.1"})
})
public class StringPlus {
    public StringPlus(String importPrefix) {
    }

    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE") })
    public void Default$Say(String s) {
        Builtins.print("say " + s);
    }
}
