//===- tests/codecs/usd/UsdaReaderTest.cpp - USDA text into the layer model ===//
#include "GoldenLayer.h"
#include "TempDir.h"

#include "codecs/usd/usdio/UsdaReader.h"
#include "codecs/usd/usdio/UsdaWriter.h"

#include "support/TestLocales.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

using usdtest::readFile;
using usdtest::TempDir;

// The files written by hand, every one also accepted by usda_grammar.py: the
// reader's own and the layers of the stage conformance set.
const std::vector<std::string>& conformanceFiles() {
  // The lambda runs once, on the first call, and later calls return the same vector. The directory
  // is therefore walked once per process, however many tests use the list.
  static const std::vector<std::string> files = [] {
    std::vector<std::string> all = {VRD_USD_GOLDEN_USDA, VRD_USD_READER_DATA "/grammar.usda",
                                    VRD_USD_READER_DATA "/meshes.usda"};
    // The stage files are gathered apart so that the sort touches only them and the fixed files
    // stay in front.
    std::vector<std::string> stage;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(VRD_USD_STAGE_DATA))
      if (entry.path().extension() == ".usda")
        stage.push_back(entry.path().string());
    // Directory iteration has no specified order. Sorting keeps the list stable between machines,
    // and TruncatedAndFlippedTextFailsCleanly relies on that: it draws its random flips from one
    // sequence across all files, so another order would give each file other flips.
    std::sort(stage.begin(), stage.end());
    all.insert(all.end(), stage.begin(), stage.end());
    return all;
  }();
  return files;
}

// Builds the expected layer through the authoring interface, without the reader, so that a
// comparison with read text has an independent side.
usdio::Layer goldenBuilt() {
  TempDir dir;
  // The stage is declared after the directory and so is destroyed before it.
  std::unique_ptr<usdio::Stage> stage = usdio::Stage::createNew(dir.file("golden.usda"));
  usdtest::buildGoldenLayer(*stage);
  // The return by value gives the caller a layer of its own, which outlives the stage and the
  // directory destroyed here.
  return stage->getRootLayer();
}

// A missing property, or one of the other kind, throws and so fails the calling test with the name
// in the message. The reference returned points into the prim, so the layer must outlive it.
const usdio::AttributeSpec& attribute(const usdio::PrimSpec& prim, const char* name) {
  const usdio::PropertySpec* p = prim.findProperty(name);
  if (p == nullptr || !std::holds_alternative<usdio::AttributeSpec>(*p))
    throw std::runtime_error(std::string("no attribute ") + name);
  return std::get<usdio::AttributeSpec>(*p);
}

// The counterpart of attribute() for relationships, with the same exception and the same lifetime
// rule.
const usdio::RelationshipSpec& relationship(const usdio::PrimSpec& prim, const char* name) {
  const usdio::PropertySpec* p = prim.findProperty(name);
  if (p == nullptr || !std::holds_alternative<usdio::RelationshipSpec>(*p))
    throw std::runtime_error(std::string("no relationship ") + name);
  return std::get<usdio::RelationshipSpec>(*p);
}

// Returns the message of a failed read. A text that parses gives "no error", which matches none of
// the expected messages and so fails the comparison. Only usdio::Error is caught; another
// exception escapes and fails the test.
std::string errorOf(const std::string& text) {
  try {
    usdio::UsdaReader::read(text, "t.usda");
  } catch (const usdio::Error& e) {
    return e.what();
  }
  return "no error";
}

} // namespace

// Test that the golden file reads into the very layer its authoring code builds, and that writing what was read
// gives the file back byte for byte, under the German locale too.
TEST(UsdaReader, GoldenFileReadsIntoItsModel) {
  const std::string text = readFile(VRD_USD_GOLDEN_USDA);
  ASSERT_FALSE(text.empty());
  std::vector<std::string> warnings;
  const usdio::Layer read = usdio::UsdaReader::read(text, "golden.usda", &warnings);
  // The streamed part is evaluated only when the expectation fails, so front() is never called on
  // an empty vector.
  EXPECT_TRUE(warnings.empty()) << warnings.front();
  EXPECT_TRUE(read == goldenBuilt());
  EXPECT_EQ(text, usdio::UsdaWriter::write(read));
  // German number format has a decimal comma. A reader that parsed numbers by the global locale
  // would stop at the point in a number such as 0.01, and the layer would differ from the one read
  // before.
  VRD_LOAD_TEST_LOCALE(german, "de_DE.UTF-8");
  vrdtest::ScopedGlobalLocale scoped(*german);
  EXPECT_TRUE(usdio::UsdaReader::read(text, "golden.usda") == read);
}

