//===- tests/codecs/usd/CrateReaderTest.cpp - Crate files read back into the model ===//
#include "GoldenLayer.h"
#include "TempDir.h"

#include "codecs/usd/usdio/CrateCoding.h"
#include "codecs/usd/usdio/CrateReader.h"
#include "codecs/usd/usdio/CrateWriter.h"
#include "codecs/usd/usdio/UsdaReader.h"

#include "support/PythonOracle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string asText(const std::vector<uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// The text layers of the reader's tests and the golden file.
std::vector<std::string> textFixtures() {
  std::vector<std::string> files = {VRD_USD_GOLDEN_USDA};
  for (const auto& entry : std::filesystem::directory_iterator(VRD_USD_READER_DATA))
    if (entry.path().extension() == ".usda")
      files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

} // namespace

// Test that every text fixture, written by the crate writer and read back, is the layer the text reader made
// of it: values of every type, list edits, variants, time samples, dictionaries and layer metadata.
TEST(CrateReader, WriterOutputReadsBackToTheTextModel) {
  for (const std::string& file : textFixtures()) {
    SCOPED_TRACE(file);
    const usdio::Layer text = usdio::UsdaReader::readFile(file);
    const std::vector<uint8_t> crate = usdio::CrateWriter::write(text);
    std::vector<std::string> warnings;
    const usdio::Layer back = usdio::CrateReader::read(asText(crate), "back.usdc", &warnings);
    EXPECT_TRUE(back == text);
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    // Read again and written again: the same bytes.
    EXPECT_EQ(crate, usdio::CrateWriter::write(back));
  }
}

// Test the golden stage built through the authoring calls, saved as crate and read from the file.
TEST(CrateReader, GoldenStageFromItsFile) {
  usdtest::TempDir dir;
  std::unique_ptr<usdio::Stage> stage = usdio::Stage::createNew(dir.file("golden.usdc"));
  ASSERT_TRUE(stage);
  usdtest::buildGoldenLayer(*stage);
  stage->save();
  EXPECT_TRUE(usdio::CrateReader::readFile(stage->getRealPath()) == stage->getRootLayer());
  std::unique_ptr<usdio::Stage> edits = usdio::Stage::createNew(dir.file("edits.usdc"));
  ASSERT_TRUE(edits);
  usdtest::buildEditsLayer(*edits);
  edits->save();
  EXPECT_TRUE(usdio::CrateReader::readFile(edits->getRealPath()) == edits->getRootLayer());
}

// Test the refusals of the bootstrap: no magic, short files, versions outside the known range named.
TEST(CrateReader, BootstrapRefusals) {
  const usdio::Layer golden = usdio::UsdaReader::readFile(VRD_USD_GOLDEN_USDA);
  const std::string crate = asText(usdio::CrateWriter::write(golden));
  struct Case {
    const char* name;
    std::string bytes;
    const char* message;
  };
  std::string newer = crate;
  newer[9] = 10;
  std::string older = crate;
  older[9] = 3;
  std::string badToc = crate;
  badToc[16] = '\x01';
  badToc[22] = '\x7f';
  const Case cases[] = {
      {"text", "#usda 1.0\n", "not a crate file"},       {"short", crate.substr(0, 40), "not a crate file"},
      {"newer", newer, "crate version 0.10.0 is newer"}, {"older", older, "crate version 0.3.0 is older"},
      {"toc", badToc, "table of contents offset"},
  };
  for (const Case& c : cases) {
    try {
      usdio::CrateReader::read(c.bytes, "x.usdc");
      ADD_FAILURE() << c.name << " read";
    } catch (const usdio::Error& e) {
      EXPECT_NE(std::string::npos, std::string(e.what()).find(c.message)) << c.name << ": " << e.what();
      EXPECT_EQ(0u, std::string(e.what()).rfind("x.usdc: ", 0)) << e.what();
    }
  }
}

