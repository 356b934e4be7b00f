/* A compiled class without any rule-file annotation: its description is empty. */
public class NoAnnotations {
    public NoAnnotations(String importPrefix) {
    }

    public double Default$plain() {
        return 1.0;
    }
}
