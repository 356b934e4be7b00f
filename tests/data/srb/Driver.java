import com.ostrell.gc.*;

/* Rules for the derivation driver's tests. touches() and inside() are hooks: the tests replace their rows to act
   on the running processor (extra successors, shapes left on the stack, occlusion questions). */
@SRLAnnotations({
    @SRLAnnotation(name = "@_VERSION", types = {'s', 's'}, names = {"srlc", "srl"}, svals = {"2.10", "2023.1"})
})
public class Driver {
    public String _$importPrefix;

    public Driver(String importPrefix) {
        this._$importPrefix = importPrefix;
    }

    /* Final --> print("final") */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE") })
    public void Default$Final() {
        Builtins.print("final");
    }

    /* Rec --> print(rand()) Rec */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE") })
    public void Default$Rec() {
        Builtins.print(Builtins.rand());
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$Rec()V"), 3);
    }

    /* Fail --> print("fail") floatArray(100001 elements) */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE") })
    public void Default$Fail() {
        Builtins.print("fail");
        Builtins._$createSequenceFloatArray(0.0, 100000.0);
    }

    /* Hook --> touches() Final */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE") })
    public void Default$Hook() {
        Builtins.touches();
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$Final()V"), 3);
    }

    /* Asker(level) --> inside() print(rand()) level < 2 ? Asker(level + 1) : Final */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE") })
    public void Default$Asker(double level) {
        Builtins.inside();
        Builtins.print(Builtins.rand());
        if (level < 2.0) {
            Builtins._$createShape(this, Builtins._$ruleIndex("Default$Asker(D)V"), level + 1.0, 4);
        } else {
            Builtins._$createShape(this, Builtins._$ruleIndex("Default$Final()V"), 3);
        }
    }

    /* Four --> Final Final Final Final */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE") })
    public void Default$Four() {
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$Final()V"), 3);
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$Final()V"), 3);
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$Final()V"), 3);
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$Final()V"), 3);
    }

    /* Branch(level) --> print(rand()) p(0.6) and level < 4 ? Branch(level + 1) Branch(level + 1) : Final */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE") })
    public void Default$Branch(double level) {
        Builtins.print(Builtins.rand());
        if (Builtins.p(0.6) && level < 4.0) {
            Builtins._$createShape(this, Builtins._$ruleIndex("Default$Branch(D)V"), level + 1.0, 4);
            Builtins._$createShape(this, Builtins._$ruleIndex("Default$Branch(D)V"), level + 1.0, 4);
        } else {
            Builtins._$createShape(this, Builtins._$ruleIndex("Default$Final()V"), 3);
        }
    }

    /* Start --> Branch(1) */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Start() {
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$Branch(D)V"), 1.0, 4);
    }

    /* Many --> Hook, 200 times */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE") })
    public void Default$Many() {
        double i;
        i = 0.0;
        while (i < 200.0) {
            Builtins._$createShape(this, Builtins._$ruleIndex("Default$Hook()V"), 3);
            i = i + 1.0;
        }
    }

    /* Spin --> an endless loop */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE") })
    public void Default$Spin() {
        double x;
        x = 0.5;
        while (x < 1.0) {
            x = x * 0.5;
        }
        Builtins.print(x);
    }

    /* SpinFour --> Spin Spin Spin Spin */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE") })
    public void Default$SpinFour() {
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$Spin()V"), 3);
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$Spin()V"), 3);
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$Spin()V"), 3);
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$Spin()V"), 3);
    }
}