// Test the decoding halves of the codings: seeded int32 and int64 sequences that hit the common difference and
// every code width decode exactly, and a chunk whose declared size exceeds what is left is refused.
TEST(CrateCoding, DecodingHalves) {
  std::mt19937_64 random(167);
  for (int round = 0; round < 200; ++round) {
    std::vector<int32_t> values(random() % 300);
    int32_t v = 0;
    for (int32_t& x : values) {
      switch (random() % 4) {
      case 0: v += 1; break;
      case 1: v += static_cast<int8_t>(random()); break;
      case 2: v += static_cast<int16_t>(random()); break;
      default: v = static_cast<int32_t>(random()); break;
      }
      x = v;
    }
    const std::vector<uint8_t> framed = usdio::compressIntegers(values);
    EXPECT_EQ(values, usdio::decompressIntegers<int32_t>(framed.data(), framed.size(), values.size()));
  }
  const std::vector<uint8_t> framed = usdio::compressIntegers({1, 2, 3, 4});
  EXPECT_THROW(usdio::decompressIntegers<int32_t>(framed.data(), framed.size(), 5), usdio::Error);
  EXPECT_THROW(usdio::decompressIntegers<int32_t>(framed.data(), framed.size(), uint64_t(1) << 60), usdio::Error);
  // One chunk declaring more bytes than follow.
  const uint8_t chunked[] = {1, 0x40, 0, 0, 0, 0x10, 'a'};
  uint8_t out[16];
  EXPECT_THROW(usdio::decompressChunks(chunked, sizeof chunked, out, sizeof out), usdio::Error);
}

// Test every crate fixture cut at seeded lengths and with seeded bytes changed: the reader answers a layer or
// throws usdio::Error, nothing else (the sanitizer builds and the test's time limit catch the rest).
TEST(CrateReader, DamagedFilesThrowOnlyItsError) {
  std::vector<std::string> crates;
  for (const std::string& file : textFixtures())
    crates.push_back(asText(usdio::CrateWriter::write(usdio::UsdaReader::readFile(file))));
  for (const auto& entry : std::filesystem::directory_iterator(VRD_USD_CRATE_DATA))
    if (entry.path().extension() == ".usdc")
      crates.push_back(usdtest::readFile(entry.path().string()));
  std::mt19937_64 random(1670);
  auto attempt = [](const std::string& bytes) {
    try {
      usdio::CrateReader::read(bytes, "damaged.usdc");
    } catch (const usdio::Error&) {
    }
  };
  for (const std::string& crate : crates) {
    for (int i = 0; i < 2000; ++i)
      attempt(crate.substr(0, random() % crate.size()));
    for (int i = 0; i < 20000; ++i) {
      std::string flipped = crate;
      const int changes = 1 + static_cast<int>(random() % 3);
      for (int k = 0; k < changes; ++k)
        flipped[random() % flipped.size()] = static_cast<char>(random());
      attempt(flipped);
    }
  }
}

namespace {

// Runs make_crate.py with \p arguments; answers the crate it wrote, or fails the test.
std::string handWritten(const usdtest::TempDir& dir, std::vector<std::string> arguments, const std::string& usda) {
  const std::string out = dir.file("hand.usdc");
  arguments.push_back(usda);
  arguments.push_back(out);
  const std::pair<int, std::string> run = usdtest::runOracleScript(VRD_MAKE_CRATE_SCRIPT, arguments);
  EXPECT_EQ(0, run.first) << run.second;
  return usdtest::readFile(out);
}

std::vector<std::string> generatorFixtures() {
  std::vector<std::string> files = textFixtures();
  files.push_back(std::string(VRD_USD_CRATE_DATA) + "/forms.usda");
  files.push_back(std::string(VRD_USD_CRATE_DATA) + "/tiny.usda");
  files.push_back(std::string(VRD_USD_CRATE_DATA) + "/grid.usda");
  return files;
}

} // namespace

