"""Tests of scripts/check_layering.py on fixture trees that break the layering on purpose."""

import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.environ.get("VRD_LAYER_CHECK", os.path.join(HERE, "..", "..", "scripts", "check_layering.py"))
FIXTURE = os.path.join(HERE, "fixture")


def run_check(manifest, root, doc=None):
    command = [sys.executable, CHECK, "--manifest", manifest, "--root", root]
    if doc:
        command += ["--doc", doc]
    result = subprocess.run(command, capture_output=True, text=True, timeout=60)
    return result.returncode, result.stdout, result.stderr


def manifest_text(rows):
    return "".join("\t".join(row) + "\n" for row in rows)


class TemporaryTree:
    """A source tree in a temporary folder: {relative path: text}, plus its manifest."""

    def __init__(self, files, rows):
        self.files = files
        self.rows = rows

    def __enter__(self):
        self.folder = tempfile.TemporaryDirectory()
        root = self.folder.name
        for path, text in self.files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as stream:
                stream.write(textwrap.dedent(text))
        self.manifest = os.path.join(root, "components.tsv")
        with open(self.manifest, "w", encoding="utf-8") as stream:
            stream.write(manifest_text(self.rows))
        self.root = root
        return self

    def __exit__(self, *exc):
        self.folder.cleanup()

    def check(self, doc_text=None):
        doc = None
        if doc_text is not None:
            doc = os.path.join(self.root, "CONTRIBUTING.md")
            with open(doc, "w", encoding="utf-8") as stream:
                stream.write(textwrap.dedent(doc_text))
        return run_check(self.manifest, self.root, doc)


def component(name, folder, sources="", depends=""):
    return ("component", name, folder, sources, depends)


def codec(name, folder, sources="", depends=""):
    return ("codec", name, folder, sources, depends)


def plugin(name, folder, sources="$<TARGET_OBJECTS:objects>"):
    return ("plugin", name, folder, sources, "")


class CheckedInFixture(unittest.TestCase):
    # Test that a private header including a component its owner does not declare fails with file, line and both
    # components named.
    def test_undeclared_include_in_private_header_fails(self):
        code, out, err = run_check(os.path.join(FIXTURE, "undeclared.tsv"), FIXTURE)
        self.assertEqual(1, code, err)
        self.assertEqual(
            [
                "core/top/TopDetail.h:3: component 'top' includes \"core/mid/Mid.h\" of component 'mid', "
                "which is not among its DEPENDS",
                "check_layering: 1 violation(s)",
            ],
            err.splitlines(),
        )
        self.assertEqual("", out)

    # Test that the same tree passes once the dependency is declared, a lower component being reached through the
    # declared one, and that the order is printed lowest first.
    def test_declared_dependency_passes_and_prints_order(self):
        code, out, err = run_check(os.path.join(FIXTURE, "declared.tsv"), FIXTURE)
        self.assertEqual(0, code, err)
        self.assertEqual(["Components, lowest layer first:", "  base", "  mid", "  top"], out.splitlines())


