import com.ostrell.gc.*;

/* Street selectors end to end: the style's street-width function reads the initial shape's
   "streetWidth" array; the lot is extruded and its walls measured by street side. */
@SRLAnnotations({
    @SRLAnnotation(name = "@_VERSION", types = {'s', 's'}, names = {"srlc", "srl"}, svals = {"2.10", "2023.1"})
})
public class Street {
    public String _$importPrefix;

    public Street(String importPrefix) {
        this._$importPrefix = importPrefix;
    }

    /* streetWidth(edge) = the initial shape's width of that edge (NaN where it has none) */
    public double Default$streetWidth(double edge) {
        return Builtins._$peekFloat(Builtins._$getHandle(Builtins._$getHandle("streetWidth"), edge));
    }

    /* Lot --> extrude(3) print(geometry.area(street.front)) print(geometry.area(street.back))
               print(geometry.area(street.left)) print(geometry.area(street.right))
               print(geometry.area(streetSide)) print(geometry.area(noStreetSide))
               print(geometry.isOriented(street.front)) */
    @SRLAnnotations({ @SRLAnnotation(name = "_$RULE"), @SRLAnnotation(name = "$StartRule") })
    public void Default$Lot() {
        Builtins.extrude(3.0);
        Builtins.print(Builtins.geometry$area(AreaSelector.street$front));
        Builtins.print(Builtins.geometry$area(AreaSelector.street$back));
        Builtins.print(Builtins.geometry$area(AreaSelector.street$left));
        Builtins.print(Builtins.geometry$area(AreaSelector.street$right));
        Builtins.print(Builtins.geometry$area(AreaSelector.streetSide));
        Builtins.print(Builtins.geometry$area(AreaSelector.noStreetSide));
        Builtins.print(Builtins.geometry$isOriented(OrientationSelector.street$front));
    }
}
