//===- tests/core/decoders/TextDecoderTest.cpp - Text files to strings ----===//
#include "core/decoders/TextDecoder.h"

#include "core/decoders/CSVDecoder.h"
#include "core/decoders/CTStringImpl.h"
#include "core/decoders/DecoderTestSupport.h"
#include "support/PythonOracle.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <stdexcept>

namespace {

using vrdtest::codePoints;
using vrdtest::decodeString;
using vrdtest::fromHex;
using vrdtest::toHex;

// Encodes each input text (a Python literal) as UTF-8, UTF-8 with mark, and
// UTF-16LE and UTF-16BE with marks; prints the four as hex on one line.
const char* const kEncodeScript = R"(
import codecs, sys
for line in sys.stdin:
    text = eval(line)
    forms = [text.encode('utf-8'), codecs.BOM_UTF8 + text.encode('utf-8'),
             codecs.BOM_UTF16_LE + text.encode('utf-16-le'), codecs.BOM_UTF16_BE + text.encode('utf-16-be')]
    print(' '.join(f.hex() for f in forms))
)";

// Decodes each input (hex bytes) as the text decoder should: UTF-16 by mark,
// else strict UTF-8; then cleans the UTF-16 code units. Prints the code points
// of the result as "61,a,62", or "error" for invalid UTF-8.
const char* const kDecodeScript = R"(
import codecs, sys
def clean(text):
    data = text.encode('utf-16-le', 'surrogatepass')
    units = [data[i] | (data[i + 1] << 8) for i in range(0, len(data), 2)]
    out, i = [], 0
    while i < len(units):
        u = units[i]
        nxt = units[i + 1] if i + 1 < len(units) else None
        if 0xD800 <= u <= 0xDFFF:
            out.append(0x3F)
            if nxt is not None and 0xD800 <= nxt <= 0xDFFF:
                i += 1
        elif u == 0x0D:
            if nxt != 0x0A:
                out.append(0x0A)
        elif (u < 0x20 and u not in (0x09, 0x0A)) or u == 0x7F:
            out.append(0x3F)
        else:
            out.append(u)
        i += 1
    return ','.join('%x' % u for u in out)
for line in sys.stdin:
    data = bytes.fromhex(line.strip())
    if data.startswith(codecs.BOM_UTF16_LE) or data.startswith(codecs.BOM_UTF16_BE):
        body = data[2:len(data) - (len(data) % 2)]
        enc = 'utf-16-le' if data.startswith(codecs.BOM_UTF16_LE) else 'utf-16-be'
        print(clean(body.decode(enc, 'surrogatepass')))
        continue
    if data.startswith(codecs.BOM_UTF8):
        data = data[3:]
    try:
        print(clean(data.decode('utf-8')))
    except UnicodeDecodeError:
        print('error')
)";

std::vector<std::string> runOracle(const char* script, const std::vector<std::string>& inputLines) {
  std::string input;
  for (const std::string& line : inputLines)
    input += line + "\n";
  std::istringstream output(vrdtest::runPython(script, input));
  std::vector<std::string> lines;
  for (std::string line; std::getline(output, line);)
    lines.push_back(line);
  EXPECT_EQ(lines.size(), inputLines.size());
  return lines;
}

std::vector<std::string> splitWords(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;)
    words.push_back(w);
  return words;
}

// Random byte strings that are mostly text: ASCII, line ends, control
// characters, valid UTF-8 of every length, stray and truncated bytes, and
// UTF-16 bodies with lone and paired surrogates behind either mark.
std::vector<std::string> randomTexts(unsigned seed, int count) {
  const char* const pieces[] = {"a",
                                "Z",
                                " ",
                                "\t",
                                "\n",
                                "\r",
                                "\r\n",
                                "\x01",
                                "\x7f",
                                "\x1f",
                                "\xc3\xa4",
                                "\xe2\x82\xac",
                                "\xf0\x9f\x98\x80",
                                "\xef\xbb\xbf",
                                "\xff",
                                "\x80",
                                "\xc3",
                                "\xe2\x82",
                                "\xed\xa0\x80",
                                "\xc0\xaf",
                                "\xf4\x90\x80\x80",
                                nullptr /* NUL */};
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> length(0, 12);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
  std::uniform_int_distribution<int> kind(0, 9);
  std::uniform_int_distribution<int> unit(0, 0xFFFF);
  std::uniform_int_distribution<int> special(0, 5);
  std::vector<std::string> texts;
  for (int i = 0; i < count; ++i) {
    std::string bytes;
    const int k = kind(random);
    if (k < 6) { // UTF-8, perhaps invalid; the NUL piece is appended by hand
      for (int n = length(random); n > 0; --n) {
        const std::size_t p = pick(random);
        if (pieces[p] == nullptr)
          bytes.push_back('\0');
        else
          bytes += pieces[p];
      }
      if (k == 5)
        bytes = "\xef\xbb\xbf" + bytes;
    } else { // UTF-16 behind a mark, with surrogates and control units
      const bool big = k >= 8;
      bytes = big ? "\xfe\xff" : "\xff\xfe";
      for (int n = length(random); n > 0; --n) {
        const int units[] = {unit(random), 0xD83D, 0xDE00, 0x000D, 0x000A, 0x0041};
        const int s = special(random);
        const int u = s == 0 ? units[0] : units[s];
        const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        bytes += big ? std::string{hi, lo} : std::string{lo, hi};
      }
      if (kind(random) == 0)
        bytes.push_back('\x41'); // a trailing odd byte
    }
    texts.push_back(bytes);
  }
  return texts;
}

} // namespace

