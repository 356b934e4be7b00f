import com.ostrell.gc.*;

/* setback, setbackToArea and shapeL/U/O on a footprint, end to end. Every successor prints its name and its area
   ("Yard 40") and ends as a leaf. */
@SRLAnnotations({
    @SRLAnnotation(name = "@_VERSION", types = {'s', 's'}, names = {"srlc", "srl"}, svals = {"2.10", "2023.1"})
})
public class Setback {
    public String _$importPrefix;

    public Setback(String importPrefix) {
        this._$importPrefix = importPrefix;
    }

    /* @StartRule Lot --> setback(2) { front: Yard | remainder: Building } */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Lot() {
        Builtins.setback(2.0, add(add(Builtins._$createSplitRoot(0), entry(com.ostrell.gc.Setback.front, true, Builtins._$ruleIndex("Default$Yard()V"))),
                                  entry(com.ostrell.gc.Setback.remainder, true, Builtins._$ruleIndex("Default$Building()V"))));
    }

    /* @StartRule TwoRemainders --> setback(2) { front: Yard | remainder: Building | remainder: Garden } */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$TwoRemainders() {
        Builtins.setback(2.0, add(add(add(Builtins._$createSplitRoot(0),
                                          entry(com.ostrell.gc.Setback.front, true, Builtins._$ruleIndex("Default$Yard()V"))),
                                      entry(com.ostrell.gc.Setback.remainder, true, Builtins._$ruleIndex("Default$Building()V"))),
                                  entry(com.ostrell.gc.Setback.remainder, true, Builtins._$ruleIndex("Default$Garden()V"))));
    }

    /* @StartRule AllFirst --> setback(2) { all: Ring | front: Yard | remainder: Building } */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$AllFirst() {
        Builtins.setback(2.0, add(add(add(Builtins._$createSplitRoot(0),
                                          entry(com.ostrell.gc.Setback.all, true, Builtins._$ruleIndex("Default$Ring()V"))),
                                      entry(com.ostrell.gc.Setback.front, true, Builtins._$ruleIndex("Default$Yard()V"))),
                                  entry(com.ostrell.gc.Setback.remainder, true, Builtins._$ruleIndex("Default$Building()V"))));
    }

    /* @StartRule Sides --> setback(2) { side: Yard | remainder= Building }: one successor per side strip */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Sides() {
        Builtins.setback(2.0, add(add(Builtins._$createSplitRoot(0), entry(com.ostrell.gc.Setback.all, true, Builtins._$ruleIndex("Default$Yard()V"))),
                                  entry(com.ostrell.gc.Setback.remainder, false, Builtins._$ruleIndex("Default$Building()V"))));
    }

    /* @StartRule Short --> setback([3]) { all: Yard | remainder: Building }: the missing edges stay */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Short() {
        Builtins.setback(Builtins._$createSequenceFloatArray(3.0, 3.0),
                         add(add(Builtins._$createSplitRoot(0), entry(com.ostrell.gc.Setback.all, true, Builtins._$ruleIndex("Default$Yard()V"))),
                             entry(com.ostrell.gc.Setback.remainder, true, Builtins._$ruleIndex("Default$Building()V"))));
    }

    /* @StartRule Long --> setback([1, 2, 3, 4, 5]) { all: Yard | remainder: Building } */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Long() {
        Builtins.setback(Builtins._$createSequenceFloatArray(1.0, 5.0),
                         add(add(Builtins._$createSplitRoot(0), entry(com.ostrell.gc.Setback.all, true, Builtins._$ruleIndex("Default$Yard()V"))),
                             entry(com.ostrell.gc.Setback.remainder, true, Builtins._$ruleIndex("Default$Building()V"))));
    }

    /* @StartRule BadUV --> setback(2, 10) { front: Yard | remainder: Building } */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$BadUV() {
        Builtins.setback(2.0, 10.0,
                         add(add(Builtins._$createSplitRoot(0), entry(com.ostrell.gc.Setback.front, true, Builtins._$ruleIndex("Default$Yard()V"))),
                             entry(com.ostrell.gc.Setback.remainder, true, Builtins._$ruleIndex("Default$Building()V"))));
    }

