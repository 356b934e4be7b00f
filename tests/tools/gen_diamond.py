#!/usr/bin/env python3
"""Writes the Java sources of a diamond of imports into a folder.

usage: gen_diamond.py OUTDIR LEVELS

Diamond<k> imports Diamond<k+1> through two import fields, "a" and "b" (the
class Diamond<k>$i that both fields hold extends Diamond<k+1>), down to
Diamond<LEVELS-1>, which imports nothing. Each file has one attribute, so the
merged description of Diamond<k> lists 2^(LEVELS-k) - 1 import instances.
"""
import pathlib
import sys

HEADER = """import com.ostrell.gc.*;

@SRLAnnotations({
    @SRLAnnotation(name = "@_VERSION", types = {'s', 's'}, names = {"srlc", "srl"}, svals = {"2.10", "2023.1"})
})
"""


def level(k, last):
    fields = "" if k == last else f"""
    public Diamond{k}$i a;
    public Diamond{k}$i b;
"""
    init = "" if k == last else f"""
        this.a = new Diamond{k}$i(Builtins._$add(importPrefix, "a."));
        this.b = new Diamond{k}$i(Builtins._$add(importPrefix, "b."));"""
    return f"""{HEADER}public class Diamond{k} {{
    public String _$importPrefix;
{fields}
    public Diamond{k}(String importPrefix) {{
        this._$importPrefix = importPrefix;{init}
    }}

    @SRLAnnotations({{ @SRLAnnotation(name = "_$ATTR") }})
    public double Default$width() {{
        return 10.0;
    }}
}}
"""


def wrapper(k):
    return f"""{HEADER}public class Diamond{k}$i extends Diamond{k + 1} {{
    public Diamond{k}$i(String importPrefix) {{
        super(importPrefix);
    }}
}}
"""


def main():
    out = pathlib.Path(sys.argv[1])
    levels = int(sys.argv[2])
    out.mkdir(parents=True, exist_ok=True)
    for k in range(levels):
        (out / f"Diamond{k}.java").write_text(level(k, levels - 1))
        if k < levels - 1:
            (out / f"Diamond{k}$i.java").write_text(wrapper(k))


if __name__ == "__main__":
    main()
