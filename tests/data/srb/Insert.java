import com.ostrell.gc.*;

/* Insertion end to end: Lot inserts the box asset into its footprint and textures it with an RGBA image, Cyl
   inserts a sized cylinder primitive, Missing inserts an asset that the resolve map lacks, AlongUV lays the box
   along unit uv cells of the footprint and BadUVSet asks for a uv set that does not exist. */
@SRLAnnotations({
    @SRLAnnotation(name = "@_VERSION", types = {'s', 's'}, names = {"srlc", "srl"}, svals = {"2.10", "2023.1"})
})
public class Insert {
    public String _$importPrefix;

    public Insert(String importPrefix) {
        this._$importPrefix = importPrefix;
    }

    /* @StartRule Lot --> i("assets/box.obj") texture("assets/rgba.png") */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Lot() {
        Builtins.i("assets/box.obj");
        Builtins.texture("assets/rgba.png");
    }

    /* @StartRule Cyl --> primitiveCylinder(16, 1, 3) */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Cyl() {
        Builtins.primitiveCylinder(16.0, 1.0, 3.0);
    }

    /* @StartRule Missing --> i("nothing.obj") */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Missing() {
        Builtins.i("nothing.obj");
    }

    /* @StartRule AlongUV --> setupProjection(0, scope.xz, 1, 1) projectUV(0) insertAlongUV(0, "assets/box.obj", 0.5) */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$AlongUV() {
        Builtins.setupProjection(0.0, PrjAxesSelector.scope$xz, Scale.ABS, 1.0, Scale.ABS, 1.0);
        Builtins.projectUV(0.0);
        Builtins.insertAlongUV(0.0, "assets/box.obj", 0.5);
    }

    /* @StartRule BadUVSet --> insertAlongUV(10, "assets/box.obj", 0.5) */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$BadUVSet() {
        Builtins.insertAlongUV(10.0, "assets/box.obj", 0.5);
    }
}
