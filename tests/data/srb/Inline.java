import com.ostrell.gc.*;

/* Inline end to end: unify and append of an extruded lot split along x, a recursion that runs into the nesting
   limit, the random sequence carried through an inline, an inline whose tree keeps no geometry, and an endless
   loop inside an inlined rule for the host's cancel. */
@SRLAnnotations({
    @SRLAnnotation(name = "@_VERSION", types = {'s', 's'}, names = {"srlc", "srl"}, svals = {"2.10", "2023.1"})
})
public class Inline {
    public String _$importPrefix;

    public Inline(String importPrefix) {
        this._$importPrefix = importPrefix;
    }

    /* @StartRule Unify --> extrude(3) inline(unify) { split(x) { ~5: P }* } */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Unify() {
        Builtins.extrude(3.0);
        Builtins._$inlined(InlineCollapseStrategy.unify, Builtins._$ruleIndex("Default$Pieces()V"));
    }

    /* @StartRule Append --> extrude(3) inline(append) { split(x) { ~5: P }* } */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Append() {
        Builtins.extrude(3.0);
        Builtins._$inlined(InlineCollapseStrategy.append, Builtins._$ruleIndex("Default$Pieces()V"));
    }

    /* @StartRule Modify --> extrude(3) inline(modify) { split(x) { ~5: P }* } */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Modify() {
        Builtins.extrude(3.0);
        Builtins._$inlined(InlineCollapseStrategy.modify, Builtins._$ruleIndex("Default$Pieces()V"));
    }

    /* @StartRule Recompose --> extrude(3) inline(recompose) { split(x) { ~5: P }* } */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Recompose() {
        Builtins.extrude(3.0);
        Builtins._$inlined(InlineCollapseStrategy.recompose, Builtins._$ruleIndex("Default$Pieces()V"));
    }

    /* @StartRule Moved --> extrude(3) inline(modify) { split(x) { 5: P | 5: Up | ~5: P } } with Up --> t(0, 1, 0) */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Moved() {
        Builtins.extrude(3.0);
        Builtins._$inlined(InlineCollapseStrategy.modify, Builtins._$ruleIndex("Default$Moved$0()V"));
    }

    public void Default$Moved$0() {
        Builtins.split(SplitAxis.x,
            add(add(add(Builtins._$createSplitNode(Scale.ABS, 0.0, false, 1),
                        withOpSeq(Builtins._$createSplitNode(Scale.ABS, 5.0, false, 0),
                                  Builtins._$ruleIndex("Default$Pieces$0()V"))),
                    withOpSeq(Builtins._$createSplitNode(Scale.ABS, 5.0, false, 0),
                              Builtins._$ruleIndex("Default$Moved$1()V"))),
                withOpSeq(Builtins._$createSplitNode(Scale.FLT, 5.0, false, 0),
                          Builtins._$ruleIndex("Default$Pieces$0()V"))));
    }

    public void Default$Moved$1() {
        Builtins.t(Scale.ABS, 0.0, Scale.ABS, 1.0, Scale.ABS, 0.0);
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$P()V"), 3);
    }

    /* @StartRule TrackedAppend --> extrude(3) inline(modify) { inline(append) { } } */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$TrackedAppend() {
        Builtins.extrude(3.0);
        Builtins._$inlined(InlineCollapseStrategy.modify, Builtins._$ruleIndex("Default$TrackedAppend$0()V"));
    }

    public void Default$TrackedAppend$0() {
        Builtins._$inlined(InlineCollapseStrategy.append, Builtins._$ruleIndex("Default$Still$0()V"));
    }

    public void Default$Pieces() {
        Builtins.split(SplitAxis.x,
            add(Builtins._$createSplitNode(Scale.ABS, 0.0, true, 1),
                withOpSeq(Builtins._$createSplitNode(Scale.FLT, 5.0, false, 0),
                          Builtins._$ruleIndex("Default$Pieces$0()V"))));
    }

    public void Default$Pieces$0() {
        Builtins.print("P");
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$P()V"), 3);
    }

    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE") })
    public void Default$P() {
    }

    /* @StartRule Rec --> print("R") inline(append) { Rec } */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Rec() {
        Builtins.print("R");
        Builtins._$inlined(InlineCollapseStrategy.append, Builtins._$ruleIndex("Default$Rec$0()V"));
    }

    public void Default$Rec$0() {
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$Rec()V"), 3);
    }

    /* @StartRule Draw --> inline(append) { rand() rand() rand() } print(rand()) */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Draw() {
        Builtins._$inlined(InlineCollapseStrategy.append, Builtins._$ruleIndex("Default$Draw$0()V"));
        Builtins.print(Builtins.rand());
    }

    public void Default$Draw$0() {
        Builtins.rand();
        Builtins.rand();
        Builtins.rand();
    }

    /* @StartRule DrawSelf --> rand() rand() rand() print(rand()) */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$DrawSelf() {
        Builtins.rand();
        Builtins.rand();
        Builtins.rand();
        Builtins.print(Builtins.rand());
    }

    /* @StartRule Still --> inline(append) { } print(rand()) */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Still() {
        Builtins._$inlined(InlineCollapseStrategy.append, Builtins._$ruleIndex("Default$Still$0()V"));
        Builtins.print(Builtins.rand());
    }

    public void Default$Still$0() {
    }

    /* @StartRule Plain --> print(rand()) */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Plain() {
        Builtins.print(Builtins.rand());
    }

    /* @StartRule Empty --> inline(unify) { print("in") report("n", 1) NIL } print("out") */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Empty() {
        Builtins._$inlined(InlineCollapseStrategy.unify, Builtins._$ruleIndex("Default$Empty$0()V"));
        Builtins.print("out");
    }

    public void Default$Empty$0() {
        Builtins.print("in");
        Builtins.report("n", 1.0);
        Builtins.NIL();
    }

    /* @StartRule Spin --> inline(append) { while (true) {} } */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Spin() {
        Builtins._$inlined(InlineCollapseStrategy.append, Builtins._$ruleIndex("Default$Spin$0()V"));
    }

    public void Default$Spin$0() {
        double x;
        x = 0.0;
        while (x == x) {
            x = x + 1.0;
        }
        Builtins.print(x);
    }

    /* @StartRule Fan --> inline(append) { Fan Fan Fan Fan Fan Fan Fan Fan Fan Fan }: ten more inlines per level, which
       only the nesting limit and the host's cancel bound */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Fan() {
        Builtins._$inlined(InlineCollapseStrategy.append, Builtins._$ruleIndex("Default$Fan$0()V"));
    }

    public void Default$Fan$0() {
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$Fan()V"), 3);
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$Fan()V"), 3);
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$Fan()V"), 3);
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$Fan()V"), 3);
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$Fan()V"), 3);
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$Fan()V"), 3);
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$Fan()V"), 3);
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$Fan()V"), 3);
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$Fan()V"), 3);
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$Fan()V"), 3);
    }

    /* @StartRule Final --> print("final") */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Final() {
        Builtins.print("final");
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
}
