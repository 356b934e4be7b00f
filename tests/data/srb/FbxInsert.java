import com.ostrell.gc.*;

/* Many insertions in one tree: Lot makes eight Part shapes, each of which inserts the FBX asset, so a tree's
   derivation decodes the asset on worker threads while an encoder writes the previous tree. */
@SRLAnnotations({
    @SRLAnnotation(name = "@_VERSION", types = {'s', 's'}, names = {"srlc", "srl"}, svals = {"2.10", "2023.1"})
})
public class FbxInsert {
    public String _$importPrefix;

    public FbxInsert(String importPrefix) {
        this._$importPrefix = importPrefix;
    }

    /* @StartRule Lot --> Part Part Part Part Part Part Part Part */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Lot() {
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$Part()V"), 3);
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$Part()V"), 3);
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$Part()V"), 3);
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$Part()V"), 3);
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$Part()V"), 3);
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$Part()V"), 3);
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$Part()V"), 3);
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$Part()V"), 3);
    }

    /* Part --> i("assets/tower.fbx") */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE") })
    public void Default$Part() {
        Builtins.i("assets/tower.fbx");
    }
}
