//===- tests/util/textures/SizedDataTest.cpp - Byte blocks and their owners ===//
#include "util/SizedData.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace {

std::vector<void*> gReleased;

void recordRelease(void* bytes) {
  gReleased.push_back(bytes);
  std::free(bytes);
}

uint8_t* bytesOf(const char* text) {
  auto* bytes = static_cast<uint8_t*>(std::malloc(std::strlen(text)));
  std::memcpy(bytes, text, std::strlen(text));
  return bytes;
}

// Test that an owned block is released exactly once, with its producer's
// function, whoever holds it last: moves hand it on, reset and assignment
// release the old bytes, an empty block releases nothing.
TEST(SizedData, OwnerReleasesOnceWithItsFunction) {
  gReleased.clear();
  uint8_t* first = bytesOf("abc");
  uint8_t* second = bytesOf("de");
  {
    util::FreeingSizedData a(first, 3, &recordRelease);
    EXPECT_EQ(std::vector<uint8_t>({'a', 'b', 'c'}), std::vector<uint8_t>(a.begin(), a.end()));
    util::FreeingSizedData b(std::move(a));
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(first, b.data);
    EXPECT_EQ(3u, b.size);
    util::FreeingSizedData c(second, 2, &recordRelease);
    c = std::move(b);
    EXPECT_EQ(std::vector<void*>{second}, gReleased);
    const util::SizedData view = c;
    EXPECT_EQ(first, view.data);
    util::FreeingSizedData none;
    EXPECT_TRUE(none.empty());
  }
  EXPECT_EQ(std::vector<void*>({second, first}), gReleased);

  util::FreeingSizedData d(bytesOf("x"), 1, &recordRelease);
  d.reset();
  EXPECT_TRUE(d.empty());
  EXPECT_EQ(3u, gReleased.size());
}

} // namespace
