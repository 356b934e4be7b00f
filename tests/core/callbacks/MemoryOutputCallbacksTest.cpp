//===- tests/core/callbacks/MemoryOutputCallbacksTest.cpp - Memory blocks -===//
#include "CallbacksTestSupport.h"

#include "vrd/MemoryOutputCallbacks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vrd::MemoryOutputCallbacks;
using vrd::SimpleOutputCallbacks;
using vrdtest::ObjectPtr;

// Checks the output callbacks that keep each output as a block in memory. A factory creates the
// callbacks and expects success, and a second helper copies a block into a string so that contents
// with zero bytes can be compared. The tests write and seek through the handles from open, but
// read results through block indices, which follow the order of opening. Blocks can be read while
// their output is still open.
ObjectPtr<MemoryOutputCallbacks> makeMemory(const wchar_t* logName = nullptr) {
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  ObjectPtr<MemoryOutputCallbacks> cb(MemoryOutputCallbacks::create(SimpleOutputCallbacks::SE_UTF8, logName, &status));
  EXPECT_EQ(status, vrd::STATUS_OK);
  return cb;
}

// Returns an empty string both for a null block and for one of size zero, so tests that care about
// the difference call getBlock directly. The explicit size keeps zero bytes inside the block.
std::string blockBytes(const MemoryOutputCallbacks& cb, size_t index) {
  size_t size = 12345;
  const uint8_t* data = cb.getBlock(index, &size);
  return data == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(data), size);
}

// Test that writes beyond the end zero-fill the gap, writes inside overwrite, and seeks follow their origin.
TEST(MemoryOutputCallbacks, WriteSeekAndTell) {
  auto cb = makeMemory();
  const uint64_t h =
      cb->open(L"enc", vrd::CT_GEOMETRY, L"a", SimpleOutputCallbacks::SE_UTF8, SimpleOutputCallbacks::REPLACE, nullptr);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(cb->write(h, reinterpret_cast<const uint8_t*>("abc"), 3), vrd::STATUS_OK);
  EXPECT_EQ(cb->seek(h, 10, SimpleOutputCallbacks::SO_BEGIN), vrd::STATUS_OK);
  EXPECT_EQ(cb->write(h, reinterpret_cast<const uint8_t*>("de"), 2), vrd::STATUS_OK);
  // The length is passed because the literal contains zeros and would otherwise end after "abc".
  // Three bytes, seven filled zeros and two bytes make 12.
  EXPECT_EQ(blockBytes(*cb, 0), std::string("abc\0\0\0\0\0\0\0de", 12));

  EXPECT_EQ(cb->seek(h, 3, SimpleOutputCallbacks::SO_BEGIN), vrd::STATUS_OK);
  // From position 3 this would lead to -2, so the seek is refused.
  EXPECT_EQ(cb->seek(h, -5, SimpleOutputCallbacks::SO_CURRENT), vrd::STATUS_FILE_SEEK_FAILED);
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  // A failed seek must leave the position where it was.
  EXPECT_EQ(cb->tell(h, &status), 3);
  EXPECT_EQ(status, vrd::STATUS_OK);
  // The block has 12 bytes, so 13 before its end would be position -1.
  EXPECT_EQ(cb->seek(h, -13, SimpleOutputCallbacks::SO_END), vrd::STATUS_FILE_SEEK_FAILED);
  // Adding INT64_MAX to position 3 exceeds the range of int64_t; the seek must fail and not wrap
  // around to a negative position.
  EXPECT_EQ(cb->seek(h, INT64_MAX, SimpleOutputCallbacks::SO_CURRENT), vrd::STATUS_FILE_SEEK_FAILED);
  EXPECT_EQ(cb->tell(h, nullptr), 3);

  EXPECT_EQ(cb->write(h, reinterpret_cast<const uint8_t*>("XY"), 2), vrd::STATUS_OK);
  // "XY" replaces the zeros at positions 3 and 4, and the size stays at 12.
  EXPECT_EQ(blockBytes(*cb, 0), std::string("abcXY\0\0\0\0\0de", 12));
  EXPECT_EQ(cb->seek(h, -1, SimpleOutputCallbacks::SO_END), vrd::STATUS_OK);
  // Writing starts at position 11, on the "e". One byte is overwritten and two are appended, which
  // gives 14.
  EXPECT_EQ(cb->write(h, reinterpret_cast<const uint8_t*>("EFG"), 3), vrd::STATUS_OK);
  EXPECT_EQ(blockBytes(*cb, 0), std::string("abcXY\0\0\0\0\0dEFG", 14));
  EXPECT_EQ(cb->seek(h, 0, SimpleOutputCallbacks::SO_END), vrd::STATUS_OK);
  EXPECT_EQ(cb->tell(h, nullptr), 14);
  EXPECT_EQ(cb->seek(h, 20, SimpleOutputCallbacks::SO_BEGIN), vrd::STATUS_OK);
  EXPECT_EQ(cb->tell(h, nullptr), 20);
  // Seeking past the end moves only the position; the block grows, and the gap is filled, at the
  // next write.
  EXPECT_EQ(blockBytes(*cb, 0).size(), 14u);
  EXPECT_TRUE(cb->canSeek());
}

// Test that a write at a position no memory can reach answers 2 and leaves the block as it was.
TEST(MemoryOutputCallbacks, WriteFarBeyondTheEndAnswersOutOfMemory) {
  auto cb = makeMemory();
  const uint64_t h =
      cb->open(L"enc", vrd::CT_GEOMETRY, L"a", SimpleOutputCallbacks::SE_UTF8, SimpleOutputCallbacks::REPLACE, nullptr);
  // The seek itself succeeds, because no memory is needed until something is written.
  EXPECT_EQ(cb->seek(h, INT64_MAX, SimpleOutputCallbacks::SO_BEGIN), vrd::STATUS_OK);
  EXPECT_EQ(cb->write(h, reinterpret_cast<const uint8_t*>("a"), 1), vrd::STATUS_OUT_OF_MEM);
  // The failed write must not leave a partly grown or zero-filled block.
  EXPECT_EQ(blockBytes(*cb, 0), "");
}

