//===- codecs/lerc/LercInteropDecodeTest.cpp - liblerc blobs through ours -===//
#include "codecs/lerc/LercInterface.h"

#include "codecs/lerc/LercCorpus.h"
#include "codecs/lerc/LercOracle.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace vrdtest;
using LercNS::LercResult;

// Compares our decoder with liblerc, which runs as a separate oracle program and exchanges files
// with the test through a temporary folder. The corpus test first queues all encode and decode
// commands, runs them in one batch, and then decodes the same blobs with decodeWithOurs to compare
// values and validity byte for byte. The second test checks that a blob of a newer codec version
// is refused.
struct Decoded {
  LercResult result;
  std::vector<unsigned char> values;
  std::vector<unsigned char> valid;
};

Decoded decodeWithOurs(const LercRaster& r, const std::vector<unsigned char>& blob) {
  Decoded d;
  // Both buffers start as zeros, as the oracle's do, so bytes that a decoder leaves unwritten,
  // such as those of invalid pixels, still compare equal.
  d.values.assign(r.values.size(), 0);
  d.valid.assign(static_cast<size_t>(r.cols) * r.rows, 0);
  d.result = LercNS::decodeLercBlob(blob.data(), static_cast<uint32_t>(blob.size()), d.valid.data(), r.cols, r.rows,
                                    r.bands, static_cast<uint32_t>(r.type), d.values.data());
  return d;
}

// Test that liblerc's version-2 and version-3 blobs of the corpus, and our own
// blobs, decode to exactly the values and validity liblerc decodes.
TEST(LercInteropDecode, CorpusDecodesLikeTheReference) {
  VRD_REQUIRE_LERC_ORACLE();
  const std::vector<LercRaster> corpus = makeLercInteropCorpus();
  TempFolder folder("vrd-lerc-decode-");
  std::vector<std::string> commands;
  for (size_t i = 0; i < corpus.size(); ++i) {
    const LercRaster& r = corpus[i];
    const std::string base = (folder.path() / std::to_string(i)).string();
    writeFile(base + ".data", r.values);
    if (!r.valid.empty())
      writeFile(base + ".mask", r.valid);
    const std::string dims = std::to_string(r.type) + " " + std::to_string(r.cols) + " " + std::to_string(r.rows) +
                             " " + std::to_string(r.bands);
    for (const char* version : {"2", "3"}) {
      // The mask count and the mask path must agree: 0 goes with "-", 1 with a file. The error
      // travels as its bit pattern, so no digits are lost in text.
      commands.push_back(std::string("encode ") + version + " " + dims + " " + (r.valid.empty() ? "0" : "1") + " " +
                         doubleBitsHex(r.maxError) + " " + base + ".data " + (r.valid.empty() ? "-" : base + ".mask") +
                         " " + base + ".v" + version);
      // The oracle answers commands in order, so this decode finds the file that the encode before
      // it has just written.
      commands.push_back("decode " + dims + " " + base + ".v" + version + " " + base + ".v" + version + ".values " +
                         base + ".v" + version + ".valid");
    }
  }
  const std::vector<std::string> answers = runLercOracle(commands);
  ASSERT_EQ(answers.size(), commands.size());
  size_t checked = 0;
  for (size_t i = 0; i < corpus.size(); ++i) {
    const LercRaster& r = corpus[i];
    const std::string base = (folder.path() / std::to_string(i)).string();
    for (int v = 0; v < 2; ++v) {
      const std::string version = v == 0 ? "2" : "3";
      // Each raster owns four answers: encode and decode for version 2, then for version 3. Raster
      // 3 in version 3 has its encode answer at 4 * 3 + 2 = 14 and its decode answer at 15. An
      // encode answer also carries the byte count, so only its start is compared.
      ASSERT_EQ(answers[4 * i + 2 * v].rfind("ok", 0), 0u) << r.name << " v" << version;
      ASSERT_EQ(answers[4 * i + 2 * v + 1], "ok") << r.name << " v" << version;
      const std::vector<unsigned char> blob = readBytes(base + ".v" + version);
      const Decoded ours = decodeWithOurs(r, blob);
      ASSERT_EQ(ours.result, LercResult::Success) << r.name << " v" << version;
      EXPECT_EQ(ours.values, readBytes(base + ".v" + version + ".values")) << r.name << " v" << version;
      EXPECT_EQ(ours.valid, readBytes(base + ".v" + version + ".valid")) << r.name << " v" << version;
      ++checked;
    }
    // Our own blob decodes to what liblerc decodes from its identical twin.
    LercResult encoded;
    const std::vector<unsigned char> own = encodeWithOurs(r, encoded);
    ASSERT_EQ(encoded, LercResult::Success);
    const Decoded ownDecoded = decodeWithOurs(r, own);
    ASSERT_EQ(ownDecoded.result, LercResult::Success) << r.name;
    // The reference values belong to liblerc's blob, so they are compared only when our blob has
    // the same bytes; otherwise a successful decode is all that is asked.
    if (own == readBytes(base + ".v3")) {
      EXPECT_EQ(ownDecoded.values, readBytes(base + ".v3.values")) << r.name;
    }
  }
  EXPECT_EQ(checked, 2 * corpus.size());
}

// Test that a blob of liblerc's default codec (version 6) is refused: this
// reader knows LERC2 up to version 3.
TEST(LercInteropDecode, NewerVersionsAreRefused) {
  VRD_REQUIRE_LERC_ORACLE();
  TempFolder folder("vrd-lerc-v6-");
  std::vector<unsigned char> values(64 * 4);
  for (size_t k = 0; k < values.size(); ++k)
    values[k] = static_cast<unsigned char>(k * 7);
  writeFile(folder.path() / "data", values);
  const std::string blobPath = (folder.path() / "blob").string();
  // The first 6 is the codec version and the second the element type, float; 8 by 8 pixels in one
  // band without a mask match the 256 bytes of data.
  const auto answers = runLercOracle(
      {"encode 6 6 8 8 1 0 " + doubleBitsHex(0.01) + " " + (folder.path() / "data").string() + " - " + blobPath});
  ASSERT_EQ(answers.at(0).rfind("ok", 0), 0u);
  const std::vector<unsigned char> blob = readBytes(blobPath);
  std::vector<float> out(64);
  EXPECT_EQ(LercNS::decodeLercBlob(blob.data(), static_cast<uint32_t>(blob.size()), nullptr, 8, 8, 1, 6, out.data()),
            LercResult::Failure);
}

} // namespace
