import com.ostrell.gc.*;

/* Material queries end to end: the rule prints what the initial shape's geometry material answers. */
@SRLAnnotations({
    @SRLAnnotation(name = "@_VERSION", types = {'s', 's'}, names = {"srlc", "srl"}, svals = {"2.10", "2023.1"})
})
public class MaterialPrint {
    public String _$importPrefix;

    public MaterialPrint(String importPrefix) {
        this._$importPrefix = importPrefix;
    }

    /* @StartRule Lot --> print(material.color.r) print(material.color.g) print(material.color.rgb)
                          print(material.shader) print(material.doubleSided) print(material.opacitymap.cutoff) */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Lot() {
        Builtins.print(Builtins.material$color$r());
        Builtins.print(Builtins.material$color$g());
        Builtins.print(Builtins.material$color$rgb());
        Builtins.print(Builtins.material$shader());
        Builtins.print(Builtins.material$doubleSided());
        Builtins.print(Builtins.material$opacitymap$cutoff());
    }
}