// Test that one text in UTF-8, UTF-8 with mark, UTF-16LE and UTF-16BE with marks decodes alike, made by Python's
// codecs.
TEST(TextDecoder, EncodingsDecodeAlike) {
  VRD_REQUIRE_PYTHON();
  struct Case {
    std::string pythonLiteral;
    std::wstring expected;
  };
  const Case cases[] = {
      {"'a\\nb'", L"a\nb"},
      {"'h\\u00e4\\u00df \\u20ac \\u4e2d'", L"h\u00e4\u00df \u20ac \u4e2d"},
      {"'x\\r\\ny\\rz'", L"x\ny\nz"},
      {"'\\U0001F600z'", L"?z"},
      {"'tab\\tbell\\x07del\\x7f'", L"tab\tbell?del?"},
      {"''", L""},
  };
  std::vector<std::string> literals;
  for (const Case& c : cases)
    literals.push_back(c.pythonLiteral);
  const std::vector<std::string> lines = runOracle(kEncodeScript, literals);
  vrdx::TextDecoder decoder;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::vector<std::string> forms = splitWords(lines[i]);
    ASSERT_EQ(forms.size(), cases[i].pythonLiteral == "''" ? 3u : 4u)
        << lines[i]; // the empty UTF-8 form prints nothing
    for (const std::string& hex : forms)
      EXPECT_EQ(decodeString(decoder, fromHex(hex)), cases[i].expected) << cases[i].pythonLiteral << " as " << hex;
  }
}

// Test that a trailing odd byte of a UTF-16 text is ignored.
TEST(TextDecoder, TrailingOddByteOfUTF16) {
  vrdx::TextDecoder decoder;
  EXPECT_EQ(decodeString(decoder, std::string("\xff\xfe"
                                              "a\0\n\0b\0"
                                              "A",
                                              9)),
            L"a\nb");
  EXPECT_EQ(decodeString(decoder, std::string("\xfe\xff"
                                              "\0a\0\n\0b"
                                              "A",
                                              9)),
            L"a\nb");
  EXPECT_EQ(decodeString(decoder, std::string("\xfe\xff"
                                              "A",
                                              3)),
            L"");
}

// Test the cleaning of line ends, control characters and characters outside the basic plane.
TEST(TextDecoder, Cleaning) {
  struct Case {
    std::string bytes;
    std::wstring expected;
  };
  const Case cases[] = {
      {"a\r\nb", L"a\nb"},
      {"a\rb", L"a\nb"},
      {"a\r\r\nb", L"a\n\nb"},
      {"a\n\rb\r", L"a\n\nb\n"},
      {"\x01\x7f", L"??"},
      {std::string("a\0b", 3), L"a?b"},
      {"\t\n", L"\t\n"},
      {"\x1b[0m", L"?[0m"},
      {"\xc2\x80\xc2\xa0", L"\u0080\u00a0"}, // C1 controls and no-break space stay
      {"\xf0\x9f\x98\x80", L"?"},
      {"\xf0\x9f\x98\x80\xf0\x9f\x98\x80", L"??"},
      {std::string("\xff\xfe\x3d\xd8\x00\xde", 6), L"?"}, // the pair D83D DE00
      {std::string("\xff\xfe\x3d\xd8"
                   "a\0",
                   6),
       L"?a"}, // a lone high surrogate
      {std::string("\xff\xfe\x00\xde"
                   "a\0",
                   6),
       L"?a"},                                                       // a lone low surrogate
      {std::string("\xfe\xff\xd8\x3d\xd8\x3d\xde\x00", 8), L"??"},   // high, then a pair: the second unit is swallowed
      {std::string("\xfe\xff\x00\x0d\x00\x0a\x00\x0d", 8), L"\n\n"}, // CR LF, then a lone CR
      {"\xef\xbb\xbf\xef\xbb\xbf"
       "a",
       L"\ufeffa"}, // only the first mark is taken away
  };
  vrdx::TextDecoder decoder;
  for (const Case& c : cases)
    EXPECT_EQ(decodeString(decoder, c.bytes), c.expected) << toHex(c.bytes);
}

