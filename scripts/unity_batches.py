#!/usr/bin/env python3
"""Splits the test files of one executable into unity batches.

  unity_batches.py [--size N] <source>...
  unity_batches.py [--size N] --manifest <file>

Prints one line per source, "<batch>\t<source>", batches numbered from 0.
With --manifest, the file holds one line per source, "<group>\t<source>"
(a group being one executable's files), and each group is batched on its own;
it prints "<group>\t<batch>\t<source>". One run then serves a whole build
tree: starting the interpreter once per executable was most of a configure.
Files that compile in one batch share a translation unit, so two files that
define the same file-local name (a helper in an anonymous namespace, a static,
a fixture class) must land in different batches. The scan is deliberately
rough and errs towards seeing a name: a name seen by mistake only costs a
smaller batch, a name missed shows up as a compile error in the batch.

It reads what clang-format leaves at column 0: every declaration at namespace
scope, while bodies are indented. Type aliases may repeat with the same text.
"""
import argparse
import re
import sys

DELIMITER = re.compile(r"[(=\[{;]")
TYPE_DEFINITION = re.compile(r"^(?:template\s*<.*>\s*)?(?:struct|class|union|enum(?:\s+class|\s+struct)?)\s+(\w+)\s*(.?)")
ALIAS = re.compile(r"^(?:template\s*<.*>\s*)?using\s+(\w+)\s*=")
MACRO = re.compile(r"^[A-Z][A-Z0-9_]*$")
RAW_STRING = re.compile(r'(?<![\w"])(?:u8|[uUL])?R"([^()\\\s]{0,16})\((.*?)\)\1"', re.S)
NOT_NAMES = {"static_assert", "decltype", "sizeof", "alignas", "noexcept", "operator", "return", "if", "for",
             "while", "switch", "extern", "main"}


def file_local_names(path):
    """The names a file defines at namespace scope: {name: text} where text is
    the alias's definition for type aliases and None for everything else."""
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
    except OSError:
        return None
    # Raw strings first: the Python of oracle scripts starts its lines at
    # column 0 and names nothing the compiler sees.
    text = RAW_STRING.sub('""', text)
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    names = {}
    for raw in text.split("\n"):
        if not raw or raw[0] in " \t#}{)/\"'":
            continue
        line = re.sub(r"//.*", "", raw).strip()
        if not line or line.startswith(("namespace", "using namespace")):
            continue
        alias = ALIAS.match(line)
        if alias:
            names.setdefault(alias.group(1), " ".join(line.split()))
            continue
        if line.startswith("using "):  # a using-declaration may repeat
            continue
        definition = TYPE_DEFINITION.match(line)
        if definition:
            if definition.group(2) != ";":  # not a forward declaration
                names[definition.group(1)] = None
            continue
        found = DELIMITER.search(line)
        if not found:
            continue
        before = list(re.finditer(r"[A-Za-z_]\w*", line[: found.start()]))
        if not before:
            continue
        name = before[-1].group()
        # A class's static member defined out of line belongs to its class,
        # whose own name is what two files could share.
        if line[: before[-1].start()].rstrip().endswith("::"):
            continue
        if name in NOT_NAMES or "operator" in line[: found.start()]:
            continue
        if found.group() == "(" and MACRO.match(name):  # TEST(...), MATCHER_P(...)
            continue
        names[name] = None
    return names


def clash(a, b):
    for name, text in a.items():
        if name in b and (text is None or b[name] != text):
            return True
    return False


def batches(sources, size):
    """Greedy: each file joins the first batch with room and no clash."""
    groups = []  # [(files, names of each file)]
    result = []
    for source in sources:
        names = file_local_names(source)
        chosen = None
        if names is not None:
            for index, (files, members) in enumerate(groups):
                if len(files) < size and not any(clash(names, other) for other in members):
                    chosen = index
                    break
        if chosen is None:
            groups.append(([], []))
            chosen = len(groups) - 1
        groups[chosen][0].append(source)
        groups[chosen][1].append(names or {})
        result.append((chosen, source))
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--size", type=int, default=8)
    parser.add_argument("--manifest")
    parser.add_argument("sources", nargs="*")
    args = parser.parse_args()
    if bool(args.manifest) == bool(args.sources):
        parser.error("give either sources or --manifest")
    if not args.manifest:
        for batch, source in batches(args.sources, args.size):
            print(f"{batch}\t{source}")
        return 0
    groups = {}  # group -> sources, in the order first seen
    with open(args.manifest, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line:
                group, source = line.split("\t", 1)
                groups.setdefault(group, []).append(source)
    for group, sources in groups.items():
        for batch, source in batches(sources, args.size):
            print(f"{group}\t{batch}\t{source}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
