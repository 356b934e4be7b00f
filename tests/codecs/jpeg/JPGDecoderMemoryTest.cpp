//===- tests/codecs/jpeg/JPGDecoderMemoryTest.cpp - Outsized headers ------===//
//
// A few hundred bytes whose frame header declares 65500 × 65500 pixels are
// refused without the process ever holding memory of that order (Release
// only: the sanitizers' own bookkeeping would hide the figure).
//
//===----------------------------------------------------------------------===//
#include "codecs/jpeg/JPGDecoder.h"

#include "codecs/jpeg/JPEGFixtures.h"
#include "support/PeakResident.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

TEST(JPGDecoderMemory, OutsizedHeadersStaySmall) {
  VRD_REQUIRE_JPEG_CODEC_TOOLS();
  const std::string jpeg = vrdtest::cjpeg(vrdtest::makePNM(16, 16, 3), {});
  const long before = vrdtest::peakResidentKiB();
  for (const std::wstring& query : {std::wstring(), L"?alphaMaskOffset=" + std::to_wstring(jpeg.size())}) {
    jpeg::JPGDecoder decoder;
    std::vector<std::shared_ptr<vrdx::Content>> results;
    std::istringstream stream(vrdtest::withDeclaredSize(jpeg, 65500, 65500));
    std::wstring warnings;
    EXPECT_THROW(decoder.decode(results, stream, nullptr, L"file:/t/huge" + query, nullptr, warnings),
                 std::runtime_error);
  }
  // RGB8 at that size would be 12 GB.
  EXPECT_LT(vrdtest::peakResidentKiB() - before, 16 * 1024);
}

} // namespace
