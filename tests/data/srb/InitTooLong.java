import com.ostrell.gc.*;

/* An attribute initialiser that asks for an array longer than the default maxArraySize allows. */
@SRLAnnotations({
    @SRLAnnotation(name = "@_VERSION", types = {'s', 's'}, names = {"srlc", "srl"}, svals = {"2.10", "2023.1"})
})
public class InitTooLong {
    public String _$importPrefix;

    public InitTooLong(String importPrefix) {
        this._$importPrefix = importPrefix;
    }

    public void _$init() {
        Builtins._$createSequenceFloatArray(0.0, 100000.0);
    }
}
