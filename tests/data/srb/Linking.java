import com.ostrell.gc.*;

/* The linker's classification: handle call sites, enum valueOf and constants, dynamic import counts,
   a static split node, local array kinds and a Double constant. */
@SRLAnnotations({
    @SRLAnnotation(name = "@_VERSION", types = {'s', 's'}, names = {"srlc", "srl"}, svals = {"2.10", "2023.1"})
})
public class Linking {
    public String _$importPrefix;
    public static SplitNode node;

    public Linking(String importPrefix) {
        this._$importPrefix = importPrefix;
    }

    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE") })
    public void Default$Handles() {
        double a;
        double b;
        double c;
        a = Builtins._$getHandle(1.0, 2.0);
        b = Builtins._$getHandle("x");
        c = Builtins._$getHandle("x", "y", "z");
        Builtins.print(a + b + c + 2.5);
    }

    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE") })
    public void Default$Enums(String s) {
        node = Builtins._$createSplitNode(Comp.valueOf(s), 1.0, true, 0);
        node = Builtins._$createSplitNode(Setback.valueOf("front"), 2.0, false, 1);
        node = Builtins._$createSplitNode(Comp.front, 3.0, true, 2);
        node = Builtins._$createSplitNode(Comp.back, 4.0, false, 3);
        Builtins._$push();
        Builtins._$pop();
        Builtins.print(Builtins._$appendDynamicImportCount(s));
    }

    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE") })
    public void Default$Locals(BoolArray flags, boolean on) {
        BoolArray copy;
        copy = flags;
        Builtins.print(Builtins.size(copy) + (on ? 1.0 : 0.0));
    }
}
