//===- tests/core/decoders/TextReaderTest.cpp - Cleaned text from bytes ---===//
#include "core/decoders/TextReader.h"

#include "core/decoders/DecoderTestSupport.h"
#include "util/StringConversion.h"

#include <boost/locale/encoding_errors.hpp>
#include <boost/locale/utf.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The UTF-8 reading one code point at a time with one of look-ahead, as the
// reader did before it widened runs of plain bytes in blocks: the oracle of
// the differential test. Nothing when the bytes are not UTF-8.
std::optional<std::wstring> referenceUTF8(const std::string& bytes) {
  using Traits = boost::locale::utf::utf_traits<char>;
  constexpr uint32_t kNone = 0xFFFFFFFFu;
  const char* it = bytes.data();
  const char* const last = it + bytes.size();
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
    it += 3;
  bool invalid = false;
  auto decodeNext = [&]() -> uint32_t {
    if (it == last)
      return kNone;
    if (static_cast<unsigned char>(*it) < 0x80)
      return static_cast<unsigned char>(*it++);
    const boost::locale::utf::code_point c = Traits::decode(it, last);
    if (c == boost::locale::utf::illegal || c == boost::locale::utf::incomplete) {
      invalid = true;
      return kNone;
    }
    return c;
  };
  std::wstring out;
  uint32_t unit = decodeNext();
  while (unit != kNone) {
    const uint32_t next = decodeNext();
    if (unit >= 0x10000)
      out.push_back(L'?');
    else if (unit == L'\r') {
      if (next != L'\n')
        out.push_back(L'\n');
    } else if ((unit < 0x20 && unit != L'\t' && unit != L'\n') || unit == 0x7F)
      out.push_back(L'?');
    else
      out.push_back(static_cast<wchar_t>(unit));
    unit = next;
  }
  if (invalid)
    return std::nullopt;
  return out;
}

std::optional<std::wstring> decoded(const std::string& bytes) {
  try {
    return vrdx::decodeCleanText(bytes);
  } catch (const boost::locale::conv::conversion_error&) {
    return std::nullopt;
  }
}

// The text that cleaning in place leaves behind the mark, decoded; nothing
// when the cleaning refuses the bytes. Checks that the mark stays and that the
// cleaned bytes hold no CR and no four-byte sequence.
std::optional<std::wstring> cleanedInPlace(const std::string& bytes) {
  const vrdx::TextEncoding encoding = vrdx::detectTextEncoding(bytes);
  EXPECT_EQ(encoding.kind, vrdx::TextEncoding::UTF8);
  std::string cleaned = bytes;
  try {
    vrdx::cleanUTF8InPlace(cleaned, encoding.markLength);
  } catch (const boost::locale::conv::conversion_error&) {
    return std::nullopt;
  }
  EXPECT_EQ(cleaned.substr(0, encoding.markLength), bytes.substr(0, encoding.markLength));
  const std::string text = cleaned.substr(encoding.markLength);
  EXPECT_EQ(text.find('\r'), std::string::npos) << vrdtest::toHex(bytes);
  for (char byte : text)
    EXPECT_LT(static_cast<unsigned char>(byte), 0xF0) << vrdtest::toHex(bytes);
  return util::toUTF16FromUTF8(text);
}

