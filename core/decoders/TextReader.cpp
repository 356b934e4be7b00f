//===- core/decoders/TextReader.cpp - Bytes of a text file to clean text --===//
#include "core/decoders/TextReader.h"

#include <boost/locale/encoding_errors.hpp>
#include <boost/locale/utf.hpp>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <istream>
#include <streambuf>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

namespace {

// Collects cleaned units in a small buffer that stays in the first-level
// cache and appends it to the text in blocks: the text is reserved once and
// written once, never zero-filled first nor grown.
class BlockWriter {
public:
  // Room for one more 16-unit block past the flush mark.
  static constexpr std::size_t kCapacity = 4096;
  static constexpr std::size_t kSlack = 16;

  explicit BlockWriter(std::wstring& out) : mOut(out) {}
  ~BlockWriter() { flush(); }
  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;

  // Where the next units go; at least kSlack units are free there.
  wchar_t* cursor() { return mBuffer + mUsed; }
  void advance(std::size_t units) {
    mUsed += units;
    if (mUsed >= kCapacity)
      flush();
  }
  void put(wchar_t unit) {
    mBuffer[mUsed] = unit;
    advance(1);
  }
  void flush() {
    mOut.append(mBuffer, mUsed);
    mUsed = 0;
  }

private:
  std::wstring& mOut;
  wchar_t mBuffer[kCapacity + kSlack];
  std::size_t mUsed = 0;
};

#if defined(__SSE2__)
// Bit i is set when byte i of the 16 is not a character that stays as it is:
// a byte of a multi-byte sequence, or a control other than tab and line feed,
// or DEL.
inline unsigned specialBytes(__m128i bytes) {
  // Signed compare: bytes from 0x80 up count as negative, below 0x20.
  const __m128i low = _mm_cmplt_epi8(bytes, _mm_set1_epi8(0x20));
  const __m128i kept =
      _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')));
  const __m128i del = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(0x7F));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_andnot_si128(kept, low), del)));
}

// Writes the 16 bytes as 16 wide units.
inline void widen16(__m128i bytes, wchar_t* out) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i low = _mm_unpacklo_epi8(bytes, zero);
  const __m128i high = _mm_unpackhi_epi8(bytes, zero);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(low, zero));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), _mm_unpackhi_epi16(low, zero));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpacklo_epi16(high, zero));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 12), _mm_unpackhi_epi16(high, zero));
}
#endif

} // namespace

// Cleans the one code point that starts at \p it (a control, DEL or a
// multi-byte sequence) and moves past it. Throws the conversion error for an
// invalid sequence.
static void cleanSpecial(const char*& it, const char* last, BlockWriter& writer) {
  using Traits = boost::locale::utf::utf_traits<char>;
  const unsigned char byte = static_cast<unsigned char>(*it);
  if (byte < 0x80) {
    ++it;
    if (byte == '\r') {
      // CR LF gives the LF that follows; a lone CR becomes one.
      if (it == last || *it != '\n')
        writer.put(L'\n');
    } else if ((byte < 0x20 && byte != '\t' && byte != '\n') || byte == 0x7F) {
      writer.put(L'?');
    } else {
      writer.put(static_cast<wchar_t>(byte));
    }
    return;
  }
  const boost::locale::utf::code_point c = Traits::decode(it, last);
  if (c == boost::locale::utf::illegal || c == boost::locale::utf::incomplete)
    throw boost::locale::conv::conversion_error();
  // From UTF-8 no surrogate arrives; a character above U+FFFF stands for the
  // surrogate pair it would be in UTF-16, which gives one "?".
  writer.put(c >= 0x10000 ? L'?' : static_cast<wchar_t>(c));
}

// Every unit below 0x80 that needs no cleaning is widened as it is; runs of
// such bytes are widened 16 at a time.
static std::wstring decodeUTF8(const char* first, const char* last) {
  std::wstring out;
  // Each byte gives at most one unit.
  out.reserve(static_cast<std::size_t>(last - first));
  {
    BlockWriter writer(out);
    const char* it = first;
#if defined(__SSE2__)
    while (last - it >= 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(it));
      const unsigned special = specialBytes(bytes);
      widen16(bytes, writer.cursor());
      if (special == 0) {
        it += 16;
        writer.advance(16);
        continue;
      }
      const auto plain = static_cast<std::size_t>(__builtin_ctz(special));
      it += plain;
      writer.advance(plain);
      cleanSpecial(it, last, writer);
    }
#endif
    while (it != last) {
      const unsigned char byte = static_cast<unsigned char>(*it);
      if (byte >= 0x20 && byte < 0x7F) {
        writer.put(static_cast<wchar_t>(byte));
        ++it;
      } else if (byte == '\t' || byte == '\n') {
        writer.put(static_cast<wchar_t>(byte));
        ++it;
      } else {
        cleanSpecial(it, last, writer);
      }
    }
  }
  return out;
}

TextEncoding detectTextEncoding(const std::string& bytes) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF)
    return {TextEncoding::UTF8, 3};
  if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE)
    return {TextEncoding::UTF16LE, 2};
  if (size >= 2 && data[0] == 0xFE && data[1] == 0xFF)
    return {TextEncoding::UTF16BE, 2};
  return {TextEncoding::UTF8, 0};
}

