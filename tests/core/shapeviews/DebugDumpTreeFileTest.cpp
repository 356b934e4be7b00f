//===- tests/core/shapeviews/DebugDumpTreeFileTest.cpp - Shape trees in DOT ===//
#include "core/shapeviews/DebugDumps.h"

#include "core/derivation/ShapeTreeFixtures.h"
#include "core/logging/RecordingLogHandler.h"
#include "core/shapeviews/ShapeIteratorImpls.h"
#include "support/FunctionEncoder.h"
#include "support/ProgramRunner.h"
#include "support/PythonOracle.h"
#include "support/TestFiles.h"
#include "support/TestLocales.h"

#include "util/StringConversion.h"
#include "vrdx/DebugUtils.h"
#include "vrdx/StatusException.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using vrdtest::RecordingLogHandler;
using vrdtest::ScopedLogHandler;

const wchar_t* const kTreeEncoderId = L"com.ostrell.vrd.test.DebugDumpTreeEncoder";

/// Every node of the SVG that dot renders from the file, as its title and
/// its text lines joined by line feeds. dot writes the second of two blanks
/// as a no-break space; it is read back as the blank it was.
const char* const kSvgNodes = R"(
import json, os, subprocess, sys
from lxml import etree
path = os.fsdecode(sys.stdin.buffer.readline().rstrip(b"\n"))
svg = subprocess.run(["/usr/bin/dot", "-Tsvg", path], check=True, capture_output=True).stdout
ns = {"s": "http://www.w3.org/2000/svg"}
nodes = {}
for node in etree.fromstring(svg).iterfind(".//s:g[@class='node']", ns):
    title = node.find("s:title", ns).text
    lines = ["".join(t.itertext()).replace("\u00a0", " ") for t in node.iterfind("s:text", ns)]
    nodes[title] = "\n".join(lines)
sys.stdout.write(json.dumps(nodes, sort_keys=True, ensure_ascii=True))
)";

