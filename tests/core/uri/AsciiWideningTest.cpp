//===- tests/core/uri/AsciiWideningTest.cpp - ASCII text made wide --------===//
#include "core/uri/AsciiWidening.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vrdx::widenAscii;
using vrdx::widenAsciiByByte;

// Test that the block form writes the same characters and gives the same
// verdict as the byte form for every byte value at every place of texts of 0
// to 70 bytes (the sizes of URI components, across every block boundary and
// overlapping tail), and writes nothing past the text. The input is a heap
// block of exactly the text's size, so a read past it shows under ASan.
TEST(AsciiWidening, BlocksMatchBytesForEveryByteAtEveryPlace) {
  constexpr wchar_t kUntouched = 0x5A5A5A5A;
  constexpr size_t kGuard = 8;
  for (size_t size = 0; size <= 70; ++size) {
    std::vector<char> text(size);
    for (size_t i = 0; i < size; ++i)
      text[i] = static_cast<char>('a' + i % 26);
    // Place size stands for "no odd byte": the plain ASCII text itself.
    for (size_t place = 0; place <= size; ++place) {
      for (int value = 0; value < 256; ++value) {
        if (place == size && value > 0)
          break;
        std::vector<char> in = text;
        if (place < size)
          in[place] = static_cast<char>(value);
        std::vector<wchar_t> byBlock(size + kGuard, kUntouched);
        std::vector<wchar_t> byByte(size + kGuard, kUntouched);
        const bool blockVerdict = widenAscii(in.data(), size, byBlock.data());
        const bool byteVerdict = widenAsciiByByte(in.data(), size, byByte.data());
        ASSERT_EQ(byteVerdict, blockVerdict) << "size " << size << ", byte " << value << " at " << place;
        ASSERT_EQ(byByte, byBlock) << "size " << size << ", byte " << value << " at " << place;
      }
    }
  }
}

// Test the verdict itself on a few texts: only bytes 1-127 are ASCII text,
// and the characters keep the byte values either way.
TEST(AsciiWidening, VerdictAndValues) {
  struct Case {
    std::string text;
    bool ascii;
  };
  const Case cases[] = {
      {"", true},
      {"file:/C:/data/assets/model1.obj", true},
      {std::string("memory://7f3a2b1/1000.png\0x", 27), false},
      {"qbx:file:/home/u/rules/pkg1.qbx!/assets/facade1.jpg\x7f", true},
      {"caf\xc3\xa9 with a two-byte character, long enough for blocks", false},
      {"\x80", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<wchar_t> out(c.text.size());
    EXPECT_EQ(c.ascii, widenAscii(c.text.data(), c.text.size(), out.data()));
    for (size_t i = 0; i < c.text.size(); ++i)
      EXPECT_EQ(static_cast<wchar_t>(static_cast<unsigned char>(c.text[i])), out[i]);
  }
}

} // namespace