// Test that every conformance file, read and written again by the writer, reads into the same layer, and that
// the independent grammar sees the same model in the original and in the rewritten text.
TEST(UsdaReader, ConformanceFilesRoundTripThroughTheWriter) {
  TempDir dir;
  for (const std::string& file : conformanceFiles()) {
    SCOPED_TRACE(file);
    const usdio::Layer first = usdio::UsdaReader::readFile(file);
    // The same path is used for each file, so every round overwrites the text of the one before.
    const std::string rewritten = dir.file("rewritten.usda");
    usdio::UsdaWriter::writeFile(first, rewritten);
    EXPECT_TRUE(usdio::UsdaReader::readFile(rewritten) == first);
    // A mistake that reader and writer share can cancel out in the round trip above. The script
    // parses both texts on its own, so such a mistake still shows as a difference between its two
    // outputs.
    const auto original = usdtest::runOracleScript(VRD_USDA_GRAMMAR_SCRIPT, {file});
    const auto again = usdtest::runOracleScript(VRD_USDA_GRAMMAR_SCRIPT, {rewritten});
    // On failure the second member is streamed as the explanation. The assertion ends the whole
    // test, so the files after this one are not tried.
    ASSERT_EQ(0, original.first) << original.second;
    ASSERT_EQ(0, again.first) << again.second;
    EXPECT_EQ(original.second, again.second);
  }
}