// Test that invalid UTF-8 without a UTF-16 mark throws the conversion error and leaves no content.
TEST(TextDecoder, InvalidUTF8Throws) {
  const std::string invalid[] = {"a\xff"
                                 "b",
                                 "a\xe2\x82",
                                 "\xc0\xaf",
                                 "\xed\xa0\x80",
                                 "\xf4\x90\x80\x80",
                                 "\x80",
                                 "\xef\xbb\xbf\xff"};
  vrdx::TextDecoder textDecoder;
  vrdx::CSVDecoder csvDecoder;
  for (vrdx::Decoder* decoder : {static_cast<vrdx::Decoder*>(&textDecoder), static_cast<vrdx::Decoder*>(&csvDecoder)}) {
    for (const std::string& bytes : invalid) {
      std::istringstream stream(bytes);
      std::vector<std::shared_ptr<vrdx::Content>> results{std::make_shared<vrdx::CTStringImpl>()};
      std::wstring warnings;
      try {
        decoder->decode(results, stream, nullptr, L"k", nullptr, warnings);
        ADD_FAILURE() << "no exception for " << toHex(bytes);
      } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Conversion failed") << toHex(bytes);
      }
      EXPECT_TRUE(results.empty()) << toHex(bytes);
    }
  }
}

// Test that decode replaces earlier results with exactly one text, and the empty stream gives the empty text.
TEST(TextDecoder, ReplacesResultsWithOneText) {
  vrdx::TextDecoder decoder;
  std::istringstream stream("");
  std::vector<std::shared_ptr<vrdx::Content>> results{std::make_shared<vrdx::CTStringImpl>(L"old"),
                                                      std::make_shared<vrdx::CTStringImpl>(L"older")};
  std::wstring warnings = L"w";
  decoder.decode(results, stream, nullptr, L"k", nullptr, warnings);
  ASSERT_EQ(results.size(), 1u);
  auto text = std::dynamic_pointer_cast<vrdx::CTString>(results[0]);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text->getString(), L"");
  EXPECT_EQ(warnings, L"w");
  EXPECT_EQ(decoder.getContentType(), vrd::CT_STRING);
  EXPECT_EQ(decoder.getExtensionType(), vrdx::Extension::ET_DECODER);
}

// Test that random texts decode as Python's codecs decode them, cleaned by the same rules.
TEST(TextDecoder, AgreesWithPythonCodecs) {
  VRD_REQUIRE_PYTHON();
  const std::vector<std::string> texts = randomTexts(20261216, 3000);
  std::vector<std::string> hexLines;
  for (const std::string& t : texts)
    hexLines.push_back(toHex(t));
  const std::vector<std::string> expected = runOracle(kDecodeScript, hexLines);
  vrdx::TextDecoder decoder;
  int errors = 0;
  for (std::size_t i = 0; i < texts.size() && i < expected.size(); ++i) {
    std::string actual;
    try {
      actual = codePoints(decodeString(decoder, texts[i]));
    } catch (const std::runtime_error& e) {
      actual = "error";
      ++errors;
    }
    EXPECT_EQ(actual, expected[i]) << hexLines[i];
  }
  // Both outcomes must be well represented for the comparison to mean much.
  EXPECT_GT(errors, 300);
  EXPECT_LT(errors, 2700);
}

// Test that the default text content shares one empty string.
TEST(CTStringImpl, DefaultSharesOneEmptyString) {
  const vrdx::CTStringImpl a, b;
  EXPECT_EQ(a.getString(), b.getString());
  EXPECT_EQ(*a.getString(), L"");
  const vrdx::CTStringImpl c(L"x");
  EXPECT_EQ(c.getString(), c.getString());
  EXPECT_EQ(*c.getString(), L"x");
}