    /* @StartRule NegativeUV --> setback(2, -1) { front: Yard | remainder: Building } */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$NegativeUV() {
        Builtins.setback(2.0, -1.0,
                         add(add(Builtins._$createSplitRoot(0), entry(com.ostrell.gc.Setback.front, true, Builtins._$ruleIndex("Default$Yard()V"))),
                             entry(com.ostrell.gc.Setback.remainder, true, Builtins._$ruleIndex("Default$Building()V"))));
    }

    /* @StartRule HugeUV --> setback(2, 1e300) { front: Yard | remainder: Building } */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$HugeUV() {
        Builtins.setback(2.0, 1e300, frontAndRest());
    }

    /* @StartRule NaNUV --> setback(2, nan) { front: Yard | remainder: Building } */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$NaNUV() {
        Builtins.setback(2.0, Double.NaN, frontAndRest());
    }

    /* { front: Yard | remainder: Building } */
    public SplitNode frontAndRest() {
        return add(add(Builtins._$createSplitRoot(0), entry(com.ostrell.gc.Setback.front, true, Builtins._$ruleIndex("Default$Yard()V"))),
                   entry(com.ostrell.gc.Setback.remainder, true, Builtins._$ruleIndex("Default$Building()V")));
    }

    /* @StartRule TinyArea --> setbackToArea(0.005) { all: Yard | remainder: Building } */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$TinyArea() {
        Builtins.setbackToArea(0.005,
                               add(add(Builtins._$createSplitRoot(0), entry(com.ostrell.gc.Setback.all, true, Builtins._$ruleIndex("Default$Yard()V"))),
                                   entry(com.ostrell.gc.Setback.remainder, true, Builtins._$ruleIndex("Default$Building()V"))));
    }

    /* @StartRule ToArea --> setbackToArea(100) { all: Yard | remainder: Building } */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$ToArea() {
        Builtins.setbackToArea(100.0,
                               add(add(Builtins._$createSplitRoot(0), entry(com.ostrell.gc.Setback.all, true, Builtins._$ruleIndex("Default$Yard()V"))),
                                   entry(com.ostrell.gc.Setback.remainder, true, Builtins._$ruleIndex("Default$Building()V"))));
    }

    /* @StartRule Capped --> setbackToArea(50, [0, 1, 2, 3], [1, 2, 3, 4]) { all: Yard | remainder: Building } */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Capped() {
        Builtins.setbackToArea(50.0, Builtins._$createSequenceFloatArray(0.0, 3.0), Builtins._$createSequenceFloatArray(1.0, 4.0),
                               add(add(Builtins._$createSplitRoot(0), entry(com.ostrell.gc.Setback.all, true, Builtins._$ruleIndex("Default$Yard()V"))),
                                   entry(com.ostrell.gc.Setback.remainder, true, Builtins._$ruleIndex("Default$Building()V"))));
    }

    /* @StartRule Pred --> setback(2) { pred(componentIsOriented(front)): Yard | remainder: Building } */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Pred() {
        Builtins.setback(2.0, add(add(Builtins._$createSplitRoot(0), predicate()),
                                  entry(com.ostrell.gc.Setback.remainder, true, Builtins._$ruleIndex("Default$Building()V"))));
    }

    /* pred(componentIsOriented(front)): Yard */
    public SplitNode predicate() {
        SplitNode node = Builtins._$createSplitNode(com.ostrell.gc.Setback.pred,
            Builtins._$ruleIndex("Default$Pred$pred0(Lcom/ostrell/gc/CompBlindData;)Z"), true, 0);
        Builtins._$addOpSeq(node, Builtins._$ruleIndex("Default$Yard()V"));
        return node;
    }

    /* @StartRule ShapeL --> shapeL(3, 2) { shape: Band | remainder: Building } */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$ShapeL() {
        Builtins.shapeL(3.0, 2.0, add(add(Builtins._$createSplitRoot(0), band()), rest()));
    }

    /* @StartRule ShapeO --> shapeO(1, 1, 1, 1) { shape: Band | remainder: Building } */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$ShapeO() {
        Builtins.shapeO(1.0, 1.0, 1.0, 1.0, add(add(Builtins._$createSplitRoot(0), band()), rest()));
    }

    /* @StartRule ShapeU --> shapeU(2, 0, 1) { shape: Band | remainder: Building }: no strip on the right */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$ShapeU() {
        Builtins.shapeU(2.0, 0.0, 1.0, add(add(Builtins._$createSplitRoot(0), band()), rest()));
    }

