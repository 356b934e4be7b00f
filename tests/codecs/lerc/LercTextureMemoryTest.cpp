//===- codecs/lerc/LercTextureMemoryTest.cpp - Hostile sizes at the decoder ===//
//
// Peak memory is a process-wide figure: this test has its own executable and
// does not run under the sanitizers.
//
//===----------------------------------------------------------------------===//
#include "codecs/lerc/LercDecoder.h"

#include "codecs/lerc/LercBlobBuilder.h"
#include "support/PeakResident.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

namespace {

using namespace vrdtest;

// Test that a 66-byte LERC2 blob declaring 65535 × 65535 pixels is refused
// before the texture decoder allocates anything of that size.
TEST(LercTextureMemory, HugeHeaderIsRefusedWithoutAllocating) {
  Lerc2Blob huge;
  huge.version = 3;
  huge.rows = 65535;
  huge.cols = 65535;
  huge.validPixels = 0;
  huge.dataType = 6;
  put<int32_t>(huge.body, 0); // no mask bytes: no pixel is valid
  const Bytes blob = huge.build();
  ASSERT_EQ(66u, blob.size());
  const long before = peakResidentKiB();
  std::istringstream stream(std::string(blob.begin(), blob.end()));
  std::vector<std::shared_ptr<vrdx::Content>> results;
  std::wstring warnings;
  try {
    lerc::LercDecoder().decode(results, stream, nullptr, L"file:///t/huge.lerc2", nullptr, warnings);
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ("lerc decoder: image too large", e.what());
  }
  EXPECT_TRUE(results.empty());
  EXPECT_LT(peakResidentKiB() - before, 64 * 1024);
}

} // namespace
