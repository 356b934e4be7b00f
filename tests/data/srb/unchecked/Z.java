/* A class named like the descriptor letter Z. */
public class Z {
}
