import com.ostrell.gc.*;

/* Geometry, edge-attribute and coordinate queries at the initial shape and its successor. */
@SRLAnnotations({
    @SRLAnnotation(name = "@_VERSION", types = {'s', 's'}, names = {"srlc", "srl"}, svals = {"2.10", "2023.1"})
})
public class GeomQuery {
    public String _$importPrefix;

    public GeomQuery(String importPrefix) {
        this._$importPrefix = importPrefix;
    }

    /* @StartRule Lot --> print(geometry.area()) print(geometry.volume()) print(geometry.boundaryLength())
                          print(geometry.nFaces()) print(geometry.nVertices()) print(geometry.angle(maxSlope))
                          print(getTreeKey()) Child */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Lot() {
        Builtins.print(Builtins.geometry$area());
        Builtins.print(Builtins.geometry$volume());
        Builtins.print(Builtins.geometry$boundaryLength());
        Builtins.print(Builtins.geometry$nFaces());
        Builtins.print(Builtins.geometry$nVertices());
        Builtins.print(Builtins.geometry$angle(AngleSelector.maxSlope));
        Builtins.print(Builtins.getTreeKey());
        Builtins._$createShape(this, Builtins._$ruleIndex("Default$Child()V"), 3);
    }

    /* Child --> print(getTreeKey()) */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE") })
    public void Default$Child() {
        Builtins.print(Builtins.getTreeKey());
    }

    /* Street --> print(edgeAttr.getString("street")) print(edgeAttr.getFloat("street")) */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE") })
    public void Default$Street() {
        Builtins.print(Builtins.edgeAttr$getString("street"));
        Builtins.print(Builtins.edgeAttr$getFloat("street"));
    }

    /* Turn --> rotate(abs, pivot, 0, 90, 0) */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE") })
    public void Default$Turn() {
        Builtins.rotate(Mode.abs, CoordSystem.pivot, 0.0, 90.0, 0.0);
    }

    /* Move --> rotate(abs, pivot, 0, 90, 0) translate(rel, scope, 1, 0, 0) print(getGeoCoord(lat)) */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE") })
    public void Default$Move() {
        Builtins.rotate(Mode.abs, CoordSystem.pivot, 0.0, 90.0, 0.0);
        Builtins.translate(Mode.rel, CoordSystem.scope, 1.0, 0.0, 0.0);
        Builtins.print(Builtins.getGeoCoord(GeoCoordSelector.lat));
    }
}
