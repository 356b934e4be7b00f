import com.ostrell.gc.*;

/* Names, keys and values with XML special characters and non-ASCII text. */
@SRLAnnotations({
    @SRLAnnotation(name = "@_VERSION", types = {'s', 's'}, names = {"srlc", "srl"}, svals = {"2.10", "2023.1"})
})
public class Escape {
    public Escape(String importPrefix) {
    }

    @SRLAnnotations({ @SRLAnnotation(name = "_$ATTR"),
        @SRLAnnotation(name = "a\"<&'>b", types = {'s', 's', 'f', 'f', 'b', 'x'},
            names = {"k<&>", "", "half", "big", "flag", "odd"},
            svals = {"it's & co", "caf\u00e9 \u20ac", "", "", "", ""},
            dvals = {0.0, 0.0, 0.5, 1234567.0, 0.0, 0.0},
            bvals = {false, false, false, false, true, false}) })
    public String Default$text() {
        return "x";
    }
}
