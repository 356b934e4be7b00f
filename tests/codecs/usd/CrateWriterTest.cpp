//===- tests/codecs/usd/CrateWriterTest.cpp - Crate files against crate_reader.py ===//
#include "GoldenLayer.h"
#include "TempDir.h"

#include "codecs/usd/usdio/CrateCoding.h"
#include "codecs/usd/usdio/CrateWriter.h"

#include "support/PythonOracle.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct ScriptRun {
  int status = -1;
  std::string out;
};

ScriptRun runScript(const char* script, const std::string& file) {
  const std::pair<int, std::string> run = usdtest::runOracleScript(script, {file});
  return {run.first, run.second};
}

std::vector<uint8_t> goldenCrate(const usdtest::TempDir& dir, const char* name) {
  std::unique_ptr<usdio::Stage> stage = usdio::Stage::createNew(dir.file(name));
  if (!stage)
    return {};
  usdtest::buildGoldenLayer(*stage);
  stage->save();
  const std::string bytes = usdtest::readFile(stage->getRealPath());
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

} // namespace

// Test that the golden model saved as crate decodes, through the structural reader written from the crate
// description, to exactly the model the grammar makes of the golden text file; the reader checks bootstrap,
// version, sections, every index, the field-set terminators and the path tree on the way.
TEST(CrateWriter, GoldenModelEqualsTheTextModel) {
  VRD_REQUIRE_PYTHON_MODULE("lz4.block", "python3-lz4");
  usdtest::TempDir dir;
  ASSERT_FALSE(goldenCrate(dir, "golden.usdc").empty());
  const ScriptRun crate = runScript(VRD_CRATE_READER_SCRIPT, dir.file("golden.usdc"));
  ASSERT_EQ(0, crate.status) << crate.out;
  const ScriptRun text = runScript(VRD_USDA_GRAMMAR_SCRIPT, VRD_USD_GOLDEN_USDA);
  ASSERT_EQ(0, text.status) << text.out;
  EXPECT_EQ(text.out, crate.out);
}

// Test list edits of every kind, payloads without a prim path, inherits and specializes, relationship and
// connection targets: the same layer saved as text and as crate gives one model through the two readers.
TEST(CrateWriter, ListEditsEqualTheTextModel) {
  VRD_REQUIRE_PYTHON_MODULE("lz4.block", "python3-lz4");
  usdtest::TempDir dir;
  std::string models[2];
  const char* names[2] = {"edits.usda", "edits.usdc"};
  for (int i = 0; i < 2; ++i) {
    std::unique_ptr<usdio::Stage> stage = usdio::Stage::createNew(dir.file(names[i]));
    ASSERT_TRUE(stage);
    usdtest::buildEditsLayer(*stage);
    stage->save();
    const ScriptRun run = runScript(i == 0 ? VRD_USDA_GRAMMAR_SCRIPT : VRD_CRATE_READER_SCRIPT, stage->getRealPath());
    ASSERT_EQ(0, run.status) << run.out;
    models[i] = run.out;
  }
  EXPECT_EQ(models[0], models[1]);
}

// Test that saving the same model twice, and under ".usd", gives equal bytes that start with the bootstrap.
TEST(CrateWriter, EqualLayersGiveEqualBytes) {
  usdtest::TempDir dir;
  const std::vector<uint8_t> first = goldenCrate(dir, "a.usdc");
  const std::vector<uint8_t> second = goldenCrate(dir, "b.usdc");
  const std::vector<uint8_t> third = goldenCrate(dir, "c.usd");
  ASSERT_GT(first.size(), 88u);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first, third);
  EXPECT_EQ("PXR-USDC", std::string(first.begin(), first.begin() + 8));
  EXPECT_EQ(0, first[8]);
  EXPECT_EQ(8, first[9]);
  EXPECT_EQ(0, first[10]);
}

// Test that the reader is no pushover: a wrong bootstrap, a table of contents beyond the file and a cut file are
// refused.
TEST(CrateWriter, ReaderRefusesDamagedFiles) {
  VRD_REQUIRE_PYTHON_MODULE("lz4.block", "python3-lz4");
  usdtest::TempDir dir;
  const std::vector<uint8_t> good = goldenCrate(dir, "good.usdc");
  ASSERT_GT(good.size(), 200u);
  struct Damage {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  std::vector<Damage> damages;
  damages.push_back({"magic.usdc", good});
  damages.back().bytes[0] = 'X';
  damages.push_back({"toc.usdc", good});
  damages.back().bytes[23] = 0x7F;
  damages.push_back({"cut.usdc", std::vector<uint8_t>(good.begin(), good.end() - 9)});
  for (const Damage& d : damages) {
    const std::string file = dir.file(d.name);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(d.bytes.data()), static_cast<std::streamsize>(d.bytes.size()));
    EXPECT_NE(0, runScript(VRD_CRATE_READER_SCRIPT, file).status) << d.name;
  }
}

// Test the integer coding on a table of cases: the common difference, 1-, 2- and 4-byte differences, wrapping
// differences, and the empty list.
TEST(CrateCoding, Integers) {
  struct Case {
    std::vector<int32_t> values;
    std::vector<uint8_t> encoded;
  };
  const Case cases[] = {
      {{}, {0, 0, 0, 0}},
      {{1, 2, 3, 4}, {1, 0, 0, 0, 0x00}},
      {{5, 6, 7, 300}, {1, 0, 0, 0, 0x81, 5, 0x25, 0x01}},
      {{0, 100000}, {0xA0, 0x86, 0x01, 0x00, 0x01, 0x00}},
      {{INT32_MAX, INT32_MIN}, {0xFF, 0xFF, 0xFF, 0x7F, 0x04, 1}},
      {{-1, -1}, {0, 0, 0, 0, 0x01, 0xFF}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.encoded, usdio::encodeIntegers(c.values)) << c.values.size();
  const std::vector<uint8_t> framed = usdio::compressIntegers({1, 2, 3});
  ASSERT_FALSE(framed.empty());
  EXPECT_EQ(0, framed[0]);
}
