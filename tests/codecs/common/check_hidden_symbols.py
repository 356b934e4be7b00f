#!/usr/bin/env python3
"""Checks that a codec library archive keeps its own symbols hidden.

Every plug-in links its own copy of a codec library; a symbol of ours with
default visibility would let one plug-in's copy interpose another's. Only
instantiations of namespace std and __gnu_cxx templates may stay default (the
standard library declares them so; the plug-ins' version script makes them
local). No symbol may be STB_GNU_UNIQUE, which would keep a plug-in loaded.

Usage: check_hidden_symbols.py ARCHIVE
"""

import subprocess
import sys

ALLOWED_DEFAULT = ("std::", "__gnu_cxx::", "typeinfo for std::", "typeinfo name for std::",
                   "vtable for std::", "guard variable for std::")


def function_name(readable):
    """The qualified name of a demangled symbol, without the return type that a
    template shows first; a decltype return type holds parentheses of its own."""
    if readable.startswith("decltype ("):
        depth = 0
        for index, char in enumerate(readable[len("decltype "):], len("decltype ")):
            depth += {"(": 1, ")": -1}.get(char, 0)
            if depth == 0:
                readable = readable[index + 1:].lstrip()
                break
    return readable.split("(")[0]


def main(archive):
    table = subprocess.run(["readelf", "-sW", archive], capture_output=True, text=True, check=True).stdout
    problems = []
    defined = 0
    for line in table.splitlines():
        fields = line.split()
        if len(fields) < 8 or not fields[0].endswith(":"):
            continue
        bind, visibility, section, name = fields[4], fields[5], fields[6], fields[7]
        if bind == "UNIQUE":
            problems.append("unique symbol " + name)
        if bind not in ("GLOBAL", "WEAK") or section == "UND":
            continue
        defined += 1
        if visibility == "HIDDEN":
            continue
        readable = subprocess.run(["c++filt", name], capture_output=True, text=True, check=True).stdout.strip()
        # A template of std instantiated with our types starts with its return type.
        plain = function_name(readable)
        ours = "common::" in readable
        if ours or not any(plain.startswith(p) or (" " + p) in plain for p in ALLOWED_DEFAULT):
            problems.append("%s visibility %s" % (readable, visibility))
    if defined == 0:
        problems.append("no defined symbols in " + archive)
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
