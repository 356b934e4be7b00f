import com.ostrell.gc.*;

/* The main file of an import set: imports Lib as "lib" and hides its attribute width. */
@SRLAnnotations({
    @SRLAnnotation(name = "@_VERSION", types = {'s', 's'}, names = {"srlc", "srl"}, svals = {"2.10", "2023.1"}),
    @SRLAnnotation(name = "_$IMPORTS", types = {'s', 's'}, names = {"fullPrefix", "path"}, svals = {"lib", "/Project/rules/lib.srl"})
})
public class Main {
    public String _$importPrefix;

    @SRLAnnotations({ @SRLAnnotation(name = "@Hidden", types = {'s'}, svals = {"width"}) })
    public Main$lib lib;

    public Main(String importPrefix) {
        this._$importPrefix = importPrefix;
        this.lib = new Main$lib(Builtins._$add(importPrefix, "lib."));
    }

    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Lot() {
        lib.Default$Part();
    }
}
