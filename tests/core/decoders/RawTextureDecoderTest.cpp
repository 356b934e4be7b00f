//===- tests/core/decoders/RawTextureDecoderTest.cpp - Raw pixel buffers ---===//
//
// The decoder is created through a real extension manager, as the resolver
// does, and reads memory URIs whose query carries the size and format.
//
//===----------------------------------------------------------------------===//
#include "core/logging/RecordingLogHandler.h"
#include "support/HexText.h"
#include "support/PeakResident.h"
#include "support/PythonOracle.h"
#include "support/TestLocales.h"

#include "core/extensions/ExtensionManagerImpl.h"
#include "core/entrypoints/BuiltinFactories.h"
#include "util/StringConversion.h"
#include "vrd/ResolveMapBuilder.h"
#include "vrd/Status.h"
#include "vrdx/Decoder.h"
#include "vrdx/ResolveMap.h"
#include "vrdx/StatusException.h"
#include "vrdx/Texture.h"
#include "vrdx/URI.h"
#include "vrdx/URIUtils.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <vector>

namespace {

using vrdtest::RecordingLogHandler;
using vrdtest::ScopedLogHandler;

// Drives one decoder with keys whose query gives width, height and format, and checks the
// resulting textures, exceptions, log lines and peak memory. The fixture installs an extension
// manager and creates the decoder by the ID below; rawKey builds the keys, and decode or failure
// feeds them to the decoder together with a byte stream. Both append to the shared mResults, so a
// test that decodes again after a success must clear it first. Expected digests and pixels come
// from Python, the other expectations from literals.
const std::wstring kRaw = L"com.ostrell.vrd.core.RawTextureDecoder";

// A stream that cannot seek: it hands out its bytes in small pieces.
class TrickleBuffer final : public std::streambuf {
public:
  // No get area is set here, so the first read already goes through underflow.
  explicit TrickleBuffer(std::string bytes) : mBytes(std::move(bytes)) {}

protected:
  // Only this override supplies data. seekoff and seekpos keep the std::streambuf defaults, which
  // report failure, so asking for the position or length of the stream fails.
  int_type underflow() override {
    if (mPos >= mBytes.size())
      return traits_type::eof();
    // At most 7 bytes per call: a 10-byte buffer arrives as 7 and then 3, so a reader that takes
    // one short piece for the end of the stream would fail.
    const size_t n = std::min<size_t>(7, mBytes.size() - mPos);
    // The get area points straight into mBytes, which therefore must not change while the stream
    // is being read.
    char* p = &mBytes[mPos];
    setg(p, p, p + n);
    // Advancing now is correct because underflow runs again only after the whole piece has been
    // consumed.
    mPos += n;
    // to_int_type keeps a byte of value 0xFF distinct from eof.
    return traits_type::to_int_type(*p);
  }

private:
  std::string mBytes;
  size_t mPos = 0;
};

class RawTextureDecoderTest : public ::testing::Test {
protected:
  // Runs before each test on a new fixture object, so every test starts with its own manager and
  // decoder and with empty results.
  void SetUp() override {
    vrdx::ExtensionManager::setInstance(&mManager);
    mManager.init(nullptr, 0);
    mDecoder = mManager.createDecoder(kRaw);
  }
  // The manager is a member and dies with the fixture, so the global pointer to it is cleared
  // before that.
  void TearDown() override { vrdx::ExtensionManager::setInstance(nullptr); }

  static std::wstring rawKey(const std::map<std::wstring, std::wstring>& query) {
    // The static anchor gives the memory URI a stable address, so two keys differ only in their
    // query. The pixels come from the stream passed to the decoder, not from this byte.
    static const uint8_t anchor = 0;
    return vrdx::URIUtils::addQuery(vrdx::URIUtils::createMemoryURI(&anchor, 1, L".raw"), query)->wstring();
  }

  std::shared_ptr<vrdx::Texture> decode(const std::wstring& key, std::istream& stream,
                                        const vrdx::ResolveMap* map = nullptr) {
    std::wstring warnings;
    mDecoder->decode(mResults, stream, nullptr, key, map, warnings);
    // Counts everything in mResults, not just what this call added. The check is not fatal, so
    // callers assert the returned pointer, which is null for an empty result or one that is not a
    // Texture.
    EXPECT_EQ(1u, mResults.size());
    return mResults.empty() ? nullptr : std::dynamic_pointer_cast<vrdx::Texture>(mResults.back());
  }

