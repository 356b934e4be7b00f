#!/usr/bin/python3
"""Checks rule float texts against their documented properties.

Input lines: the 16 hex digits of a double's bits, a blank, its text.
Prints the first failures and exits 1 when any line fails.
"""
import struct
import sys
from decimal import Decimal, getcontext

getcontext().prec = 1200


def value_of(bits_hex):
    return struct.unpack("<d", struct.pack("<Q", int(bits_hex, 16)))[0]


def problems(x, t):
    if x != x:
        return [] if t == "nan" else ["NaN must read nan"]
    if x in (float("inf"), float("-inf")):
        return [] if t == ("inf" if x > 0 else "-inf") else ["infinity text"]
    if x == 0:
        return [] if t == ("-0" if str(x).startswith("-") else "0") else ["zero text"]
    out = []
    a = abs(x)
    sci = "e" in t
    if sci != (a >= 1e16 or a <= 1e-5):
        out.append("notation")
    if t.endswith(".0"):
        out.append("final .0")
    exact = Decimal(x)
    if sci:
        mantissa, exp = t.split("e")
        digits = exp[1:] if exp.startswith("-") else exp
        if exp.startswith("+") or len(digits) < 2 or not digits.isdigit():
            out.append("exponent form")
        unit = Decimal(10) ** (int(exp) - 15)
        if abs(Decimal(t) - exact) > 3 * unit:
            out.append("scientific value off by more than 3 units of the 16th digit")
    else:
        frac = t.split(".", 1)[1] if "." in t else ""
        if frac.endswith("0"):
            out.append("trailing zero")
        unit = Decimal(10) ** (-len(frac))
        if abs(Decimal(t) - exact) > Decimal("0.6") * unit:
            out.append("positional value off by more than 0.6 units of the last place")
    return out


def main(path):
    failures = 0
    count = 0
    with open(path, encoding="ascii") as f:
        for line in f:
            bits, t = line.split()
            count += 1
            p = problems(value_of(bits), t)
            if p:
                failures += 1
                if failures <= 20:
                    print(f"{bits} {value_of(bits)!r} -> {t}: {', '.join(p)}")
    print(f"{count} texts checked, {failures} failed")
    return 1 if failures or count == 0 else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