// Test the text forms of the grammar file one by one against values written by hand from the file.
TEST(UsdaReader, GrammarFormsReadAsWritten) {
  std::vector<std::string> warnings;
  const usdio::Layer l = usdio::UsdaReader::readFile(VRD_USD_READER_DATA "/grammar.usda", &warnings);
  EXPECT_TRUE(warnings.empty());
  EXPECT_EQ("A layer of every text form the reader takes, laid out by hand.", l.documentation);
  // The fallbacks given to value_or in this test differ from the expected value, so a field that
  // was never set fails the check: 0 against 0.01 here, true against false for "hidden" below.
  EXPECT_EQ(0.01, l.metersPerUnit.value_or(0));
  EXPECT_EQ("Z", l.upAxis);
  ASSERT_EQ(2u, l.subLayers.size());
  EXPECT_EQ("b.usda", l.subLayers[1].assetPath);
  EXPECT_EQ(1u, l.customLayerData.count("quoted key"));

  const usdio::PrimSpec& root = l.rootPrims.front();
  EXPECT_EQ("Xform", root.typeName);
  EXPECT_EQ(true, root.active.value_or(false));
  EXPECT_EQ((std::vector<std::string>{"MaterialBindingAPI", "ShapingAPI"}), root.apiSchemas.prependedItems);
  EXPECT_TRUE(root.inherits.isExplicit);
  EXPECT_EQ(2u, root.specializes.explicitItems.size());
  ASSERT_EQ(3u, root.references.explicitItems.size());
  EXPECT_EQ("/Other", root.references.explicitItems[1].primPath.getText());
  // An empty asset path marks a reference to a prim in the same layer, so only the prim path is
  // filled.
  EXPECT_EQ("", root.references.explicitItems[2].assetPath);
  EXPECT_EQ("/Local", root.references.explicitItems[2].primPath.getText());
  ASSERT_EQ(1u, root.payloads.appendedItems.size());
  EXPECT_EQ("payload.usda", root.payloads.appendedItems[0].assetPath);
  EXPECT_EQ("blue", root.variantSelections.at("color"));
  EXPECT_EQ(std::vector<std::string>{"color"}, root.variantSetNames.explicitItems);

  // The storage holds a vector for a single value too, hence the index 0.
  EXPECT_EQ("triple \"quoted\"\ntext on two lines",
            std::get<std::vector<std::string>>(attribute(root, "text").defaultValue.storage())[0]);
  EXPECT_EQ("tab\there A 'q'", std::get<std::vector<std::string>>(attribute(root, "esc").defaultValue.storage())[0]);
  const auto& reals = std::get<std::vector<double>>(attribute(root, "reals").defaultValue.storage());
  ASSERT_EQ(7u, reals.size());
  EXPECT_TRUE(std::isinf(reals[0]) && reals[0] > 0);
  EXPECT_TRUE(std::isinf(reals[1]) && reals[1] < 0);
  EXPECT_TRUE(std::isnan(reals[2]));
  EXPECT_EQ(1e-300, reals[3]);
  // Negative zero compares equal to zero, so only the sign bit tells that the minus was kept.
  EXPECT_TRUE(reals[4] == 0 && std::signbit(reals[4]));
  EXPECT_EQ(5.0, reals[5]);
  EXPECT_EQ(1000.0, reals[6]);
  EXPECT_EQ(0x3554, std::get<std::vector<uint16_t>>(attribute(root, "h").defaultValue.storage())[0]);
  EXPECT_EQ("matrix2d", attribute(root, "m").typeName);
  // The magnitude of this value, 9223372036854775808, is one more than int64_t can hold, so
  // reading the digits as a signed number and negating them afterwards would overflow.
  EXPECT_EQ(INT64_MIN, std::get<std::vector<int64_t>>(attribute(root, "big").defaultValue.storage())[0]);
  // This value needs all 64 bits. Passed through a double it would round up to
  // 18446744073709551616 and no longer fit.
  EXPECT_EQ(UINT64_MAX, std::get<std::vector<uint64_t>>(attribute(root, "huge").defaultValue.storage())[0]);
  EXPECT_EQ((std::vector<std::string>{"a.png", "x@y.png"}),
            std::get<std::vector<std::string>>(attribute(root, "files").defaultValue.storage()));

  // A default and time samples given in two statements are one attribute.
  const usdio::AttributeSpec& rotate = attribute(root, "xformOp:rotateXYZ");
  EXPECT_EQ(2u, rotate.timeSamples.size());
  EXPECT_FALSE(rotate.defaultValue.isEmpty());
  const usdio::AttributeSpec& elem = attribute(root, "elem");
  EXPECT_EQ(2, elem.elementSize);
  EXPECT_EQ("vertex", elem.interpolation);
  EXPECT_EQ("documented", elem.documentation);
  EXPECT_EQ(false, elem.hidden.value_or(true));

  const usdio::RelationshipSpec& targets = relationship(root, "targets");
  EXPECT_EQ(1u, targets.targets.deletedItems.size());
  EXPECT_EQ(2u, targets.targets.addedItems.size());
  EXPECT_EQ(1u, targets.targets.prependedItems.size());
  EXPECT_EQ("/Root/b", targets.targets.orderedItems[0].getText());
  EXPECT_TRUE(relationship(root, "plain").custom);
  const usdio::AttributeSpec& c = attribute(root, "inputs:c");
  EXPECT_EQ("/Root/S.outputs:rgb", c.connections.prependedItems.at(0).getText());
  EXPECT_EQ("/Root/T.outputs:rgb", c.connections.appendedItems.at(0).getText());

  EXPECT_EQ(true, root.findChild("Child")->instanceable.value_or(false));
  ASSERT_EQ(1u, root.variantSets.size());
  const usdio::VariantSpec& blue = root.variantSets.front().variants.front();
  EXPECT_EQ("blue", blue.name);
  EXPECT_EQ("subcomponent", blue.prim.kind);
  EXPECT_NE(nullptr, blue.prim.findChild("OnlyBlue"));
  EXPECT_EQ(3u, l.rootPrims.size());
  EXPECT_EQ(usdio::Specifier::Class, l.rootPrims.back().specifier);
}

