import com.ostrell.gc.*;

/* Booleans end to end: an extruded lot minus a moved copy of itself, the same through _$boolOp, union and
   intersect of the lot with the moved copy, and an operand rule that yields no faces. */
@SRLAnnotations({
    @SRLAnnotation(name = "@_VERSION", types = {'s', 's'}, names = {"srlc", "srl"}, svals = {"2.10", "2023.1"})
})
public class Bool {
    public String _$importPrefix;

    public Bool(String importPrefix) {
        this._$importPrefix = importPrefix;
    }

    /* @StartRule Lot --> extrude(10) subtract(-1, Cutter) */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Lot() {
        Builtins.extrude(10.0);
        Builtins.subtract(-1, Builtins._$ruleIndex("Default$Cutter()V"));
    }

    /* @StartRule LotOp --> extrude(10) _$boolOp(subtract, noSwap, Cutter) */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$LotOp() {
        Builtins.extrude(10.0);
        Builtins._$boolOp(BoolOpSelector.subtract, SwapSelector.noSwap, Builtins._$ruleIndex("Default$Cutter()V"));
    }

    /* @StartRule LotSwap --> extrude(10) _$boolOp(subtract, swap, Cutter) */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$LotSwap() {
        Builtins.extrude(10.0);
        Builtins._$boolOp(BoolOpSelector.subtract, SwapSelector.swap, Builtins._$ruleIndex("Default$Cutter()V"));
    }

    /* @StartRule Union --> extrude(10) union(-1, Cutter) */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Union() {
        Builtins.extrude(10.0);
        Builtins.union(-1, Builtins._$ruleIndex("Default$Cutter()V"));
    }

    /* @StartRule Intersect --> extrude(10) intersect(-1, Cutter) */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Intersect() {
        Builtins.extrude(10.0);
        Builtins.intersect(-1, Builtins._$ruleIndex("Default$Cutter()V"));
    }

    /* @StartRule NoB --> extrude(10) subtract(-1, Flat) */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$NoB() {
        Builtins.extrude(10.0);
        Builtins.subtract(-1, Builtins._$ruleIndex("Default$Flat()V"));
    }

    /* @StartRule NoBIntersect --> extrude(10) intersect(-1, Flat) */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$NoBIntersect() {
        Builtins.extrude(10.0);
        Builtins.intersect(-1, Builtins._$ruleIndex("Default$Flat()V"));
    }

    /* @StartRule TrackedUnion --> extrude(10) inline(modify) { union(-1, Cutter) } */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$TrackedUnion() {
        Builtins.extrude(10.0);
        Builtins._$inlined(InlineCollapseStrategy.modify, Builtins._$ruleIndex("Default$TrackedUnion$0()V"));
    }

    public void Default$TrackedUnion$0() {
        Builtins.union(-1, Builtins._$ruleIndex("Default$Cutter()V"));
    }

    /* @StartRule Colored --> extrude(10) subtract(-1, RedCutter) */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Colored() {
        Builtins.extrude(10.0);
        Builtins.subtract(-1, Builtins._$ruleIndex("Default$RedCutter()V"));
    }

    /* RedCutter --> color("#ff0000") t(5, 5, 5) */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE") })
    public void Default$RedCutter() {
        Builtins.color("#ff0000");
        Builtins.t(Scale.ABS, 5.0, Scale.ABS, 5.0, Scale.ABS, 5.0);
    }

    /* @StartRule DrawAfterUnion --> extrude(10) union(-1, Cutter) print(rand()) */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$DrawAfterUnion() {
        Builtins.extrude(10.0);
        Builtins.union(-1, Builtins._$ruleIndex("Default$Cutter()V"));
        Builtins.print(Builtins.rand());
    }

    /* @StartRule DrawAfterSelfUnion --> extrude(10) union(-1, -1) print(rand()) */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$DrawAfterSelfUnion() {
        Builtins.extrude(10.0);
        Builtins.union(-1, -1);
        Builtins.print(Builtins.rand());
    }

    /* @StartRule DrawSecond --> extrude(10) rand() print(rand()) */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$DrawSecond() {
        Builtins.extrude(10.0);
        Builtins.rand();
        Builtins.print(Builtins.rand());
    }

    /* @StartRule DrawFirst --> extrude(10) print(rand()) */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$DrawFirst() {
        Builtins.extrude(10.0);
        Builtins.print(Builtins.rand());
    }

    /* Cutter --> t(5, 5, 5) */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE") })
    public void Default$Cutter() {
        Builtins.t(Scale.ABS, 5.0, Scale.ABS, 5.0, Scale.ABS, 5.0);
    }

    /* Flat --> NIL: the operand's tree keeps no leaf */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE") })
    public void Default$Flat() {
        Builtins.NIL();
    }
}
