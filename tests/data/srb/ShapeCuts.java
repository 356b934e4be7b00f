import com.ostrell.gc.*;

/* Footprint, convex split and inner rectangle end to end: Lot raises its footprint by 10 and takes the footprint
   of the solid again, Convex splits the footprint into convex faces, Inner puts the footprint's inner rectangle
   5 above the ground (A) and leaves the remainder where it is (B). */
@SRLAnnotations({
    @SRLAnnotation(name = "@_VERSION", types = {'s', 's'}, names = {"srlc", "srl"}, svals = {"2.10", "2023.1"})
})
public class ShapeCuts {
    public String _$importPrefix;

    public ShapeCuts(String importPrefix) {
        this._$importPrefix = importPrefix;
    }

    /* @StartRule Lot --> extrude(10) footprint() */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Lot() {
        Builtins.extrude(10.0);
        Builtins.footprint();
    }

    /* @StartRule Convex --> convexify() */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Convex() {
        Builtins.convexify();
    }

    /* @StartRule Inner --> innerRectangle(scope) { shape: A | remainder: B } */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Inner() {
        Builtins.innerRectangle(AlignmentMode.scope,
            add(add(Builtins._$createSplitRoot(0),
                    withOpSeq(Builtins._$createSplitNode(InnerRectangle.shape, 0.0, true, 0),
                              Builtins._$ruleIndex("Default$Inner$0()V"))),
                withOpSeq(Builtins._$createSplitNode(InnerRectangle.remainder, 0.0, true, 0),
                          Builtins._$ruleIndex("Default$Inner$1()V"))));
    }

    /* parent after _$addSplitNode(parent, child) */
    public SplitNode add(SplitNode parent, SplitNode child) {
        Builtins._$addSplitNode(parent, child);
        return parent;
    }

    /* node after _$addOpSeq(node, opSeq) */
    public SplitNode withOpSeq(SplitNode node, int opSeq) {
        Builtins._$addOpSeq(node, opSeq);
        return node;
    }

    public void Default$Inner$0() {
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$A()V"), 3);
    }

    public void Default$Inner$1() {
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$B()V"), 3);
    }

    /* A --> t(0, 5, 0) */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE") })
    public void Default$A() {
        Builtins.t(Scale.ABS, 0.0, Scale.ABS, 5.0, Scale.ABS, 0.0);
    }

    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE") })
    public void Default$B() {
    }
}
