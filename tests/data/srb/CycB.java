import com.ostrell.gc.*;

/* CycB and CycA import each other. */
@SRLAnnotations({
    @SRLAnnotation(name = "@_VERSION", types = {'s', 's'}, names = {"srlc", "srl"}, svals = {"2.10", "2023.1"})
})
public class CycB {
    public CycA other;

    public CycB(String importPrefix) {
        this.other = new CycA(importPrefix);
    }
}
