import java.lang.reflect.Constructor;
import java.lang.reflect.Method;
import java.nio.file.Files;
import java.nio.file.Paths;

/**
 * Loads the same compiled rule file the interpreter benchmark runs and times its loops in this JVM.
 * Usage: java [-Xint] SpinHarness Spin.srb N. Prints "name hex-bits nanoseconds" per method.
 */
public final class SpinHarness extends ClassLoader {
    private SpinHarness() {
        super(SpinHarness.class.getClassLoader());
    }

    public static void main(String[] args) throws Exception {
        byte[] bytes = Files.readAllBytes(Paths.get(args[0]));
        double n = Double.parseDouble(args[1]);
        Class<?> spin = new SpinHarness().defineClass("Spin", bytes, 0, bytes.length);
        Constructor<?> make = spin.getConstructor(String.class);
        Object instance = make.newInstance("");
        for (String name : new String[] {"spin", "spinCall"}) {
            Method method = spin.getMethod(name, double.class);
            long start = System.nanoTime();
            double result = (Double) method.invoke(instance, n);
            long elapsed = System.nanoTime() - start;
            System.out.println(name + " " + Long.toHexString(Double.doubleToRawLongBits(result)) + " " + elapsed);
        }
    }
}