// Test the block getters before and after close, and for a block without data.
TEST(MemoryOutputCallbacks, BlockGetters) {
  auto cb = makeMemory();
  EXPECT_EQ(cb->getNumBlocks(), 0u);
  const uint64_t h1 = cb->open(L"com.example.Enc", vrd::CT_TEXTURE, L"tex/a.png", SimpleOutputCallbacks::SE_UTF16,
                               SimpleOutputCallbacks::IF_NOT_EXISTING, nullptr);
  const uint64_t h2 = cb->open(L"other", vrd::CT_GEOMETRY, L"b", SimpleOutputCallbacks::SE_UTF8,
                               SimpleOutputCallbacks::REPLACE, nullptr);
  ASSERT_NE(h1, 0u);
  // Both outputs are open at once, so their handles must differ.
  ASSERT_NE(h2, h1);
  EXPECT_EQ(cb->getNumBlocks(), 2u);
  EXPECT_EQ(std::wstring(cb->getBlockEncoderId(0)), L"com.example.Enc");
  EXPECT_EQ(cb->getBlockContentType(0), vrd::CT_TEXTURE);
  EXPECT_EQ(std::wstring(cb->getBlockName(0)), L"tex/a.png");
  EXPECT_EQ(std::wstring(cb->getBlockName(1)), L"b");

  size_t size = 99;
  EXPECT_EQ(cb->getBlock(0, &size), nullptr);
  // The size is set to 0 along with the null result, replacing the 99 from above.
  EXPECT_EQ(size, 0u);
  // Null here means that the output has not been closed yet; the indices arrive with close.
  EXPECT_EQ(cb->getBlockInitialShapeIndices(0), nullptr);
  EXPECT_EQ(cb->getBlockInitialShapeIndexCount(0), 0u);

  const size_t indices[] = {4, 7};
  EXPECT_EQ(cb->close(h1, indices, 2), vrd::STATUS_OK);
  ASSERT_NE(cb->getBlockInitialShapeIndices(0), nullptr);
  EXPECT_EQ(cb->getBlockInitialShapeIndexCount(0), 2u);
  EXPECT_EQ(cb->getBlockInitialShapeIndices(0)[0], 4u);
  EXPECT_EQ(cb->getBlockInitialShapeIndices(0)[1], 7u);
  // Closing the first output must not affect the second, which is still open.
  EXPECT_EQ(cb->getBlockInitialShapeIndices(1), nullptr);
  EXPECT_EQ(cb->close(h2, nullptr, 0), vrd::STATUS_OK);
  // After a close with no indices the pointer is not null and the count is 0, so a caller can tell
  // "closed without shapes" from "still open".
  EXPECT_NE(cb->getBlockInitialShapeIndices(1), nullptr);
  EXPECT_EQ(cb->getBlockInitialShapeIndexCount(1), 0u);
  // Closing finishes a block but does not remove it.
  EXPECT_EQ(cb->getNumBlocks(), 2u);
}

// Test that create opens the generate-error log as block 0 and never fails.
TEST(MemoryOutputCallbacks, CreateOpensTheGenerateErrorLog) {
  // An empty log name opens no block, just as a null name does.
  auto none = makeMemory(L"");
  EXPECT_EQ(none->getNumBlocks(), 0u);
  auto cb = makeMemory(L"gen.log");
  ASSERT_EQ(cb->getNumBlocks(), 1u);
  // The log belongs to no encoder, so its block carries this placeholder and an undefined content
  // type.
  EXPECT_EQ(std::wstring(cb->getBlockEncoderId(0)), L"(none)");
  EXPECT_EQ(cb->getBlockContentType(0), vrd::CT_UNDEFINED);
  EXPECT_EQ(std::wstring(cb->getBlockName(0)), L"gen.log");
  EXPECT_EQ(cb->generateError(3, vrd::STATUS_INITIAL_SHAPE_NOT_COMPATIBLE, L"bad"), vrd::STATUS_OK);
  // The text can be read while the log is still open. The status appears as its number, 5.
  EXPECT_EQ(blockBytes(*cb, 0), "error at shape 3 (status 5): bad\r\n");
}

// Test the XML description and the short-buffer status.
TEST(MemoryOutputCallbacks, ToXML) {
  auto cb = makeMemory();
  // The handles are ignored, since blocks count from open onwards and need no close.
  for (int i = 0; i < 2; ++i)
    cb->open(L"e", vrd::CT_GEOMETRY, L"n", SimpleOutputCallbacks::SE_UTF8, SimpleOutputCallbacks::REPLACE, nullptr);
  const std::string expected = "<MemoryOutputCallbacks>\n\t<attribute key=\"numberOfBlocks\" value=\"2\" "
                               "type=\"int\"/>\n</MemoryOutputCallbacks>";
  char buffer[200];
  size_t size = sizeof(buffer);
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  EXPECT_EQ(cb->toXML(buffer, &size, &status), buffer);
  EXPECT_EQ(status, vrd::STATUS_OK);
  EXPECT_EQ(std::string(buffer), expected);
  // The buffer still has 200 bytes; the size passed in, not the real capacity, must limit what is
  // written.
  size = 10;
  cb->toXML(buffer, &size, &status);
  EXPECT_EQ(status, vrd::STATUS_STRING_TRUNCATED);
  EXPECT_EQ(size, expected.size() + 1);
}

} // namespace