# One tree per case: the files, the manifest rows and the lines the check must print on standard error.
VIOLATIONS = [
    (
        "upward include names the reverse dependency",
        {
            "core/low/Low.cpp": '#include "core/high/High.h"\n',
            "core/high/High.h": "#pragma once\n",
            "core/high/High.cpp": '#include "core/low/Low.h"\n',
            "core/low/Low.h": "#pragma once\n",
        },
        [component("low", "core/low", "Low.cpp"), component("high", "core/high", "High.cpp", "vrd_core_low")],
        [
            "core/low/Low.cpp:1: component 'low' includes \"core/high/High.h\" of component 'high', "
            "which lies above it ('high' depends on 'low')"
        ],
    ),
    (
        "cycle in DEPENDS",
        {"core/a/A.cpp": "", "core/b/B.cpp": "", "core/c/C.cpp": ""},
        [
            component("a", "core/a", "A.cpp", "vrd_core_b"),
            component("b", "core/b", "B.cpp", "vrd_core_c"),
            component("c", "core/c", "C.cpp", "vrd_core_a"),
        ],
        ["DEPENDS form a cycle: a -> b -> c -> a"],
    ),
    (
        "plug-in includes a core header",
        {
            "core/low/Low.h": "#pragma once\n",
            "core/low/Low.cpp": "",
            "plug/Plugin.cpp": '#include "plug/Helper.h"\n#include "vrd/Public.h"\n#include "core/low/Low.h"\n',
            "plug/Helper.h": "#pragma once\n",
            "include/vrd/Public.h": "#pragma once\n",
        },
        [component("low", "core/low", "Low.cpp"), plugin("plug", "plug")],
        [
            "plug/Plugin.cpp:3: plug-in 'plug' includes \"core/low/Low.h\" of component 'low'; "
            "a plug-in includes only public headers (include/), its own folder and codec libraries"
        ],
    ),
    (
        "core includes a plug-in",
        {"core/low/Low.cpp": '#include "plug/Helper.h"\n', "plug/Helper.h": "#pragma once\n"},
        [component("low", "core/low", "Low.cpp"), plugin("plug", "plug")],
        [
            "core/low/Low.cpp:1: component 'low' includes \"plug/Helper.h\" of plug-in 'plug'; "
            "the core never includes a plug-in"
        ],
    ),
    (
        "headers of a folder shared by two components belong to the source of the same name",
        {
            "core/run/Base.cpp": '#include "core/run/Base.h"\n#include "Frame.h"\n',
            "core/run/Base.h": "#pragma once\n",
            "core/run/Frame.cpp": '#include "core/run/Frame.h"\n#include "core/run/Base.h"\n',
            "core/run/Frame.h": "#pragma once\n",
        },
        [component("run", "core/run", "Base.cpp"), component("run_frame", "core/run", "Frame.cpp", "vrd_core_run")],
        [
            "core/run declares more than one component: 'run', 'run_frame'; give each its own folder",
            "core/run/Base.cpp:2: component 'run' includes \"Frame.h\" of component 'run_frame', "
            "which lies above it ('run_frame' depends on 'run')",
        ],
    ),
    (
        "a folder not named after its component, in core, util and codecs",
        {
            "core/errorframe/F.cpp": "",
            "util/strings/T.cpp": "",
            "codecs/png/P.cpp": "",
            "util/text/U.cpp": "",
            "codecs/gltf/gltfio/G.cpp": "",
            "codecs/gltf/gltfio/io/I.cpp": "",
        },
        [
            component("frame", "core/errorframe", "F.cpp"),
            component("util_text", "util/strings", "T.cpp"),
            component("text", "util/text", "U.cpp"),
            codec("codecs_image", "codecs/png", "P.cpp"),
            codec("codecs_gltfio", "codecs/gltf/gltfio", "G.cpp"),
            codec("codecs_gltf_io", "codecs/gltf/gltfio/io", "I.cpp"),
        ],
        [
            "codec library 'codecs_gltfio' is declared in codecs/gltf/gltfio; its folder must carry its name "
            "(codecs/gltfio)",
            "codec library 'codecs_gltf_io' is declared in codecs/gltf/gltfio/io; its folder must carry its name "
            "(codecs/gltf_io)",
            "codec library 'codecs_image' is declared in codecs/png; its folder must carry its name (codecs/image)",
            "component 'frame' is declared in core/errorframe; its folder must carry its name (core/frame)",
            "component 'util_text' is declared in util/strings; its folder must carry its name (util/text)",
            "component 'text' is declared in util/text; its folder must carry its name (core/text)",
        ],
    ),
    (
        "a file in a subfolder belongs to its folder's component; undeclared DEPENDS target",
        {
            "core/low/Low.cpp": "",
            "core/low/detail/Table.inl": "#pragma once\n",
            "core/high/High.cpp": '#include "core/low/detail/Table.inl"\n',
        },
        [component("low", "core/low", "Low.cpp"), component("high", "core/high", "High.cpp", "vrd_core_lo")],
        [
            "component 'high' depends on 'vrd_core_lo', which is no declared component",
            "core/high/High.cpp:1: component 'high' includes \"core/low/detail/Table.inl\" of component 'low', "
            "which is not among its DEPENDS",
        ],
    ),
    (
        "codec libraries and the core stay apart; codec libraries follow their DEPENDS",
        {
            "core/low/Low.h": "#pragma once\n",
            "core/low/Low.cpp": '#include "codecs/common/Shared.h"\n',
            "codecs/common/Shared.h": "#pragma once\n",
            "codecs/common/Shared.cpp": '#include "core/low/Low.h"\n#include "codecs/area/Area.h"\n',
            "codecs/area/Area.h": "#pragma once\n",
            "codecs/area/Area.cpp": '#include "codecs/common/Shared.h"\n',
        },
        [
            component("low", "core/low", "Low.cpp"),
            codec("codecs_common", "codecs/common", "Shared.cpp"),
            codec("codecs_area", "codecs/area", "Area.cpp", "vrd_codecs_common"),
        ],
        [
            "codecs/common/Shared.cpp:1: codec library 'codecs_common' includes \"core/low/Low.h\" of component "
            "'low'; a codec library includes only public headers (include/), its own folder and the codec "
            "libraries of its DEPENDS",
            "codecs/common/Shared.cpp:2: codec library 'codecs_common' includes \"codecs/area/Area.h\" of codec "
            "library 'codecs_area', which lies above it ('codecs_area' depends on 'codecs_common')",
            "core/low/Low.cpp:1: component 'low' includes \"codecs/common/Shared.h\" of codec library "
            "'codecs_common'; the core never includes a codec library",
        ],
    ),
    (
        "an included file outside every component; tests are not checked",
        {
            "core/low/Low.cpp": '#include "codecs/common/Shared.h"\n',
            "codecs/common/Shared.h": "#pragma once\n",
            "tests/low/LowTest.cpp": '#include "core/high/High.h"\n',
            "core/high/High.h": "#pragma once\n",
        },
        [component("low", "core/low", "Low.cpp"), component("high", "core/high", "", "vrd_core_low")],
        [
            "core/low/Low.cpp:1: component 'low' includes \"codecs/common/Shared.h\", which belongs to no component "
            "(declare its folder with vrd_add_core_component)"
        ],
    ),
]


