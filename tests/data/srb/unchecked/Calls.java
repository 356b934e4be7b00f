import com.ostrell.gc.*;

/* An import set for the interpreter's call tests: callPart's body is replaced (srbtool.py setcode) by a call of
   Default$Part through the import, which Calls$lib inherits from CallsLib, and an Object constructor call; it
   returns Default$Part's int by areturn, which no verifier proves (hence unchecked/). */
@SRLAnnotations({
    @SRLAnnotation(name = "@_VERSION", types = {'s', 's'}, names = {"srlc", "srl"}, svals = {"2.10", "2023.1"})
})
public class Calls {
    public String _$importPrefix;
    public Calls$lib lib;

    public Calls(String importPrefix) {
        this._$importPrefix = importPrefix;
        this.lib = new Calls$lib(Builtins._$add(importPrefix, "lib."));
    }

    public Object callPart() {
        lib.Default$Part();
        return null;
    }
}
