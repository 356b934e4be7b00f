import com.ostrell.gc.*;

/* Carriers for malformed code that srbtool check refuses and the interpreter must end the run on:
   regenerate-srb-fixtures.sh replaces each body (srbtool.py setcode). */
@SRLAnnotations({
    @SRLAnnotation(name = "@_VERSION", types = {'s', 's'}, names = {"srlc", "srl"}, svals = {"2.10", "2023.1"})
})
public class OpcodeErrors {
    public String _$importPrefix;
    public double number;

    public OpcodeErrors(String importPrefix) {
        this._$importPrefix = importPrefix;
    }

    /* give the pool an Integer entry and a field reference */
    public static int big() { return 100000; }
    public double readNumber() { return number; }

    public void poolIndexOutOfRange() { }
    public void emptyPoolSlot() { }
    public void getfieldOfAnInt() { }
    public void invokestaticOfAnInt() { }
    public void invokevirtualOfAnInt() { }
    public void invokespecialOfAnInt() { }
    public void slotOutside(int i) { }
    public void slotOfAnotherKind(int i) { }
    public void operandsPastTheCode() { }
    public void targetBelowZero() { }
    public void tableswitchHighBelowLow() { }
    public void stackOverflow() { }
    public void gotoPastTheEnd() { }
    public void iadd() { }
    public void getfieldOnNothing() { }
    public void putfieldOfAnotherKind() { }
}