// Test the forms usda_grammar.py does not take, relative paths anchored at their prim, and the statements the
// model keeps beside its plain fields: value blocks (default and sample), reorders and a binding strength.
TEST(UsdaReader, OtherFormsBlocksAndReorders) {
  const std::string text = "#usda 1.0\n"
                           "def \"A\" // line comment\n"
                           "{ /* block */\n"
                           "    float x = None\n"
                           "    float x.timeSamples = { 1: 2, 3: None }\n"
                           "    reorder nameChildren = [\"C\", \"B\"]\n"
                           "    reorder properties = [\"self\"]\n"
                           "    rel material:binding = <B> ( bindMaterialAs = \"strongerThanDescendants\" )\n"
                           "    token inputs:t.connect = <../A/B.outputs:o>\n"
                           "    rel self = <.x>\n"
                           "    def \"B\" {}\n"
                           "    custom int unknown = 1 ( displayGroup = \"g\" )\n"
                           "}\n";
  std::vector<std::string> warnings;
  const usdio::Layer l = usdio::UsdaReader::read(text, "o.usda", &warnings);
  const usdio::PrimSpec& a = l.rootPrims.front();
  const usdio::AttributeSpec& x = attribute(a, "x");
  // A blocked default has an empty value, just like one never given; defaultBlocked alone tells
  // them apart. A blocked sample needs no flag, since its time stays in the map with an empty
  // value.
  EXPECT_TRUE(x.defaultValue.isEmpty());
  EXPECT_TRUE(x.defaultBlocked);
  ASSERT_EQ(2u, x.timeSamples.size());
  EXPECT_FALSE(x.timeSamples.at(1).isEmpty());
  EXPECT_TRUE(x.timeSamples.at(3).isEmpty());
  EXPECT_EQ((std::vector<std::string>{"C", "B"}), a.nameChildrenOrder);
  EXPECT_EQ(std::vector<std::string>{"self"}, a.propertyOrder);
  EXPECT_EQ("strongerThanDescendants", relationship(a, "material:binding").bindMaterialAs);
  EXPECT_EQ("/A/B", relationship(a, "material:binding").targets.explicitItems.at(0).getText());
  // Relative paths start at the prim that holds the property, here /A. "../A/B.outputs:o" goes up
  // to the root and down again to /A/B, and ".x" below names a property of /A itself.
  EXPECT_EQ("/A/B.outputs:o", attribute(a, "inputs:t").connections.explicitItems.at(0).getText());
  EXPECT_EQ("/A.x", relationship(a, "self").targets.explicitItems.at(0).getText());
  ASSERT_EQ(1u, warnings.size());
  // Lines and columns count from 1. The statement is on the twelfth line of the text, and
  // "displayGroup" starts after 29 characters, at column 30.
  EXPECT_EQ("o.usda:12:30: property metadata 'displayGroup' is not kept", warnings[0]);
  // Written and read again: the same layer, the blocks spelled "None".
  const std::string written = usdio::UsdaWriter::write(l);
  // The text is checked as well as the model, because a reader and writer that both dropped a
  // block would still agree with each other.
  EXPECT_NE(std::string::npos, written.find("float x = None\n"));
  EXPECT_NE(std::string::npos, written.find("3: None,\n"));
  EXPECT_NE(std::string::npos, written.find("reorder nameChildren = [\"C\", \"B\"]\n"));
  EXPECT_NE(std::string::npos, written.find("bindMaterialAs = \"strongerThanDescendants\"\n"));
  EXPECT_TRUE(usdio::UsdaReader::read(written, "again.usda") == l);
}