class Violations(unittest.TestCase):
    # Test that each kind of violation fails with exit status 1 and exactly its messages.
    def test_each_violation_is_reported(self):
        for name, files, rows, expected in VIOLATIONS:
            with self.subTest(name):
                with TemporaryTree(files, rows) as tree:
                    code, out, err = tree.check()
                self.assertEqual(1, code, err)
                self.assertEqual(expected + ["check_layering: %d violation(s)" % len(expected)], err.splitlines())

    # Test that system headers, unknown quoted headers (generated ones), public headers and test-only plug-ins pass.
    def test_allowed_includes_pass(self):
        files = {
            "core/low/Low.cpp": '#include <vector>\n#include "GeneratedVersion.h"\n#include "vrd/Public.h"\n',
            "include/vrd/Public.h": "#pragma once\n",
            "tests/plug/Plugin.cpp": '#include "core/low/Low.cpp"\n',
        }
        with TemporaryTree(files, [component("low", "core/low", "Low.cpp"), plugin("t", "tests/plug")]) as tree:
            code, out, err = tree.check()
        self.assertEqual(0, code, err)
        self.assertEqual(["Components, lowest layer first:", "  low"], out.splitlines())

    # Test that a plug-in may include the codec libraries it links, and a codec library those below it.
    def test_plugin_and_codec_includes_pass(self):
        files = {
            "codecs/common/Shared.h": '#pragma once\n#include "vrd/Public.h"\n',
            "codecs/common/Shared.cpp": "",
            "codecs/area/Area.cpp": '#include "codecs/common/Shared.h"\n',
            "codecs/plug/Plugin.cpp": '#include "codecs/area/Area.h"\n#include "codecs/common/Shared.h"\n',
            "codecs/area/Area.h": '#pragma once\n#include "codecs/area/io/Io.h"\n',
            "codecs/area/io/Io.h": "#pragma once\n",
            "codecs/area/io/Io.cpp": "",
            "include/vrd/Public.h": "#pragma once\n",
        }
        rows = [
            codec("codecs_common", "codecs/common", "Shared.cpp"),
            codec("codecs_area_io", "codecs/area/io", "Io.cpp"),
            codec("codecs_area", "codecs/area", "Area.cpp", "vrd_codecs_common,vrd_codecs_area_io,ZLIB::ZLIB"),
            plugin("codecs", "codecs/plug"),
        ]
        with TemporaryTree(files, rows) as tree:
            code, out, err = tree.check()
        self.assertEqual(0, code, err)
        self.assertEqual(
            ["Components, lowest layer first:", "  codecs_area_io", "  codecs_common", "  codecs_area"], out.splitlines()
        )

    # Test that a malformed manifest line is bad input (exit status 2), not a pass.
    def test_malformed_manifest_is_refused(self):
        with TemporaryTree({}, [("component", "low", "core/low")]) as tree:
            code, out, err = tree.check()
        self.assertEqual(2, code)
        self.assertIn("expected kind, name, folder, sources, depends", err)