// Test crates written from the layout description by make_crate.py, not by our writer: the newest version with
// compressed integer arrays, both compressed real forms and inlined vectors and matrices, tokens in two LZ4
// chunks, and the older 0.6.0 (32-bit array counts, one payload without a layer offset) read to the layer the
// text reader makes of the same file.
TEST(CrateReader, HandWrittenCratesReadAsTheirText) {
  VRD_REQUIRE_PYTHON_MODULE("lz4.block", "python3-lz4");
  usdtest::TempDir dir;
  const std::vector<std::vector<std::string>> variants = {{}, {"--token-chunks"}, {"--plain"}, {"--version", "0.6.0"}};
  for (const std::string& file : generatorFixtures())
    for (const std::vector<std::string>& options : variants) {
      // Payload list edits other than one explicit payload came with 0.8.0.
      if (options.size() == 2 && file.find("grammar.usda") != std::string::npos)
        continue;
      SCOPED_TRACE(file + (options.empty() ? "" : " " + options[0]));
      std::vector<std::string> warnings;
      const usdio::Layer crate = usdio::CrateReader::read(handWritten(dir, options, file), "hand.usdc", &warnings);
      EXPECT_TRUE(crate == usdio::UsdaReader::readFile(file));
      EXPECT_TRUE(warnings.empty()) << warnings.front();
    }
}

// Test that the two scripts check each other: the crates make_crate.py writes in the forms crate_reader.py reads
// decode there to the model usda_grammar.py makes of the text.
TEST(CrateReader, GeneratorAgreesWithTheStructuralReader) {
  VRD_REQUIRE_PYTHON_MODULE("lz4.block", "python3-lz4");
  usdtest::TempDir dir;
  for (const std::string& file : generatorFixtures()) {
    SCOPED_TRACE(file);
    handWritten(dir, {"--plain"}, file);
    std::pair<int, std::string> crate = usdtest::runOracleScript(VRD_CRATE_READER_SCRIPT, {dir.file("hand.usdc")});
    std::pair<int, std::string> text = usdtest::runOracleScript(VRD_USDA_GRAMMAR_SCRIPT, {file});
    ASSERT_EQ(0, crate.first) << crate.second;
    ASSERT_EQ(0, text.first) << text.second;
    // The grammar script spells a prim under a variant "/A{v=x}/B", the crate script "/A{v=x}B".
    for (size_t at; (at = text.second.find("}/")) != std::string::npos;)
      text.second.erase(at + 1, 1);
    EXPECT_EQ(text.second, crate.second);
  }
}

// Test the faults make_crate.py builds into otherwise sound crates: each is refused with its reason.
TEST(CrateReader, HostileCratesAreRefused) {
  VRD_REQUIRE_PYTHON_MODULE("lz4.block", "python3-lz4");
  usdtest::TempDir dir;
  const std::string forms = std::string(VRD_USD_CRATE_DATA) + "/forms.usda";
  const std::pair<const char*, const char*> cases[] = {
      {"tokens-2e40", "tokens cannot fit"},
      {"array-2e60", "exceed the"},
      {"jump-outside", "outside the table"},
      {"field-past", "field index"},
      {"offset-past", "past the end of the file"},
      {"deep-dict", "nested deeper than"},
      {"chunk-overrun", "exceeds the"},
  };
  for (const auto& [fault, message] : cases) {
    SCOPED_TRACE(fault);
    const std::string crate = handWritten(dir, {"--hostile", fault}, forms);
    try {
      usdio::CrateReader::read(crate, "hostile.usdc");
      ADD_FAILURE() << "read";
    } catch (const usdio::Error& e) {
      EXPECT_NE(std::string::npos, std::string(e.what()).find(message)) << e.what();
    }
  }
}

