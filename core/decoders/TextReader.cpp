//===- core/decoders/TextReader.cpp - Bytes of a text file to clean text --===//
#include "core/decoders/TextReader.h"

#include <boost/locale/encoding_errors.hpp>
#include <boost/locale/utf.hpp>

#include <cstdint>
#include <istream>

namespace vrdx {

namespace {

// Appends cleaned units one by one. A unit is a UTF-16 code unit or, from
// UTF-8, a whole code point; a code point above U+FFFF stands for the
// surrogate pair it would be in UTF-16.
class TextCleaner {
public:
  explicit TextCleaner(std::wstring& out) : mOut(out) {}

  // \p next is the unit after \p unit, or kNone at the end. Answers whether
  // \p next was consumed too.
  bool add(uint32_t unit, uint32_t next) {
    if (isSurrogate(unit)) {
      mOut.push_back(L'?');
      return isSurrogate(next);
    }
    if (unit >= 0x10000) {
      mOut.push_back(L'?');
      return false;
    }
    if (unit == L'\r') {
      if (next != L'\n')
        mOut.push_back(L'\n');
      return false;
    }
    if ((unit < 0x20 && unit != L'\t' && unit != L'\n') || unit == 0x7F)
      mOut.push_back(L'?');
    else
      mOut.push_back(static_cast<wchar_t>(unit));
    return false;
  }

  static constexpr uint32_t kNone = 0xFFFFFFFFu;

private:
  static bool isSurrogate(uint32_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

  std::wstring& mOut;
};

} // namespace

static std::wstring decodeUTF16(const unsigned char* first, const unsigned char* last, bool bigEndian) {
  const std::size_t count = static_cast<std::size_t>(last - first) / 2;
  auto unitAt = [&](std::size_t i) -> uint32_t {
    if (i >= count)
      return TextCleaner::kNone;
    const unsigned char* p = first + 2 * i;
    return bigEndian ? (uint32_t(p[0]) << 8) | p[1] : (uint32_t(p[1]) << 8) | p[0];
  };
  std::wstring out;
  out.reserve(count);
  TextCleaner cleaner(out);
  for (std::size_t i = 0; i < count; ++i) {
    if (cleaner.add(unitAt(i), unitAt(i + 1)))
      ++i;
  }
  return out;
}

static std::wstring decodeUTF8(const char* first, const char* last) {
  using Traits = boost::locale::utf::utf_traits<char>;
  std::wstring out;
  out.reserve(static_cast<std::size_t>(last - first));
  TextCleaner cleaner(out);
  // One code point of look-ahead, for CR LF and the surrogate rule.
  auto decodeNext = [&](const char*& it) -> uint32_t {
    if (it == last)
      return TextCleaner::kNone;
    const unsigned char byte = static_cast<unsigned char>(*it);
    if (byte < 0x80) {
      ++it;
      return byte;
    }
    const boost::locale::utf::code_point c = Traits::decode(it, last);
    if (c == boost::locale::utf::illegal || c == boost::locale::utf::incomplete)
      throw boost::locale::conv::conversion_error();
    return c;
  };
  const char* it = first;
  uint32_t unit = decodeNext(it);
  while (unit != TextCleaner::kNone) {
    const uint32_t next = decodeNext(it);
    // From UTF-8 no surrogate reaches the cleaner, so next is never consumed.
    (void)cleaner.add(unit, next);
    unit = next;
  }
  return out;
}

std::wstring decodeCleanText(const std::string& bytes) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF)
    return decodeUTF8(bytes.data() + 3, bytes.data() + size);
  if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE)
    return decodeUTF16(data + 2, data + size, false);
  if (size >= 2 && data[0] == 0xFE && data[1] == 0xFF)
    return decodeUTF16(data + 2, data + size, true);
  return decodeUTF8(bytes.data(), bytes.data() + size);
}

std::wstring readCleanText(std::istream& stream) {
  std::string bytes;
  if (std::streambuf* buffer = stream.rdbuf()) {
    char chunk[1 << 16];
    for (std::streamsize n; (n = buffer->sgetn(chunk, sizeof(chunk))) > 0;)
      bytes.append(chunk, static_cast<std::size_t>(n));
  }
  return decodeCleanText(bytes);
}

} // namespace vrdx