    /* @StartRule ShapeOnly --> shapeL(3, 2) { shape: Band | shape: Garden } */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$ShapeOnly() {
        Builtins.shapeL(3.0, 2.0, add(add(Builtins._$createSplitRoot(0), band()), garden()));
    }

    /* shape: Garden */
    public SplitNode garden() {
        SplitNode node = Builtins._$createSplitNode(ShapeLUO.shape, 0.0, true, 0);
        Builtins._$addOpSeq(node, Builtins._$ruleIndex("Default$Garden()V"));
        return node;
    }

    /* shape: Band */
    public SplitNode band() {
        SplitNode node = Builtins._$createSplitNode(ShapeLUO.shape, 0.0, true, 0);
        Builtins._$addOpSeq(node, Builtins._$ruleIndex("Default$Band()V"));
        return node;
    }

    /* remainder: Building */
    public SplitNode rest() {
        SplitNode node = Builtins._$createSplitNode(ShapeLUO.remainder, 0.0, true, 0);
        Builtins._$addOpSeq(node, Builtins._$ruleIndex("Default$Building()V"));
        return node;
    }

    /* @StartRule Perimeter --> splitAndSetbackPerimeter(0) { 10 : 3 : Yard | ... (six parts) } { remainder: Building } */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Perimeter() {
        Builtins.splitAndSetbackPerimeter(Scale.ABS, 0.0, sixParts(), perimeterRest());
    }

    /* @StartRule PerimeterOffset --> splitAndSetbackPerimeter(5) with the same parts: the cut part wraps */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$PerimeterOffset() {
        Builtins.splitAndSetbackPerimeter(Scale.ABS, 5.0, sixParts(), perimeterRest());
    }

    /* @StartRule PerimeterMasked --> splitAndSetbackPerimeter(0, 0, [face 0's four edges]) with the same parts:
       a second face without selected edges goes to the remainder alone */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$PerimeterMasked() {
        Builtins.splitAndSetbackPerimeter(Scale.ABS, 0.0, 0.0,
            Builtins._$createArray(new boolean[] { true, true, true, true, false, false, false, false }, 1),
            sixParts(), perimeterRest());
    }

    /* six parts of 10, each set back by 3 */
    public SplitNode sixParts() {
        return add(add(add(add(add(add(Builtins._$createSplitNode(Scale.ABS, 0.0, false, 1),
            part()), part()), part()), part()), part()), part());
    }

    /* 10 : 3 : Yard */
    public SplitNode part() {
        SplitNode node = Builtins._$createSplitNode(Scale.ABS, 10.0, 3.0, false, 0);
        Builtins._$addOpSeq(node, Builtins._$ruleIndex("Default$Yard()V"));
        return node;
    }

    /* { remainder: Building } of the perimeter split */
    public SplitNode perimeterRest() {
        SplitNode node = Builtins._$createSplitNode(Scale.ABS, 0.0, false, 0);
        Builtins._$addOpSeq(node, Builtins._$ruleIndex("Default$Building()V"));
        return add(Builtins._$createSplitNode(Scale.ABS, 0.0, false, 1), node);
    }

    public boolean Default$Pred$pred0(CompBlindData c) {
        return Builtins._$componentIsOriented(c, com.ostrell.gc.Setback.front);
    }

    public void Default$Yard() { named("Yard"); }
    public void Default$Building() { named("Building"); }
    public void Default$Garden() { named("Garden"); }
    public void Default$Ring() { named("Ring"); }
    public void Default$Band() { named("Band"); }

    /* prints "<name> <area>" and ends as a leaf */
    public void named(String name) {
        Builtins.print(Builtins._$add(Builtins._$add(name, " "), Builtins.geometry$area(AreaSelector.all)));
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$Leaf()V"), 3);
    }

    /* an entry whose successor is opSeq; separate is ':' and its opposite '=' */
    public SplitNode entry(com.ostrell.gc.Setback selector, boolean separate, int opSeq) {
        SplitNode node = Builtins._$createSplitNode(selector, 0.0, separate, 0);
        Builtins._$addOpSeq(node, opSeq);
        return node;
    }

    /* parent after _$addSplitNode(parent, child) */
    public SplitNode add(SplitNode parent, SplitNode child) {
        Builtins._$addSplitNode(parent, child);
        return parent;
    }

    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE") })
    public void Default$Leaf() {
    }
}