class LayersSection(unittest.TestCase):
    ROWS = [
        component("util_text", "util/text", "T.cpp"),
        component("hostobjects", "core/hostobjects", "R.cpp", "vrd_core_util_text"),
        component("logging", "core/logging", "L.cpp", "vrd_core_hostobjects,Boost::log"),
    ]
    FILES = {"util/text/T.cpp": "", "core/hostobjects/R.cpp": "", "core/logging/L.cpp": ""}

    def check(self, doc):
        with TemporaryTree(self.FILES, self.ROWS) as tree:
            return tree.check(doc)

    # Test that a section naming every component's folder, each below those depending on it, passes (a trailing
    # "/" or none).
    def test_complete_section_in_layer_order_passes(self):
        code, _, err = self.check(
            """\
            # Working here
            ## Layers
            - `util/text/`: text conversion.
            - `core/hostobjects`: statuses.
            - `core/logging/`: the log.
            ## Next
            - `other`: not a component, outside the section.
            """
        )
        self.assertEqual(0, code, err)

    # Test that missing, unknown, repeated and misplaced entries are each named.
    def test_section_out_of_step_fails(self):
        code, _, err = self.check(
            """\
            ## Layers
            - `core/logging/`: the log.
            - `core/hostobjects/`: statuses.
            - `util/mesh/`: gone.
            - `util/mesh/`: twice.
            - `hostobjects`: a component's name, not its folder.
            """
        )
        self.assertEqual(1, code)
        self.assertEqual(
            [
                "CONTRIBUTING.md: the Layers section lacks util/text (component 'util_text')",
                "CONTRIBUTING.md: the Layers section lists hostobjects, which is no component's folder",
                "CONTRIBUTING.md: the Layers section lists util/mesh, which is no component's folder",
                "CONTRIBUTING.md: the Layers section lists util/mesh more than once",
                "CONTRIBUTING.md: the Layers section lists core/hostobjects above core/logging, which depends on it",
                "check_layering: 5 violation(s)",
            ],
            err.splitlines(),
        )

    # Test that a document without the section fails.
    def test_missing_section_fails(self):
        code, _, err = self.check("# Working here\n")
        self.assertEqual(1, code)
        self.assertIn('CONTRIBUTING.md: no "## Layers" section listing the components', err)


if __name__ == "__main__":
    unittest.main()