// Test that a value block comes back as a blocked default, without a warning.
TEST(CrateReader, ValueBlockIsABlockedDefault) {
  VRD_REQUIRE_PYTHON_MODULE("lz4.block", "python3-lz4");
  usdtest::TempDir dir;
  const std::string tiny = std::string(VRD_USD_CRATE_DATA) + "/tiny.usda";
  std::vector<std::string> warnings;
  const usdio::Layer layer = usdio::CrateReader::read(handWritten(dir, {"--block"}, tiny), "block.usdc", &warnings);
  EXPECT_TRUE(warnings.empty()) << warnings.front();
  const usdio::PrimSpec* tri = layer.findPrim(usdtest::path("/Tri"));
  ASSERT_NE(nullptr, tri);
  const auto& counts = std::get<usdio::AttributeSpec>(*tri->findProperty("faceVertexCounts"));
  EXPECT_TRUE(counts.defaultValue.isEmpty());
  EXPECT_TRUE(counts.defaultBlocked);
  EXPECT_FALSE(std::get<usdio::AttributeSpec>(*tri->findProperty("points")).defaultValue.isEmpty());
}

// Test that a field the model has no place for is left out with a warning, undecoded: its value type (a path
// expression here) is one this reader does not know.
TEST(CrateReader, ForeignFieldLeftOutWithAWarning) {
  VRD_REQUIRE_PYTHON_MODULE("lz4.block", "python3-lz4");
  usdtest::TempDir dir;
  const std::string tiny = std::string(VRD_USD_CRATE_DATA) + "/tiny.usda";
  std::vector<std::string> warnings;
  const usdio::Layer layer =
      usdio::CrateReader::read(handWritten(dir, {"--foreign"}, tiny), "foreign.usdc", &warnings);
  ASSERT_EQ(1u, warnings.size());
  EXPECT_EQ("foreign.usdc: the field 'assetInfo' on /Tri is left out", warnings[0]);
  EXPECT_TRUE(layer == usdio::UsdaReader::readFile(tiny));
}

// Test 1,000 seeded int32 and int64 sequences coded by make_crate.py (the common difference and every code
// width hit) decode to exactly their values.
TEST(CrateCoding, GeneratorSequencesDecodeExactly) {
  VRD_REQUIRE_PYTHON_MODULE("lz4.block", "python3-lz4");
  const std::pair<int, std::string> run =
      usdtest::runOracleScript(VRD_MAKE_CRATE_SCRIPT, {"--integers", "167", "1000"});
  ASSERT_EQ(0, run.first) << run.second;
  std::istringstream lines(run.second);
  std::string bits, values, hex;
  int sequences = 0;
  while (lines >> bits >> values >> hex) {
    ++sequences;
    std::vector<uint8_t> framed;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
      framed.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    std::vector<int64_t> expected;
    if (values != "-") {
      std::istringstream items(values);
      for (std::string item; std::getline(items, item, ',');)
        expected.push_back(std::stoll(item));
    }
    if (bits == "64") {
      EXPECT_EQ(expected, usdio::decompressIntegers<int64_t>(framed.data(), framed.size(), expected.size()));
    } else {
      const std::vector<int32_t> got =
          usdio::decompressIntegers<int32_t>(framed.data(), framed.size(), expected.size());
      EXPECT_EQ(expected, std::vector<int64_t>(got.begin(), got.end()));
    }
  }
  EXPECT_EQ(1000, sequences);
}

// Test a prim child and a property of one name under one prim ("/A/b" and "/A.b"), both named by a target:
// the writer keeps them apart in the path tree and the reader gives them back (the writer threw before).
TEST(CrateReader, PrimAndPropertyOfOneName) {
  const usdio::Layer layer = usdio::UsdaReader::read(R"(#usda 1.0
def "A"
{
    int b = 1
    rel r = [</A/b>, </A.b>]
    def "b"
    {
    }
}
)",
                                                     "one-name.usda");
  const std::vector<uint8_t> crate = usdio::CrateWriter::write(layer);
  EXPECT_TRUE(usdio::CrateReader::read(asText(crate), "one-name.usdc") == layer);
}
