"""Tests of scripts/unity_batches.py: which test files may share a unity batch."""

import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.environ.get("VRD_UNITY_BATCHES", os.path.join(HERE, "..", "..", "scripts", "unity_batches.py"))


def batches_of(files, size=None):
    """Runs the script on {name: text} and answers {name: batch}."""
    with tempfile.TemporaryDirectory() as folder:
        paths = []
        for name, text in files.items():
            path = os.path.join(folder, name)
            with open(path, "w", encoding="utf-8") as f:
                f.write(textwrap.dedent(text))
            paths.append(path)
        command = [sys.executable, SCRIPT] + (["--size", str(size)] if size else []) + paths
        result = subprocess.run(command, capture_output=True, text=True, timeout=60, check=True)
    answer = {}
    for line in result.stdout.splitlines():
        batch, path = line.split("\t")
        answer[os.path.basename(path)] = int(batch)
    return answer


class UnityBatchesTest(unittest.TestCase):
    # Test that two files are kept apart exactly when they define a name both
    # would see in one translation unit.
    def test_pairs(self):
        cases = [
            ("same helper", "namespace {\nint helper() { return 1; }\n}\n",
             "namespace {\nint helper() { return 2; }\n}\n", True),
            ("same helper, other signature", "namespace {\nvoid face(int a) {}\n}\n",
             "namespace {\nvoid face(int a, int b) {}\n}\n", True),
            ("same constant", "namespace {\nconstexpr double kNoLimit = 1e30;\n}\n",
             "namespace {\nconst double kNoLimit = 2;\n}\n", True),
            ("same braced table", "namespace {\nconst int kSquare[] = {1};\n}\n",
             "namespace {\nconst std::vector<int> kSquare{1, 2};\n}\n", True),
            ("same fixture class", "class StoreTest : public ::testing::Test {};\n",
             "struct StoreTest {\n  int x;\n};\n", True),
            ("same static", "static int counter = 0;\n", "static void counter() {}\n", True),
            ("name on the line after its return type",
             "namespace {\ninline std::unique_ptr<Foo>\nselection(const Graph& graph) {\n  return {};\n}\n}\n",
             "namespace {\nint selection(int) { return 0; }\n}\n", True),
            ("upper-case table, not a macro", "namespace {\nconst Item ERROR_HANDLING[] = {};\n}\n",
             "namespace {\nconst Item ERROR_HANDLING[] = {};\n}\n", True),
            ("alias to another type", "using V = Vector3<double>;\n", "using V = Vector2<double>;\n", True),
            ("alias to the same type", "using V = Vector3<double>;\n", "using V  =  Vector3<double>;\n", False),
            ("different helpers", "namespace {\nint one() { return 1; }\n}\n",
             "namespace {\nint two() { return 2; }\n}\n", False),
            ("tests, using-declarations and forward declarations",
             "using vrdtest::square;\nstruct Later;\nTEST(Suite, Name) {\n  int local = 1;\n}\n",
             "using vrdtest::square;\nstruct Later;\nTEST(Suite, Other) {\n  int local = 2;\n}\n", False),
            ("names inside bodies and comments", "void a() {\n  int shared = 1;\n}\n// shared(\n/* int shared = 2; */\n",
             "void b() {\n  int shared = 2;\n}\n", False),
            ("static members of different fixtures", "TempFolder* ATest::sFolder = nullptr;\n",
             "TempFolder* BTest::sFolder = nullptr;\n", False),
            ("oracle scripts in raw strings",
             'const char* kScript = R"py(\nout = []\nprint(len(out))\n)py";\n',
             'auto script = LR"(\nout = [1]\nprint(out)\n)";\n', False),
            ("a name after a raw string",
             'const char* kA = R"x(\n)" not the end\n)x";\nint helper() { return 1; }\n',
             'int helper() { return 2; }\n', True),
        ]
        for label, first, second, apart in cases:
            with self.subTest(label):
                answer = batches_of({"a.cpp": first, "b.cpp": second})
                self.assertEqual(answer["a.cpp"] != answer["b.cpp"], apart, answer)

    # Test that batches fill up to their size, in source order, and that a file
    # clashing with the first batch joins the next one with room.
    def test_filling(self):
        files = {"f%02d.cpp" % i: "namespace {\nint only%d() { return 0; }\n}\n" % i for i in range(10)}
        self.assertEqual(sorted(batches_of(files).values()), [0] * 8 + [1] * 2)
        files = {"a.cpp": "int x = 1;\n", "b.cpp": "int x = 2;\n", "c.cpp": "int y = 3;\n", "d.cpp": "int x = 4;\n"}
        self.assertEqual(batches_of(files, size=8), {"a.cpp": 0, "b.cpp": 1, "c.cpp": 0, "d.cpp": 2})

    # Test that a manifest batches each group on its own: a name two groups
    # share keeps nothing apart, and each group numbers its batches from 0.
    def test_manifest(self):
        with tempfile.TemporaryDirectory() as folder:
            texts = {"a1.cpp": "int x = 1;\n", "a2.cpp": "int x = 2;\n", "b1.cpp": "int x = 3;\n",
                     "b2.cpp": "int y = 4;\n"}
            for name, text in texts.items():
                with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
                    f.write(text)
            manifest = os.path.join(folder, "manifest.tsv")
            with open(manifest, "w", encoding="utf-8") as f:
                for name in texts:
                    f.write("exe_%s\t%s\n" % (name[0], os.path.join(folder, name)))
            result = subprocess.run([sys.executable, SCRIPT, "--manifest", manifest], capture_output=True,
                                    text=True, timeout=60, check=True)
        answer = [tuple(line.split("\t")) for line in result.stdout.splitlines()]
        self.assertEqual([(group, batch, os.path.basename(path)) for group, batch, path in answer],
                         [("exe_a", "0", "a1.cpp"), ("exe_a", "1", "a2.cpp"), ("exe_b", "0", "b1.cpp"),
                          ("exe_b", "0", "b2.cpp")])


if __name__ == "__main__":
    unittest.main()
