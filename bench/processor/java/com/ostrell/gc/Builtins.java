package com.ostrell.gc;

/** The one builtin the benchmark's compiled loops call, answering its argument like the interpreter's row. */
public final class Builtins {
    private Builtins() {}

    public static double _$float(double x) {
        return x;
    }
}