  std::shared_ptr<vrdx::Texture> decode(const std::wstring& key, const std::string& bytes) {
    // An istringstream can seek, so this overload covers the seekable case.
    std::istringstream stream(bytes);
    return decode(key, stream);
  }

  // Runs a failing decode; answers "<status>" or "<exception type>: <what>" and checks the results stay empty.
  std::string failure(const std::wstring& key, std::istream& stream) {
    std::wstring warnings;
    // Stays in place when decode returns normally, so an unexpected success shows up as a mismatch
    // in the caller's comparison.
    std::string outcome = "<no exception>";
    try {
      mDecoder->decode(mResults, stream, nullptr, key, nullptr, warnings);
    } catch (const vrdx::StatusException& e) {
      // The status is kept as its decimal number, which is why the tests compare with texts such
      // as "11".
      outcome = std::to_string(e.getStatus());
    } catch (const std::invalid_argument& e) {
      outcome = std::string("invalid_argument: ") + e.what();
    } catch (const std::out_of_range& e) {
      outcome = std::string("out_of_range: ") + e.what();
    }
    // Holds only if mResults was empty before the call, since decode appends to it. Other
    // exception types are not caught and fail the test.
    EXPECT_TRUE(mResults.empty());
    return outcome;
  }

  std::string failure(const std::wstring& key, const std::string& bytes) {
    std::istringstream stream(bytes);
    return failure(key, stream);
  }

