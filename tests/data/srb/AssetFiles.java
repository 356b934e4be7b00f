import com.ostrell.gc.*;

/* Files, tables and asset queries of a rule package, and a split pattern kept in a static field. */
@SRLAnnotations({
    @SRLAnnotation(name = "@_VERSION", types = {'s', 's'}, names = {"srlc", "srl"}, svals = {"2.10", "2023.1"})
})
public class AssetFiles {
    public String _$importPrefix;
    public static SplitNode pattern;

    public AssetFiles(String importPrefix) {
        this._$importPrefix = importPrefix;
    }

    /* @StartRule Lot --> print(fileExists("builtin:cube")) print(fileSearch("Ext=csv")) print(readTextFile("readme.txt"))
                          print(readFloatTable("t.csv")) print(assetInfo("builtin:cube", sx))
                          print(assetNamingInfo("g.obj", g)) print(readStringTable("t2.csv"))
                          split(x) { 1 : X | ~1 : Y | 0.5 : X }* kept in a static, Child */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Lot() {
        SplitNode root;
        SplitNode a;
        SplitNode b;
        SplitNode c;
        Builtins.print(Builtins.fileExists("builtin:cube"));
        Builtins.print(Builtins.fileSearch("Ext=csv"));
        Builtins.print(Builtins.readTextFile("readme.txt"));
        Builtins.print(Builtins.readFloatTable("t.csv"));
        Builtins.print(Builtins.assetInfo("builtin:cube", AttributeSelector.sx));
        Builtins.print(Builtins.assetNamingInfo("g.obj", NamingAttributeSelector.g));
        Builtins.print(Builtins.readStringTable("t2.csv"));
        root = Builtins._$createSplitRoot(0);
        a = Builtins._$createSplitNode(Scale.ABS, 1.0, false, 0);
        b = Builtins._$createSplitNode(Scale.FLT, 1.0, false, 0);
        c = Builtins._$createSplitNode(Scale.REL, 0.5, false, 0);
        Builtins._$addOpSeq(b, 1);
        Builtins._$addSplitNode(root, a);
        Builtins._$addSplitNode(root, b);
        Builtins._$addSplitNode(root, c);
        pattern = root;
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$Child()V"), 3);
    }

    /* Child --> the kept pattern gets one more entry: an empty static ends the run */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE") })
    public void Default$Child() {
        Builtins._$addSplitNode(pattern, Builtins._$createSplitNode(Scale.REL, 0.5, false, 0));
        Builtins.print("pattern kept");
    }

    /* Null --> a null pattern node from the rule's code ends the run instead of being dereferenced */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE") })
    public void Default$Null() {
        Builtins._$addSplitNode(null, Builtins._$createSplitNode(Scale.REL, 0.5, false, 0));
        Builtins.print("not reached");
    }
}
