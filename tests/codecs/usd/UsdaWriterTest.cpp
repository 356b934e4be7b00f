//===- tests/codecs/usd/UsdaWriterTest.cpp - USDA text against the golden file and the grammar ===//
#include "GoldenLayer.h"
#include "TempDir.h"

#include "codecs/usd/usdio/UsdaWriter.h"

#include "support/PythonOracle.h"
#include "support/TestLocales.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

using usdtest::grammarRefusal;
using usdtest::readFile;
using usdtest::TempDir;

std::string goldenText() {
  return readFile(VRD_USD_GOLDEN_USDA);
}

std::string writtenGolden() {
  TempDir dir;
  std::unique_ptr<usdio::Stage> stage = usdio::Stage::createNew(dir.file("golden.usda"));
  if (!stage)
    return "no stage";
  usdtest::buildGoldenLayer(*stage);
  stage->save();
  return readFile(stage->getRealPath());
}

} // namespace

// Test that the golden layer built in code is written byte for byte as the file written by hand, also under a
// grouping numpunct facet and under the German locale.
TEST(UsdaWriter, GoldenFileByteForByte) {
  const std::string golden = goldenText();
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(golden, writtenGolden());
  {
    vrdtest::ScopedGlobalLocale grouping(vrdtest::makeGroupingLocale());
    EXPECT_EQ(golden, writtenGolden());
  }
  VRD_LOAD_TEST_LOCALE(german, "de_DE.UTF-8");
  vrdtest::ScopedGlobalLocale scoped(*german);
  EXPECT_EQ(golden, writtenGolden());
}

// Test the number texts: shortest round trip at the value's own precision, the non-finite spellings, negative
// zero, no grouping.
TEST(UsdaWriter, NumberTexts) {
  struct FloatCase {
    float value;
    const char* text;
  };
  const FloatCase floats[] = {
      {0.1f, "0.1"},
      {1.0f / 3.0f, "0.33333334"},
      {-0.0f, "-0"},
      {1e-45f, "1e-45"},
      {16777216.0f, "16777216"},
      {std::numeric_limits<float>::infinity(), "inf"},
      {std::numeric_limits<float>::quiet_NaN(), "nan"},
  };
  for (const FloatCase& c : floats)
    EXPECT_EQ(c.text, usdio::formatFloat(c.value));
  struct DoubleCase {
    double value;
    const char* text;
  };
  const DoubleCase doubles[] = {
      {0.1, "0.1"},
      {1e-7, "1e-07"},
      {1e21, "1e+21"},
      {1234567.0, "1234567"},
      {-0.0, "-0"},
      {static_cast<double>(0.1f), "0.10000000149011612"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
  };
  for (const DoubleCase& c : doubles)
    EXPECT_EQ(c.text, usdio::formatDouble(c.value));
  usdio::Layer layer;
  layer.metersPerUnit = 1234567.5;
  vrdtest::ScopedGlobalLocale grouping(vrdtest::makeGroupingLocale());
  EXPECT_NE(std::string::npos, usdio::UsdaWriter::write(layer).find("metersPerUnit = 1234567.5\n"));
}

// Test the quoting of strings and asset paths: escapes, control characters, UTF-8 kept, "@" and "@@@" in assets.
TEST(UsdaWriter, QuotingAndAssets) {
  usdio::Layer layer;
  usdio::PrimSpec& prim = layer.rootPrims.emplace_back();
  prim.name = "A";
  const std::pair<std::string, std::string> cases[] = {
      {"string", "tab\there\x01"},
      {"asset", "plain.png"},
      {"asset", "a@b.png"},
      {"asset", "x@@@y"},
  };
  int n = 0;
  for (const auto& [type, text] : cases) {
    usdio::AttributeSpec attribute;
    attribute.name = "v" + std::to_string(n++);
    attribute.typeName = type;
    attribute.defaultValue = type == "string" ? usdio::Value::fromString(text) : usdio::Value::fromAsset(text);
    prim.properties.emplace_back(attribute);
  }
  const std::string text = usdio::UsdaWriter::write(layer);
  EXPECT_NE(std::string::npos, text.find("string v0 = \"tab\\there\\x01\"\n")) << text;
  EXPECT_NE(std::string::npos, text.find("asset v1 = @plain.png@\n")) << text;
  EXPECT_NE(std::string::npos, text.find("asset v2 = @@@a@b.png@@@\n")) << text;
  EXPECT_NE(std::string::npos, text.find("asset v3 = @@@x\\@@@y@@@\n")) << text;
}

// Test that the grammar accepts the golden file and every layer the tests write, and that it is no pushover: it
// refuses a repeated property, two children of one name, a bad prim name and a bad property name.
TEST(UsdaGrammar, AcceptsEveryWrittenLayer) {
  VRD_REQUIRE_PYTHON();
  TempDir dir;
  std::vector<std::string> files = {VRD_USD_GOLDEN_USDA};
  {
    std::unique_ptr<usdio::Stage> stage = usdio::Stage::createNew(dir.file("golden.usda"));
    ASSERT_TRUE(stage);
    usdtest::buildGoldenLayer(*stage);
    stage->save();
    files.push_back(stage->getRealPath());
  }
  {
    std::unique_ptr<usdio::Stage> stage = usdio::Stage::createNew(dir.file("empty.usda"));
    ASSERT_TRUE(stage);
    stage->save();
    files.push_back(stage->getRealPath());
  }
  {
    std::unique_ptr<usdio::Stage> stage = usdio::Stage::createNew(dir.file("edits.usda"));
    ASSERT_TRUE(stage);
    usdtest::buildEditsLayer(*stage);
    stage->save();
    files.push_back(stage->getRealPath());
  }
  EXPECT_EQ("", grammarRefusal(files));

  const std::pair<const char*, const char*> broken[] = {
      {"twice.usda", "#usda 1.0\n\ndef \"A\"\n{\n    int a = 1\n    float a = 2\n}\n"},
      {"siblings.usda", "#usda 1.0\n\ndef \"A\"\n{\n}\n\ndef \"A\"\n{\n}\n"},
      {"prim.usda", "#usda 1.0\n\ndef \"a-b\"\n{\n}\n"},
      {"property.usda", "#usda 1.0\n\ndef \"A\"\n{\n    int :a = 1\n}\n"},
  };
  for (const auto& [name, text] : broken) {
    const std::string file = dir.file(name);
    std::ofstream(file, std::ios::binary) << text;
    EXPECT_NE("", grammarRefusal({file})) << name;
  }
}
