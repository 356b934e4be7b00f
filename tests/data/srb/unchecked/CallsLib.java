import com.ostrell.gc.*;

/* The imported rule file of Calls; Default$Part's body is replaced by `bipush 9; ireturn`. */
@SRLAnnotations({
    @SRLAnnotation(name = "@_VERSION", types = {'s', 's'}, names = {"srlc", "srl"}, svals = {"2.10", "2023.1"})
})
public class CallsLib {
    public String _$importPrefix;

    public CallsLib(String importPrefix) {
        this._$importPrefix = importPrefix;
    }

    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE") })
    public void Default$Part() {
    }
}