std::wstring decodeCleanText(const std::string& bytes) {
  const TextEncoding encoding = detectTextEncoding(bytes);
  const char* const first = bytes.data() + encoding.markLength;
  const char* const last = bytes.data() + bytes.size();
  if (encoding.kind == TextEncoding::UTF8)
    return decodeUTF8(first, last);
  return decodeUTF16(reinterpret_cast<const unsigned char*>(first), reinterpret_cast<const unsigned char*>(last),
                     encoding.kind == TextEncoding::UTF16BE);
}

// Cleans the one character that starts at \p in (a control, DEL or a
// multi-byte sequence) into \p out, which never runs ahead of \p in, and
// moves both past it. Validates as cleanSpecial does, so that both answers
// refuse the same bytes.
static void cleanSpecialInPlace(const char*& in, const char* last, char*& out) {
  using Traits = boost::locale::utf::utf_traits<char>;
  const char byte = *in;
  if (static_cast<unsigned char>(byte) < 0x80) {
    ++in;
    if (byte == '\r') {
      // CR LF keeps the LF that follows; a lone CR becomes one.
      if (in == last || *in != '\n')
        *out++ = '\n';
    } else {
      // A control other than tab and line feed, or DEL.
      *out++ = '?';
    }
    return;
  }
  const char* const start = in;
  const boost::locale::utf::code_point c = Traits::decode(in, last);
  if (c == boost::locale::utf::illegal || c == boost::locale::utf::incomplete)
    throw boost::locale::conv::conversion_error();
  if (c >= 0x10000) {
    *out++ = '?';
    return;
  }
  for (const char* p = start; p != in; ++p)
    *out++ = *p;
}

// The length of the valid two- or three-byte sequence at \p p (no overlong
// form, no surrogate), which cleaning keeps as it is; 0 for anything else.
// Spares the common non-ASCII characters the careful path.
static std::size_t keptSequenceLength(const char* p, const char* last) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(p);
  const auto left = last - p;
  const unsigned lead = bytes[0];
  if (lead >= 0xC2 && lead <= 0xDF)
    return left >= 2 && (bytes[1] & 0xC0u) == 0x80 ? 2 : 0;
  if (lead < 0xE0 || lead > 0xEF || left < 3 || (bytes[2] & 0xC0u) != 0x80)
    return 0;
  const unsigned lowest = lead == 0xE0 ? 0xA0 : 0x80;
  const unsigned highest = lead == 0xED ? 0x9F : 0xBF;
  return bytes[1] >= lowest && bytes[1] <= highest ? 3 : 0;
}

// Moves the \p length bytes at \p in, which cleaning keeps, to \p out.
static void keepInPlace(const char*& in, std::size_t length, char*& out) {
  if (out != in)
    std::memmove(out, in, length);
  in += length;
  out += length;
}

void cleanUTF8InPlace(std::string& bytes, std::size_t from) {
  char* const data = bytes.data();
  const char* in = data + from;
  const char* const last = data + bytes.size();
  // Nothing is written while nothing has shrunk (out == in), the usual case
  // of a file without CR LF or characters above U+FFFF.
  char* out = data + from;
#if defined(__SSE2__)
  while (last - in >= 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const unsigned special = specialBytes(chunk);
    const auto plain = special == 0 ? std::size_t(16) : static_cast<std::size_t>(__builtin_ctz(special));
    keepInPlace(in, plain, out);
    if (special == 0)
      continue;
    if (const std::size_t kept = keptSequenceLength(in, last))
      keepInPlace(in, kept, out);
    else
      cleanSpecialInPlace(in, last, out);
  }
#endif
  while (in != last) {
    const unsigned char byte = static_cast<unsigned char>(*in);
    if ((byte >= 0x20 && byte < 0x7F) || byte == '\t' || byte == '\n')
      *out++ = *in++;
    else if (const std::size_t kept = keptSequenceLength(in, last))
      keepInPlace(in, kept, out);
    else
      cleanSpecialInPlace(in, last, out);
  }
  bytes.resize(static_cast<std::size_t>(out - data));
}

// The bytes that \p buffer says are left without blocking (all of them for
// string buffers and regular files), at most a sanity bound: the figure only
// sizes a reservation.
static std::size_t remainingBytesOf(std::streambuf& buffer) {
  constexpr std::streamsize kReserveLimit = std::streamsize(1) << 30;
  const std::streamsize available = buffer.in_avail();
  return available > 0 ? static_cast<std::size_t>(std::min(available, kReserveLimit)) : 0;
}

std::string readAllBytes(std::istream& stream) {
  std::string bytes;
  if (std::streambuf* buffer = stream.rdbuf()) {
    bytes.reserve(remainingBytesOf(*buffer));
    char chunk[1 << 16];
    for (std::streamsize n; (n = buffer->sgetn(chunk, sizeof(chunk))) > 0;)
      bytes.append(chunk, static_cast<std::size_t>(n));
  }
  return bytes;
}

std::wstring readCleanText(std::istream& stream) {
  return decodeCleanText(readAllBytes(stream));
}

} // namespace vrdx
