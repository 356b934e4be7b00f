//===- tests/core/uri/TextScanTest.cpp - Preparing a text for parsing -----===//
#include "core/uri/TextScan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using vrdx::narrowAndScan;
using vrdx::narrowAndScanByCharacter;
using vrdx::TextScan;

// The block form and the character form over one text: same narrow text,
// same verdicts, nothing written past the text. Inputs are heap blocks of
// exactly the text's size, so a read past them shows under ASan.
template <typename Char>
void expectSameScan(const std::vector<Char>& in, const std::string& what) {
  constexpr char kUntouched = 0x5A;
  const size_t size = in.size();
  std::string byBlock(size + 8, kUntouched);
  std::string byCharacter(size + 8, kUntouched);
  const TextScan block = narrowAndScan(in.data(), size, byBlock.data());
  const TextScan character = narrowAndScanByCharacter(in.data(), size, byCharacter.data());
  ASSERT_EQ(character.mAllUriCharacters, block.mAllUriCharacters) << what;
  ASSERT_EQ(character.mMayHaveDotSegment, block.mMayHaveDotSegment) << what;
  ASSERT_EQ(byCharacter, byBlock) << what;
  // In place, as narrow texts are scanned.
  if constexpr (sizeof(Char) == 1) {
    std::vector<char> inPlace = in;
    const TextScan own = narrowAndScan(inPlace.data(), size, inPlace.data());
    ASSERT_EQ(character.mAllUriCharacters, own.mAllUriCharacters) << what;
    ASSERT_EQ(character.mMayHaveDotSegment, own.mMayHaveDotSegment) << what;
    ASSERT_EQ(byCharacter.substr(0, size), std::string(inPlace.begin(), inPlace.end())) << what;
  }
}

// Every value of interest at every place of texts of 0 to 40 characters
// (across block boundaries and the tail). Wide units above 0xFF count by
// their low byte.
template <typename Char>
void sweepOddCharacters(const std::vector<uint32_t>& values) {
  for (size_t size = 0; size <= 40; ++size) {
    std::vector<Char> text(size);
    for (size_t i = 0; i < size; ++i)
      text[i] = static_cast<Char>('a' + i % 26);
    expectSameScan(text, "plain, size " + std::to_string(size));
    for (size_t place = 0; place < size; ++place)
      for (uint32_t value : values) {
        std::vector<Char> in = text;
        in[place] = static_cast<Char>(value);
        expectSameScan(in, "size " + std::to_string(size) + ", unit " + std::to_string(value) + " at " +
                               std::to_string(place));
      }
  }
}

std::vector<uint32_t> byteValues() {
  std::vector<uint32_t> values;
  for (uint32_t v = 0; v < 256; ++v)
    values.push_back(v);
  return values;
}

// Test that the block form gives the character form's answers for every
// byte value at every place of narrow texts.
TEST(TextScan, NarrowBlocksMatchCharactersForEveryByte) {
  sweepOddCharacters<char>(byteValues());
}

// Test the same for wide texts, with units whose low byte is a URI
// character, a backslash or a dot above the byte range.
TEST(TextScan, WideBlocksMatchCharactersForEveryLowByte) {
  std::vector<uint32_t> values = byteValues();
  for (uint32_t high : {0x100u, 0x12300u, 0x7FFF0000u, 0xFFFFFF00u})
    for (uint32_t low : {0x00u, 0x2Eu, 0x2Fu, 0x41u, 0x5Cu, 0x7Eu, 0x7Fu, 0x80u, 0xFFu})
      values.push_back(high | low);
  sweepOddCharacters<wchar_t>(values);
}

// Test that random texts of dots, slashes, backslashes and letters, where
// "./" falls anywhere (across block boundaries too), get the same answers.
TEST(TextScan, DotsAndSlashesAnywhere) {
  const char alphabet[] = {'.', '/', '\\', 'a'};
  std::mt19937 random(11);
  for (int round = 0; round < 20000; ++round) {
    const size_t size = std::uniform_int_distribution<size_t>(0, 70)(random);
    std::vector<char> narrow(size);
    std::vector<wchar_t> wide(size);
    for (size_t i = 0; i < size; ++i) {
      // Mostly letters, so that many texts have no "./" at all.
      const int pick = std::uniform_int_distribution<int>(0, 15)(random);
      narrow[i] = pick < 3 ? alphabet[pick] : 'a';
      wide[i] = static_cast<wchar_t>(narrow[i]);
    }
    const std::string what(narrow.begin(), narrow.end());
    expectSameScan(narrow, what);
    expectSameScan(wide, what);
  }
}

} // namespace
