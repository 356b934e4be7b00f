import com.ostrell.gc.*;

/* CycA and CycB import each other. */
@SRLAnnotations({
    @SRLAnnotation(name = "@_VERSION", types = {'s', 's'}, names = {"srlc", "srl"}, svals = {"2.10", "2023.1"})
})
public class CycA {
    public CycB other;

    public CycA(String importPrefix) {
        this.other = new CycB(importPrefix);
    }
}
