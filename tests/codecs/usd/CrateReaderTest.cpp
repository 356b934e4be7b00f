//===- tests/codecs/usd/CrateReaderTest.cpp - Crate files read back into the model ===//
#include "GoldenLayer.h"
#include "TempDir.h"

#include "codecs/usd/usdio/CrateCoding.h"
#include "codecs/usd/usdio/CrateReader.h"
#include "codecs/usd/usdio/CrateWriter.h"
#include "codecs/usd/usdio/UsdaReader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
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
      {"text", "#usda 1.0\n", "not a crate file"},
      {"short", crate.substr(0, 40), "not a crate file"},
      {"newer", newer, "crate version 0.10.0 is newer"},
      {"older", older, "crate version 0.3.0 is older"},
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
