//===- tests/codecs/fbx/FbxReaderMemoryTest.cpp - Hostile sizes, real memory ===//
#include "codecs/fbx/fbxio/BinaryLayout.h"
#include "codecs/fbx/fbxio/BinaryReader.h"
#include "codecs/fbx/fbxio/FormatError.h"

#include "support/PeakResident.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>

namespace {

// Test that an array claiming 2^31 doubles behind a 30-byte zlib stream is
// refused without the memory its claim would take.
TEST(FbxReaderMemory, HugeDeclaredArrayAllocatesNothing) {
  // compress2 reads size as the room in stream and writes back the length it used, so the string
  // is cut to that length before it goes into the record.
  uLongf size = 64;
  std::string stream(size, '\0');
  const std::string zeros(4000, '\0');
  compress2(reinterpret_cast<Bytef*>(stream.data()), &size, reinterpret_cast<const Bytef*>(zeros.data()), 4000, 9);
  stream.resize(size);
  ASSERT_LE(stream.size(), 30u);
  std::string props = "d";
  // The element count says 2^31, encoding 1 marks the payload as zlib, and the third field gives
  // the true stream length. The count alone is false; it would take 16 GiB as doubles.
  const uint32_t fields[3] = {1u << 31, 1, static_cast<uint32_t>(stream.size())};
  props.append(reinterpret_cast<const char*>(fields), 12);
  props += stream;
  std::string file(fbxio::BINARY_MAGIC);
  const uint32_t header[4] = {7400, static_cast<uint32_t>(27 + 14 + props.size()), 1,
                              static_cast<uint32_t>(props.size())};
  file.append(reinterpret_cast<const char*>(header), 16);
  // The literal is split because "\x01A" would be read as the single byte 0x1A.
  file += "\x01"
          "A";
  file += props + std::string(13, '\0');
  const long before = vrdtest::peakResidentKiB();
  EXPECT_THROW(fbxio::readBinaryDocument(file), fbxio::FormatError);
  EXPECT_LT(vrdtest::peakResidentKiB() - before, 16 * 1024);
}

} // namespace