/// A JSON string of \p text, as Python's json.dumps(ensure_ascii=True)
/// writes it.
std::string jsonString(const std::wstring& text) {
  std::string out = "\"";
  const auto unit = [&out](unsigned value) {
    char hex[8];
    std::snprintf(hex, sizeof(hex), "\\u%04x", value);
    out += hex;
  };
  for (const wchar_t c : text) {
    const auto code = static_cast<unsigned>(c);
    if (c == L'"' || c == L'\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == L'\n') {
      out += "\\n";
    } else if (c == L'\t') {
      out += "\\t";
    } else if (code < 0x20 || code > 0x7F) {
      if (code >= 0x10000) {
        unit(0xD800 + ((code - 0x10000) >> 10));
        unit(0xDC00 + ((code - 0x10000) & 0x3FF));
      } else {
        unit(code);
      }
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

/// The nodes dot finds in \p file, in the JSON form of kSvgNodes.
std::string svgNodes(const std::filesystem::path& file) {
  return vrdtest::runPython(kSvgNodes, file.string() + "\n");
}

/// The JSON form of kSvgNodes for the expected node texts of the shapes.
/// The root's edge from id 0 makes dot draw a node "0" too, labelled with
/// its name; no other node is expected.
std::string expectedNodes(std::map<std::string, std::wstring> nodes) {
  nodes.emplace("0", L"0");
  std::string out = "{";
  for (const auto& node : nodes)
    out +=
        (out.size() > 1 ? ", " : "") + jsonString(util::toUTF16FromUTF8(node.first)) + ": " + jsonString(node.second);
  return out + "}";
}

#define VRD_REQUIRE_DOT_ORACLE()                                                                                       \
  VRD_REQUIRE_PROGRAM("/usr/bin/dot", "Debian package graphviz");                                                      \
  VRD_REQUIRE_PYTHON_MODULE("lxml", "python3-lxml")

class DebugDumpTreeFileTest : public ::testing::Test {
protected:
  DebugDumpTreeFileTest() : mRun(kTreeEncoderId, "Reports") {}

  /// Generates \p startRule and dumps its tree to \p file inside the encode
  /// step; answers the status the dump threw (0 when it threw nothing) and
  /// keeps its text in mThrownText.
  vrd::Status dumpGenerated(const wchar_t* startRule, const std::wstring& file) {
    vrd::Status thrown = vrd::STATUS_OK;
    mThrownText.clear();
    EXPECT_EQ(mRun.generate(startRule,
                            [&](vrdx::GenerateContext& context, size_t index) {
                              try {
                                vrdx::DebugUtils::dump(context, index, file);
                              } catch (const vrdx::StatusException& e) {
                                thrown = e.getStatus();
                                mThrownText = e.what();
                              }
                            }),
              vrd::STATUS_OK);
    return thrown;
  }

  std::string mThrownText;
  vrdtest::FunctionEncoderRun mRun;
  vrdtest::TempFolder mFolder{"vrd-debug-dump-"};
};

// Test the file of a derived tree with reports on the root, an inner shape
// and two of its children against the hand-written file, replacing what
// was there; dot renders it with one node per shape whose text lines are
// the id and that shape's report form.
TEST_F(DebugDumpTreeFileTest, ReportsFixtureAgainstTheExpectedFile) {
  ASSERT_TRUE(mRun.started());
  const std::filesystem::path file = mFolder.path() / "lot.dot";
  vrdtest::writeFile(file, std::vector<unsigned char>(4096, 'x'));
  ASSERT_EQ(dumpGenerated(L"Default$Lot", util::toUTF16FromUTF8(file.string())), vrd::STATUS_OK);
  EXPECT_EQ(vrdtest::readFile(file),
            vrdtest::readFile(std::string(VRD_TEST_SOURCE_DIR) + "/data/debug/reports-lot.dot"));

  VRD_REQUIRE_DOT_ORACLE();
  const std::wstring none = L"reports {\n}";
  EXPECT_EQ(svgNodes(file), expectedNodes({
                                {"1", L"1\nreports {\n   floats : [ (area = 10) ]\n   strings: [ (kind = lot) ]\n}"},
                                {"2", L"2\nreports {\n   bools  : [ (p = 1) ]\n   floats : [ (area = 20) ]\n}"},
                                {"3", L"3\n" + none},
                                {"4", L"4\nreports {\n   floats : [ (area = 5) ]\n   strings: [ (kind = c) ]\n}"},
                                {"5", L"5\nreports {\n   floats : [ (h = 2) ]\n}"},
                                {"6", L"6\n" + none},
                                {"7", L"7\n" + none},
                                {"8", L"8\n" + none},
                            }));
}

/// Root 1 with children 2 and 3; reports as the test sets them.
struct SmallTree {
  std::shared_ptr<ShapeTree> tree = std::make_shared<ShapeTree>(vrdtest::makeDerivationContext());
  SmallTree() {
    Shape* root = tree->getRoot();
    vrdtest::addChild(*tree, root);
    vrdtest::addChild(*tree, root);
  }
  void write(const std::filesystem::path& file) const {
    vrdx::writeShapeTreeFile(util::toUTF16FromUTF8(file.string()),
                             [this] { return vrdx::makeDepthFirstIterator(tree); });
  }
};

// Test the file of a tree without reports, written exactly as the format
// says: root 1 under 0, children 2 and 3 under 1.
TEST_F(DebugDumpTreeFileTest, TreeWithoutReports) {
  const SmallTree small;
  const std::filesystem::path file = mFolder.path() / "small.dot";
  small.write(file);
  EXPECT_EQ(vrdtest::readFile(file), "digraph {\n"
                                     "0 -> 1;\n"
                                     "1 [label=\"1\\nreports {\\n}\"];\n"
                                     "1 -> 2;\n"
                                     "2 [label=\"2\\nreports {\\n}\"];\n"
                                     "1 -> 3;\n"
                                     "3 [label=\"3\\nreports {\\n}\"];\n"
                                     "}\n");
  VRD_REQUIRE_DOT_ORACLE();
  EXPECT_EQ(svgNodes(file),
            expectedNodes({{"1", L"1\nreports {\n}"}, {"2", L"2\nreports {\n}"}, {"3", L"3\nreports {\n}"}}));
}

// Test that report text cannot rewrite the file: a '"' that would end the
// label, backslashes (also before graphviz's "\N"), a tab and a line feed.
// dot finds exactly the tree's nodes and gives back the text less the
// dropped tab; non-ASCII text is written as UTF-8 and comes back intact.
TEST_F(DebugDumpTreeFileTest, ReportTextStaysInsideItsLabel) {
  SmallTree small;
  const std::wstring hostile = L"a\"];x[label=\"pwn \\ C:\\Nodes\\n\tend\nnext";
  small.tree->setStringReports(2, {{vrdtest::reportText(L"s"), vrdtest::reportText(hostile)}});
  small.tree->setStringReports(3, {{vrdtest::reportText(L"gr\u00FC\u00DFe"), vrdtest::reportText(L"\U0001F600")}});
  const std::filesystem::path file = mFolder.path() / "hostile.dot";
  small.write(file);
  const std::string bytes = vrdtest::readFile(file);
  EXPECT_NE(bytes.find("3 [label=\"3\\nreports {\\n   strings: [ (gr\xC3\xBC\xC3\x9F"
                       "e = \xF0\x9F\x98\x80) ]\\n}\"];\n"),
            std::string::npos)
      << bytes;
  EXPECT_EQ(bytes.find('\t'), std::string::npos);

  VRD_REQUIRE_DOT_ORACLE();
  EXPECT_EQ(svgNodes(file),
            expectedNodes({
                {"1", L"1\nreports {\n}"},
                {"2", L"2\nreports {\n   strings: [ (s = a\"];x[label=\"pwn \\ C:\\Nodes\\nend\nnext) ]\n}"},
                {"3", L"3\nreports {\n   strings: [ (gr\u00FC\u00DFe = \U0001F600) ]\n}"},
            }));
}

// Test that the label text is formatted in the classic locale whatever the
// global locale is.
TEST_F(DebugDumpTreeFileTest, LabelNumbersIgnoreTheGlobalLocale) {
  VRD_LOAD_TEST_LOCALE(german, "de_DE.UTF-8");
  SmallTree small;
  small.tree->setFloatReports(1, {{vrdtest::reportText(L"f"), 0.5}, {vrdtest::reportText(L"g"), 1234.5}});
  const std::filesystem::path file = mFolder.path() / "german.dot";
  {
    const vrdtest::ScopedGlobalLocale global(*german);
    small.write(file);
  }
  EXPECT_NE(
      vrdtest::readFile(file).find("1 [label=\"1\\nreports {\\n   floats : [ (f = 0.5)  (g = 1234.5) ]\\n}\"];\n"),
      std::string::npos)
      << vrdtest::readFile(file);
  VRD_REQUIRE_DOT_ORACLE();
  EXPECT_EQ(svgNodes(file), expectedNodes({{"1", L"1\nreports {\n   floats : [ (f = 0.5)  (g = 1234.5) ]\n}"},
                                           {"2", L"2\nreports {\n}"},
                                           {"3", L"3\nreports {\n}"}}));
}

// Test that a wide file name is written to its UTF-8 path.
TEST_F(DebugDumpTreeFileTest, WideFileNameIsAUtf8Path) {
  ASSERT_TRUE(mRun.started());
  const std::wstring name = util::toUTF16FromUTF8(mFolder.path().string()) + L"/b\u00E4ume \u00FC.dot";
  ASSERT_EQ(dumpGenerated(L"Default$Bare", name), vrd::STATUS_OK);
  const std::filesystem::path utf8 = mFolder.path() / "b\xC3\xA4ume \xC3\xBC.dot";
  ASSERT_TRUE(std::filesystem::exists(utf8));
  EXPECT_EQ(vrdtest::readFile(utf8).rfind("digraph {\n0 -> 1;\n", 0), 0u);
  VRD_REQUIRE_DOT_ORACLE();
  EXPECT_EQ(svgNodes(utf8), expectedNodes({{"1", L"1\nreports {\n}"}, {"2", L"2\nreports {\n}"}}));
}

// Test that failures are statuses with an error record naming the path: an
// unopenable file 8, a name with a NUL 8 with nothing created, a failed
// write 10.
TEST_F(DebugDumpTreeFileTest, FailuresAreStatuses) {
  ASSERT_TRUE(mRun.started());
  RecordingLogHandler handler;
  const ScopedLogHandler scope(handler);
  const std::string missing = (mFolder.path() / "missing" / "tree.dot").string();
  std::wstring withNul = util::toUTF16FromUTF8(mFolder.path().string()) + L"/a";
  withNul += L'\0';
  withNul += L"b.dot";
  struct Row {
    const char* what;
    std::wstring file;
    vrd::Status status;
    std::string text;
    std::wstring record;
  };
  const std::vector<Row> rows{
      {"missing folder", util::toUTF16FromUTF8(missing), vrd::STATUS_COULD_NOT_OPEN_FILE, "Could not open file.",
       L"DebugUtils::dump(): could not open file '" + util::toUTF16FromUTF8(missing) +
           L"' for writing (No such file or directory)."},
      {"NUL in the name", withNul, vrd::STATUS_COULD_NOT_OPEN_FILE, "Could not open file.",
       L"DebugUtils::dump(): refused file name '" + util::toUTF16FromUTF8(mFolder.path().string()) +
           L"/a': it holds a NUL character."},
      {"full device", L"/dev/full", vrd::STATUS_FILE_WRITE_FAILED, "Could not write to file.",
       L"DebugUtils::dump(): could not write to file '/dev/full' (No space left on device)."},
  };
  for (const Row& row : rows) {
    handler.clear();
    EXPECT_EQ(dumpGenerated(L"Default$Lot", row.file), row.status) << row.what;
    EXPECT_EQ(mThrownText, row.text) << row.what;
    EXPECT_EQ(handler.textsStartingWith(L"DebugUtils::dump()"), std::vector<std::wstring>{row.record}) << row.what;
  }
  EXPECT_TRUE(std::filesystem::is_empty(mFolder.path()));
}

} // namespace
