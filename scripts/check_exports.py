#!/usr/bin/python3
"""Checks the dynamic symbol tables of the project's libraries.

  check_exports.py core <lib>      every strong export belongs to our namespaces
  check_exports.py plugin <lib>... a plug-in exports its four entry points only

Strong symbols (T, D, B, R) of the core must belong to vrd, vrdx, util or
CoreToolbox (their vtables and typeinfo included). Weak instantiations of std
and Boost templates over our exported types are tolerated, but no symbol of a
linked third-party library may show.
"""
import re
import subprocess
import sys

OUR_NAMESPACES = ("vrd::", "vrdx::", "util::", "CoreToolbox::")
SPECIAL_PREFIXES = ("typeinfo for ", "typeinfo name for ", "vtable for ",
                    "VTT for ", "construction vtable for ", "guard variable for ",
                    "non-virtual thunk to ", "virtual thunk to ")
FOREIGN = re.compile(r"^(CGAL::|GDAL|OGR|CPL|cpl_|gdal|proj_|png_|jpeg_|TIFF|xml|tinyxml2::)")
REQUIRED_CORE = ("typeinfo for vrdx::StatusException", "typeinfo for util::RuntimeErrorST",
                 "CoreToolbox::PolygonOps::computeOffset(float, float const*, unsigned long)",
                 "CoreToolbox::PolygonOps::computeSkeleton(float const*, unsigned long)",
                 "CoreToolbox::PolygonOps::convexify(float*, unsigned long)",
                 "CoreToolbox::PolygonOps::deleteVector(std::vector<float, std::allocator<float> > const*)")
PLUGIN_ENTRY_POINTS = {"registerExtensionFactories", "unregisterExtensionFactories",
                       "getVersionMajor", "getVersionMinor"}


def dynamic_symbols(path):
    out = subprocess.run(["nm", "-D", "--defined-only", "-C", path],
                         check=True, capture_output=True, text=True).stdout
    for line in out.splitlines():
        parts = line.split(" ", 2)
        if len(parts) == 3:
            yield parts[1], parts[2]


def strip_special(name):
    for prefix in SPECIAL_PREFIXES:
        if name.startswith(prefix):
            return name[len(prefix):]
    return name


# ASan's ODR indicators of exported globals: "__odr_asan." + mangled name.
ASAN_ODR = re.compile(r"^__odr_asan\._ZN(3vrd|4vrdx|4util|11CoreToolbox)")


def is_ours(name):
    if ASAN_ODR.match(name):
        return True
    bare = strip_special(name)
    # Functions answering templates of ours ("std::vector<vrd::X> vrd::f()")
    # start with the return type; look at the qualified name before "(".
    head = bare.split("(", 1)[0]
    return bare.startswith(OUR_NAMESPACES) or any(
        re.search(r"(^|[ *&])" + re.escape(ns), head) for ns in OUR_NAMESPACES)


def check_core(path):
    errors = []
    names = set()
    for kind, name in dynamic_symbols(path):
        names.add(name)
        if FOREIGN.search(strip_special(name)):
            errors.append(f"third-party symbol exported: {kind} {name}")
        elif kind in "TDBR" and not is_ours(name):
            errors.append(f"strong symbol outside our namespaces: {kind} {name}")
    for required in REQUIRED_CORE:
        if required not in names:
            errors.append(f"missing export: {required}")
    return errors


def check_plugin(path):
    errors = []
    found = set()
    for kind, name in dynamic_symbols(path):
        if kind in "uU" or name not in PLUGIN_ENTRY_POINTS:
            errors.append(f"unexpected export: {kind} {name}")
        else:
            found.add(name)
    for missing in sorted(PLUGIN_ENTRY_POINTS - found):
        errors.append(f"missing entry point: {missing}")
    return errors


def main(argv):
    if len(argv) < 3 or argv[1] not in ("core", "plugin"):
        print(__doc__)
        return 2
    failed = False
    for path in argv[2:]:
        errors = check_core(path) if argv[1] == "core" else check_plugin(path)
        for e in errors:
            print(f"{path}: {e}")
        failed |= bool(errors)
    print("exports ok" if not failed else "exports FAILED")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
