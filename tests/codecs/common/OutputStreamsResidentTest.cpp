//===- tests/codecs/common/OutputStreamsResidentTest.cpp - Untouched buffer -===//
//
// The byte stream reserves 256 MiB but touches none of it until output
// fills it: constructing and destroying one grows the peak resident size by
// far less. In a process of its own and without sanitizers (they shadow
// every allocation).
//
//===----------------------------------------------------------------------===//
#include "codecs/common/OutputStreams.h"

#include "RecordingOutputCallbacks.h"
#include "support/PeakResident.h"

#include <gtest/gtest.h>

namespace {

TEST(OutputStreamsResident, ConstructingAByteStreamCommitsNoBuffer) {
  vrdtest::RecordingOutputCallbacks callbacks;
  const long before = vrdtest::peakResidentKiB();
  {
    common::SimpleOutputCallbackOStream<char, 1> os(&callbacks, 7);
    os.write("abc", 3);
  }
  const long grown = vrdtest::peakResidentKiB() - before;
  EXPECT_LT(grown, 16 * 1024) << "KiB";
  EXPECT_EQ(callbacks.calls, (std::vector<std::wstring>{L"write 7 bytes 3"}));
}

} // namespace