  // Declared before the decoder and the results, so it is destroyed after them.
  vrdx::ExtensionManagerImpl mManager{vrdx::registerBuiltinFactories};
  std::shared_ptr<vrdx::Decoder> mDecoder;
  std::vector<std::shared_ptr<vrdx::Content>> mResults;
};

std::string bufferOf(const vrdx::Texture& texture) {
  // The explicit size keeps zero bytes, which a plain C string conversion would cut off.
  return std::string(reinterpret_cast<const char*>(texture.getBuffer()), texture.getBufferSize());
}

// The MD5 blind data in lower-case hexadecimal, as hashlib prints it.
std::string digestHex(const vrdx::Texture& texture) {
  // The blind data holds the 16 raw digest bytes, which become 32 hexadecimal digits.
  return vrdtest::lowerHex(texture.getBlindData(L"/core/MD5Hash"), 16);
}

std::string hashlibMD5(const std::string& bytes) {
  // The bytes travel through standard input, and end='' drops the newline so that the output
  // equals the bare digest.
  return vrdtest::runPython("import sys, hashlib\nprint(hashlib.md5(sys.stdin.buffer.read()).hexdigest(), end='')\n",
                            bytes);
}

// Test a decode: a 2×3 RGBA8 texture over the first 24 bytes of a 24- or 30-byte stream, digest of those bytes,
// default metadata, the URI as given.
TEST_F(RawTextureDecoderTest, DecodesTheDeclaredBytes) {
  const std::wstring key = rawKey({{L"width", L"2"}, {L"height", L"3"}, {L"format", L"4"}});
  // 2 x 3 pixels of 4 bytes need 24, which leaves 6 surplus bytes the decoder has to ignore.
  std::string bytes(30, '\0');
  // The bytes count from 1 to 30, all different, so a shifted or reordered copy would be noticed.
  for (size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<char>(i + 1);
  for (size_t size : {24u, 30u}) {
    mResults.clear();
    const auto texture = decode(key, bytes.substr(0, size));
    ASSERT_TRUE(texture);
    EXPECT_TRUE(texture->isValid());
    EXPECT_EQ(2u, texture->getWidth());
    EXPECT_EQ(3u, texture->getHeight());
    EXPECT_EQ(vrdx::Texture::RGBA8, texture->getFormat());
    EXPECT_EQ(bytes.substr(0, 24), bufferOf(*texture));
    EXPECT_EQ(key, texture->getURI()->wstring());
    EXPECT_EQ((std::vector<double>{1, 1, 1}), texture->getFloatArray(L"scale"));
    EXPECT_EQ(L"", texture->getString(L"unit"));
  }
  // Placed after the checks that need no Python.
  VRD_REQUIRE_PYTHON();
  // What remains is the result of the last pass, over 30 bytes, so a digest that included the
  // surplus would differ.
  ASSERT_EQ(1u, mResults.size());
  EXPECT_EQ(hashlibMD5(bytes.substr(0, 24)), digestHex(dynamic_cast<const vrdx::Texture&>(*mResults[0])));
}

// Test the failures of the query and the stream, each leaving the results empty: conversion errors propagate, an
// unknown format, a zero, negative or over-large size, and a short stream (seekable or not).
TEST_F(RawTextureDecoderTest, FailuresLeaveResultsEmpty) {
  using Query = std::map<std::wstring, std::wstring>;
  // The first row needs 2 x 3 x 3 = 18 bytes but gets 10. A zero side gives 15 whether or not the
  // stream has data, and a missing height fails like unreadable text. The last two rows catch
  // 32-bit products: 65537 x 65536 would wrap to 65536, and 65536 x 65536 to 0, which would pass
  // for an empty buffer and give 15 instead of 11.
  const struct {
    Query query;
    size_t streamSize;
    std::string outcome;
  } cases[] = {
      {{{L"width", L"2"}, {L"height", L"3"}, {L"format", L"3"}}, 10, "11"},
      {{{L"width", L"0"}, {L"height", L"3"}, {L"format", L"3"}}, 10, "15"},
      {{{L"width", L"2"}, {L"height", L"0"}, {L"format", L"1"}}, 0, "15"},
      {{{L"width", L"2"}, {L"height", L"3"}, {L"format", L"RGB8"}}, 30, "invalid_argument: invalid stoi argument"},
      {{{L"width", L"2"}, {L"format", L"3"}}, 30, "invalid_argument: invalid stoi argument"},
      {{{L"width", L"99999999999"}, {L"height", L"3"}, {L"format", L"3"}},
       30,
       "out_of_range: stoi argument out of range"},
      {{{L"width", L"2"}, {L"height", L"3"}, {L"format", L"6"}}, 30, "invalid_argument: invalid pixel format"},
      {{{L"width", L"2"}, {L"height", L"3"}, {L"format", L"0"}}, 30, "invalid_argument: invalid pixel format"},
      {{{L"width", L"-1"}, {L"height", L"3"}, {L"format", L"3"}}, 30, "11"},
      {{{L"width", L"2"}, {L"height", L"-3"}, {L"format", L"3"}}, 30, "11"},
      {{{L"width", L"65537"}, {L"height", L"65536"}, {L"format", L"1"}}, 30, "11"},
      {{{L"width", L"65536"}, {L"height", L"65536"}, {L"format", L"1"}}, 30, "11"},
  };
  for (const auto& c : cases) {
    const std::wstring key = rawKey(c.query);
    EXPECT_EQ(c.outcome, failure(key, std::string(c.streamSize, 'x'))) << util::toOSNarrowFromUTF16(key);
    // The second run needs a new stream over the same bytes. mResults needs no clearing, as a
    // failed decode must leave it empty.
    TrickleBuffer trickle(std::string(c.streamSize, 'x'));
    std::istream unseekable(&trickle);
    EXPECT_EQ(c.outcome, failure(key, unseekable)) << util::toOSNarrowFromUTF16(key);
  }
}

// Test the three error log lines with their exact texts, the same under a grouping locale and the German one.
TEST_F(RawTextureDecoderTest, LogTextsIgnoreTheGlobalLocale) {
  VRD_LOAD_TEST_LOCALE(german, "de_DE.UTF-8");
  const std::wstring shortKey = rawKey({{L"width", L"2"}, {L"height", L"3"}, {L"format", L"3"}});
  const std::wstring zeroKey = rawKey({{L"width", L"0"}, {L"height", L"3"}, {L"format", L"3"}});
  const std::wstring hugeKey = rawKey({{L"width", L"65537"}, {L"height", L"65536"}, {L"format", L"1"}});
  const std::wstring negativeKey = rawKey({{L"width", L"-1000"}, {L"height", L"3"}, {L"format", L"4"}});
  // The order matters, because the recorded lines are compared as a whole with this list. The
  // sizes of 1000 and more are the ones a grouping locale would print with separators.
  const std::vector<std::wstring> expected = {
      L"Failed to decode texture " + shortKey + L", error reading from input stream!",
      L"Failed to decode texture " + zeroKey + L", buffer size is zero!",
      L"Failed to decode texture " + hugeKey + L", invalid size 65537 x 65536 x 1!",
      L"Failed to decode texture " + negativeKey + L", invalid size -1000 x 3 x 4!",
  };
  for (const std::locale& locale : {vrdtest::makeGroupingLocale(), *german}) {
    // Replaces the global locale for this pass only; the keys and expected texts were built before
    // it.
    const vrdtest::ScopedGlobalLocale scope(locale);
    // A new handler per pass keeps the lines of the first locale out of the second comparison.
    RecordingLogHandler handler;
    const ScopedLogHandler logging(handler);
    EXPECT_EQ("11", failure(shortKey, std::string(10, 'x')));
    EXPECT_EQ("15", failure(zeroKey, std::string(10, 'x')));
    EXPECT_EQ("11", failure(hugeKey, std::string(10, 'x')));
    EXPECT_EQ("11", failure(negativeKey, std::string(10, 'x')));
    EXPECT_EQ(expected, handler.texts());
    for (const auto& record : handler.records())
      EXPECT_EQ(vrd::LOG_ERROR, record.level);
  }
}

// Test that the query values are read like std::stoi: leading blanks, a sign, trailing characters ignored.
TEST_F(RawTextureDecoderTest, QueryValuesReadLikeStoi) {
  // Each spelling must read as 7, so 7 x 1 pixels of 3 bytes use exactly the 21 bytes supplied.
  for (const wchar_t* width : {L" 7xy", L"+7", L"007"}) {
    mResults.clear();
    const auto texture =
        decode(rawKey({{L"width", width}, {L"height", L"1"}, {L"format", L"3"}}), std::string(21, 'p'));
    ASSERT_TRUE(texture);
    EXPECT_EQ(7u, texture->getWidth());
  }
}

// Test that with a resolve map the key is resolved first, and a key the map lacks is parsed as the URI.
TEST_F(RawTextureDecoderTest, ResolveMapFirst) {
  // 1 x 2 pixels of 1 byte match the two-byte stream below.
  const std::wstring mapped = rawKey({{L"width", L"1"}, {L"height", L"2"}, {L"format", L"1"}});
  // The builder and the map are released through their own destroy(), hence the custom deleters.
  std::unique_ptr<vrd::ResolveMapBuilder, void (*)(vrd::ResolveMapBuilder*)> builder(
      vrd::ResolveMapBuilder::create(), [](vrd::ResolveMapBuilder* b) { b->destroy(); });
  ASSERT_EQ(vrd::STATUS_OK, builder->addEntry(L"maps/tile.raw", mapped.c_str(), true));
  std::unique_ptr<const vrd::ResolveMap, void (*)(const vrd::ResolveMap*)> map(
      builder->createResolveMap(), [](const vrd::ResolveMap* m) { m->destroy(); });
  // The builder returns the vrd interface, while decode takes the vrdx one.
  const auto* extensionMap = dynamic_cast<const vrdx::ResolveMap*>(map.get());
  ASSERT_NE(nullptr, extensionMap);

  std::istringstream two("ab");
  // This key carries no query, so the height of 2 can only come from the mapped URI, which the
  // texture also reports as its own.
  const auto viaMap = decode(L"maps/tile.raw", two, extensionMap);
  ASSERT_TRUE(viaMap);
  EXPECT_EQ(2u, viaMap->getHeight());
  EXPECT_EQ(mapped, viaMap->getURI()->wstring());

  mResults.clear();
  // Never added to the map; 3 x 1 pixels of 1 byte match "abc".
  const std::wstring direct = rawKey({{L"width", L"3"}, {L"height", L"1"}, {L"format", L"1"}});
  std::istringstream three("abc");
  const auto parsed = decode(direct, three, extensionMap);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(3u, parsed->getWidth());
}

// Test that a declared gigabyte over a 100-byte stream fails at once without allocating what the query declares,
// for a seekable and an unseekable stream.
TEST_F(RawTextureDecoderTest, DeclaredSizeNeverDrivesAllocation) {
  // 16384 x 16384 x 4 is 2^30 bytes, exactly 1 GiB.
  const std::wstring key = rawKey({{L"width", L"16384"}, {L"height", L"16384"}, {L"format", L"4"}});
  const long before = vrdtest::peakResidentKiB();
  EXPECT_EQ("11", failure(key, std::string(100, 'x')));
  TrickleBuffer trickle(std::string(100, 'x'));
  std::istream unseekable(&trickle);
  EXPECT_EQ("11", failure(key, unseekable));
  // Both values are in KiB, so the limit is 64 MiB, far below the declared size. Comparing peaks
  // also catches a large buffer that was filled and freed again before the exception.
  EXPECT_LT(vrdtest::peakResidentKiB() - before, 64 * 1024);
}

// Test decoded pixels against PIL: the buffer is tobytes(), byte (y·w + x)·bpp is getpixel((x, y)) (rows in
// stream order, no flip), and the digest is hashlib's.
TEST_F(RawTextureDecoderTest, PixelsMatchPIL) {
  VRD_REQUIRE_PYTHON_MODULE("PIL", "python3-pil");
  // Each image gives one line: width, height, format, tobytes(), the pixels gathered by getpixel,
  // and the digest. In the RGB image, pixel (1, 1) is 110, 133, 156 and belongs at offset (1 x 5 +
  // 1) x 3 = 18.
  const std::string output =
      vrdtest::runPython("from PIL import Image\n"
                         "import hashlib\n"
                         "for mode, w, h, fmt in (('RGB', 5, 3, 3), ('RGBA', 4, 2, 4), ('L', 3, 3, 1)):\n"
                         "    im = Image.new(mode, (w, h))\n"
                         "    for y in range(h):\n"
                         "        for x in range(w):\n"
                         "            v = [(x * 40 + y * 70 + c * 23) % 256 for c in range(len(mode))]\n"
                         "            im.putpixel((x, y), tuple(v) if len(v) > 1 else v[0])\n"
                         "    data = im.tobytes()\n"
                         "    pixels = []\n"
                         "    for y in range(h):\n"
                         "        for x in range(w):\n"
                         "            p = im.getpixel((x, y))\n"
                         "            pixels += list(p) if isinstance(p, tuple) else [p]\n"
                         "    print(w, h, fmt, data.hex(), bytes(pixels).hex(), hashlib.md5(data).hexdigest())\n");
  std::istringstream lines(output);
  int images = 0;
  for (std::string line; std::getline(lines, line); ++images) {
    std::istringstream fields(line);
    uint32_t w = 0, h = 0;
    int format = 0;
    std::string dataHex, pixelsHex, md5;
    fields >> w >> h >> format >> dataHex >> pixelsHex >> md5;
    // Handles digits and lower-case letters only, which is what Python's hex() prints.
    const auto nibble = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
    const auto fromHex = [&nibble](const std::string& hex) {
      std::string bytes;
      for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<char>(nibble(hex[i]) * 16 + nibble(hex[i + 1])));
      return bytes;
    };
    mResults.clear();
    const auto texture = decode(
        rawKey({{L"width", std::to_wstring(w)}, {L"height", std::to_wstring(h)}, {L"format", std::to_wstring(format)}}),
        fromHex(dataHex));
    ASSERT_TRUE(texture);
    EXPECT_EQ(fromHex(dataHex), bufferOf(*texture));
    // The pixels were gathered row by row from y = 0, so a flipped or padded buffer would fail
    // here.
    EXPECT_EQ(fromHex(pixelsHex), bufferOf(*texture)) << "byte (y*w + x)*bpp is getpixel((x, y))";
    EXPECT_EQ(md5, digestHex(*texture));
  }
  // Without this count, empty output from Python would skip the loop and pass.
  EXPECT_EQ(3, images);
}

} // namespace