// Random bytes built from pieces that meet every branch of the reader: runs
// of plain ASCII long enough for the block path, controls, CR and LF in all
// combinations, valid sequences of 2 to 4 bytes, and (rarely) invalid ones:
// lone lead and continuation bytes, overlong forms, encoded surrogates, code
// points above U+10FFFF and sequences cut by the end or by an ASCII byte.
std::string randomUTF8(std::mt19937& random, bool allowInvalid) {
  static const std::vector<std::string> valid = {"a",
                                                 "Z",
                                                 "0",
                                                 " ",
                                                 ",",
                                                 "\"",
                                                 "\t",
                                                 "\n",
                                                 "\r",
                                                 "\r\n",
                                                 "\n\r",
                                                 "\x01",
                                                 "\x1f",
                                                 "\x7f",
                                                 "\x7e",
                                                 "\xc3\xa9",
                                                 "\xc2\x80",
                                                 "\xc2\x85",
                                                 "\xdf\xbf",
                                                 "\xe4\xb8\xad",
                                                 "\xef\xbf\xbf",
                                                 "\xee\x80\x80",
                                                 "\xf0\x9f\x98\x80",
                                                 "\xf4\x8f\xbf\xbf"};
  static const std::vector<std::string> broken = {
      "\xc3",     "\x80",  "\xff",        "\xc0\xaf", "\xe0\x80\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80",
      "\xe4\xb8", "\xc3,", "\xf0\x9f\x98"};
  std::uniform_int_distribution<int> pieces(0, 40), choice(0, 99), runLength(1, 40);
  std::uniform_int_distribution<std::size_t> pickValid(0, valid.size() - 1), pickBroken(0, broken.size() - 1);
  std::uniform_int_distribution<int> printable(0x20, 0x7e);
  std::string bytes = choice(random) < 10 ? "\xEF\xBB\xBF" : "";
  for (int n = pieces(random); n > 0; --n) {
    const int c = choice(random);
    if (c < 30) {
      for (int k = runLength(random); k > 0; --k)
        bytes.push_back(static_cast<char>(printable(random)));
    } else if (allowInvalid && c >= 96) {
      bytes += broken[pickBroken(random)];
    } else {
      bytes += valid[pickValid(random)];
    }
  }
  return bytes;
}

// Whether decoding \p bytes and cleaning them in place both give the answer
// of the per-code-point reading: the same text, or a refusal. Counts the
// refusals in \p refused.
::testing::AssertionResult agreesWithReading(const std::string& bytes, int& refused) {
  const std::optional<std::wstring> expected = referenceUTF8(bytes);
  refused += expected ? 0 : 1;
  for (const std::optional<std::wstring>& actual : {decoded(bytes), cleanedInPlace(bytes)}) {
    if (actual != expected)
      return ::testing::AssertionFailure() << "differs from the reading: " << vrdtest::toHex(bytes);
  }
  return ::testing::AssertionSuccess();
}

} // namespace

// Test that thousands of random byte texts, valid and invalid, decode exactly as the per-code-point reading does,
// and that cleaning them in place as UTF-8 keeps those characters and refuses the same texts.
TEST(TextReader, AgreesWithPerCodePointReading) {
  std::mt19937 random(20261217);
  int invalid = 0;
  for (int i = 0; i < 4000; ++i)
    ASSERT_TRUE(agreesWithReading(randomUTF8(random, i % 4 == 0), invalid));
  // Both outcomes were met often.
  EXPECT_GT(invalid, 300);
  EXPECT_LT(invalid, 1000);
}

// Test that the two- and three-byte sequences at the edges of validity (the lowest and highest of each lead, overlong
// forms, surrogates, cut sequences), alone, between plain bytes, after a run long enough for the block path and at the
// end, are kept or refused by the cleaning in place and the decoding exactly as the per-code-point reading does.
TEST(TextReader, EdgeSequencesAgreeWithPerCodePointReading) {
  const std::vector<std::string> sequences = {
      "\xc2\x80",     "\xdf\xbf",     "\xc1\xbf",     "\xdf\xc0",     "\xc3\x28",     "\xe0\xa0\x80", "\xe0\x9f\xbf",
      "\xe1\x80\x80", "\xec\xbf\xbf", "\xed\x80\x80", "\xed\x9f\xbf", "\xed\xa0\x80", "\xed\xbf\xbf", "\xee\x80\x80",
      "\xef\xbf\xbf", "\xef\xbf",     "\xe4\xb8,",    "\xe4\xc0\xad", "\xc3",         "\xef"};
  const std::string run(20, 'x');
  int refused = 0;
  for (const std::string& sequence : sequences) {
    for (const std::string& bytes : {sequence, "a" + sequence + "b", run + sequence, run + sequence + run,
                                     sequence + "\r\n" + run + sequence + sequence})
      ASSERT_TRUE(agreesWithReading(bytes, refused));
  }
  // Eleven of the twenty sequences are refused in every setting.
  EXPECT_EQ(55, refused);
}

// Test that readCleanText reads a stream that was partly read from where it stands, and a stream without a buffer.
TEST(TextReader, ReadsFromTheStreamPosition) {
  std::istringstream stream("skip\xc3\xa9t\r\n");
  char skipped[4];
  stream.read(skipped, 4);
  EXPECT_EQ(L"\u00e9t\n", vrdx::readCleanText(stream));
  std::istream empty(nullptr);
  EXPECT_EQ(L"", vrdx::readCleanText(empty));
}