// Test that faults name the identifier, line and column of the offending text.
TEST(UsdaReader, ErrorsNameLineAndColumn) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"", "t.usda:1:1: expected '#usda 1.0' as the first line"},
      {"#usda 2.0\n", "t.usda:1:7: unsupported version '2.0'"},
      {"#usda 1.0\nfoo \"A\" {}\n", "t.usda:2:1: expected 'def', 'over' or 'class', found 'foo'"},
      {"#usda 1.0\ndef \"A\" {\n    float x = \"a\"\n}\n", "t.usda:3:15: expected a number, found '\"'"},
      {"#usda 1.0\ndef \"A\" {\n    flot x = 1\n}\n", "t.usda:3:5: unknown value type 'flot'"},
      {"#usda 1.0\ndef \"A\" {\n    int x = 3000000000\n}\n", "t.usda:3:13: component out of range for 'int'"},
      {"#usda 1.0\ndef \"A\" {\n    float3 x = (1, 2)\n}\n", "t.usda:3:21: expected ','"},
      {"#usda 1.0\ndef \"A\" {\n    string s = \"open\n}\n", "t.usda:3:21: line break in a string"},
      {"#usda 1.0\ndef \"A\" {}\ndef \"A\" {}\n", "t.usda:3:1: a second root prim 'A'"},
      {"#usda 1.0\ndef \"1A\" {}\n", "t.usda:2:5: invalid prim name '1A'"},
      {"#usda 1.0\ndef \"A\" {\n    float x = 1\n    int x = 2\n}\n", "t.usda:4:5: 'x' was declared as float"},
      {"#usda 1.0\ndef \"A\" {\n    rel r = <//>\n}\n", "t.usda:3:13: bad path"},
      {"#usda 1.0\ndef \"A\" (\n    prepend kind = \"x\"\n) {}\n", "t.usda:3:5: 'kind' is not a list"},
      {"#usda 1.0\ndef \"A\" {\n", "t.usda:3:1: expected a prim, property or '}', found the end of the text"},
      {"#usda 1.0\n/* open", "t.usda:2:1: unterminated comment"},
      {"#usda 1.0\ndef \"A\" {\n    asset a = @@@x\ny@@@\n}\n", "t.usda:3:19: line break in an asset path"},
      {"#usda 1.0\ndef \"A\" {\n    float x.timeSamples = { nan: 1 }\n}\n", "t.usda:3:29: a time sample at nan"},
      {"#usda 1.0\ndef \"A\" (\n    payload = @@<>\n) {}\n",
       "t.usda:3:15: a reference or payload that names neither a layer nor a prim"},
  };
  // rfind with position 0 can match only at the start, so this tests for a prefix and the message
  // may go on after the expected words.
  for (const Case& c : cases)
    EXPECT_EQ(0u, errorOf(c.text).rfind(c.error, 0)) << c.text << "\n" << errorOf(c.text);
}

// Test that deep nesting is refused with an error rather than exhausting the stack.
TEST(UsdaReader, DeepNestingIsAnError) {
  const size_t depth = 100000;
  // None of the three texts closes what it opens. The depth error must therefore come on the way
  // down, before the end of the text is reached.
  std::string dictionaries = "#usda 1.0\n(\n    customLayerData = ";
  for (size_t i = 0; i < depth; ++i)
    dictionaries += "{ dictionary d = ";
  EXPECT_NE(std::string::npos, errorOf(dictionaries).find("nested deeper than"));
  // The field is one the reader does not know, so the limit has to hold for values of unknown
  // fields too.
  std::string tuples = "#usda 1.0\n(\n    unknownField = " + std::string(depth, '(') + "\n)\n";
  EXPECT_NE(std::string::npos, errorOf(tuples).find("nested deeper than"));
  // Each prim is the child of the one before, so the repeated name is no duplicate among siblings.
  std::string prims = "#usda 1.0\n";
  for (size_t i = 0; i < depth; ++i)
    prims += "def \"a\" {";
  EXPECT_NE(std::string::npos, errorOf(prims).find("nested deeper than"));
}

// Test that every prefix of the conformance files and seeded byte flips either parse or fail with a located
// usdio::Error, never with another exception.
TEST(UsdaReader, TruncatedAndFlippedTextFailsCleanly) {
  // The seed is fixed and the standard defines the sequence of mt19937, so a failure comes back on
  // the next run. Adding a file to the list changes the flips of the files sorted after it.
  std::mt19937 random(165);
  for (const std::string& file : conformanceFiles()) {
    SCOPED_TRACE(file);
    const std::string text = readFile(file);
    // Both outcomes are accepted, a parse or a usdio::Error whose message starts with the given
    // identifier. Any other exception leaves the lambda and fails the test.
    auto check = [](const std::string& t) {
      try {
        usdio::UsdaReader::read(t, "f.usda");
      } catch (const usdio::Error& e) {
        const std::string what = e.what();
        EXPECT_EQ(0u, what.rfind("f.usda:", 0)) << what;
      }
    };
    // Runs from the empty text to one byte short of the whole file. Each prefix is parsed from the
    // start, so the time grows with the square of the file size and large conformance files make
    // this test slow.
    for (size_t n = 0; n < text.size(); ++n)
      check(text.substr(0, n));
    // Each round starts from the original text, so exactly one position is written at a time and
    // faults do not pile up.
    for (int i = 0; i < 2000; ++i) {
      std::string flipped = text;
      // The modulo needs a file that is not empty. The new byte can equal the old one, in which
      // case the unchanged text is simply parsed again.
      flipped[random() % flipped.size()] = static_cast<char>(random() % 256);
      check(flipped);
    }
  }
}
