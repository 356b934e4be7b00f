import com.ostrell.gc.*;

/* The interpreter benchmark's loops: double locals only, a while loop (its backward goto becomes goto_w when
   patched), a dcmpg exit and an if/else per round. spinCall adds one builtin call per round. */
@SRLAnnotations({
    @SRLAnnotation(name = "@_VERSION", types = {'s', 's'}, names = {"srlc", "srl"}, svals = {"2.10", "2023.1"})
})
public class Spin {
    public String _$importPrefix;

    public Spin(String importPrefix) {
        this._$importPrefix = importPrefix;
    }

    public double spin(double n) {
        double i;
        double x;
        i = 0.0;
        x = 1.0;
        while (i < n) {
            if (x > 1000.0) {
                x = x * 0.5 - 3.0;
            } else {
                x = x * 1.5 + 1.0;
            }
            i = i + 1.0;
        }
        return x + i;
    }

    public double spinCall(double n) {
        double i;
        double x;
        i = 0.0;
        x = 1.0;
        while (i < n) {
            if (x > 1000.0) {
                x = x * 0.5 - 3.0;
            } else {
                x = Builtins._$float(x * 1.5) + 1.0;
            }
            i = i + 1.0;
        }
        return x + i;
    }
}
