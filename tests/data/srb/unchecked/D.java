/* A class named like the descriptor letter D. */
public class D {
    public static double value;
}
