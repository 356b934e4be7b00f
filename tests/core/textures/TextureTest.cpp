//===- tests/core/textures/TextureTest.cpp - vrdx::Texture and TextureImpl ===//
#include "core/textures/TextureTestSupport.h"
#include "support/HexText.h"
#include "support/OtherContent.h"
#include "support/PythonOracle.h"
#include "support/Thrown.h"

#include "core/textures/TextureImpl.h"
#include "util/SimpleTexture.h"
#include "vrd/Status.h"
#include "vrdx/StatusException.h"
#include "vrdx/Texture.h"
#include "vrdx/TextureBuilder.h"
#include "vrdx/URI.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <typeinfo>

namespace {

using vrdtest::makeTexture;
using vrdx::Texture;

template <typename F> std::string invalidArgumentOf(F f) {
  return vrdtest::thrownText<std::invalid_argument>(f);
}

template <typename F> std::string domainErrorOf(F f) {
  return vrdtest::thrownText<std::domain_error>(f);
}

using vrdtest::thrownStatus;

// Test the pixel-format statics over the values 0 to 6: sizes and channels (FLOAT32 is one channel of four bytes),
// alpha, both name forms; 0 and 6 throw "invalid pixel format" from the first two and status 42 from the others.
TEST(Texture, PixelFormatTable) {
  const struct {
    int32_t value;
    int bytes, channels;
    bool alpha;
    const char* name;
  } rows[] = {
      {0, -1, -1, false, nullptr}, {1, 1, 1, false, "GREY8"},   {2, 2, 1, false, "GREY16"},  {3, 3, 3, false, "RGB8"},
      {4, 4, 4, true, "RGBA8"},    {5, 4, 1, false, "FLOAT32"}, {6, -1, -1, false, nullptr},
  };
  for (const auto& r : rows) {
    const auto f = static_cast<Texture::PixelFormat>(r.value);
    if (r.name == nullptr) {
      EXPECT_EQ("invalid pixel format", invalidArgumentOf([&] { Texture::getBytesPerPixel(f); })) << r.value;
      EXPECT_EQ("invalid pixel format", invalidArgumentOf([&] { Texture::getChannelCount(f); })) << r.value;
      EXPECT_EQ(vrd::STATUS_UNKNOWN_FORMAT, thrownStatus([&] { Texture::hasAlpha(f); })) << r.value;
      EXPECT_EQ(vrd::STATUS_UNKNOWN_FORMAT, thrownStatus([&] { Texture::getFormatAsString<std::string>(f); }));
      EXPECT_EQ(vrd::STATUS_UNKNOWN_FORMAT, thrownStatus([&] { Texture::getFormatAsString<std::wstring>(f); }));
      continue;
    }
    EXPECT_EQ(r.bytes, Texture::getBytesPerPixel(f)) << r.value;
    EXPECT_EQ(r.channels, Texture::getChannelCount(f)) << r.value;
    EXPECT_EQ(r.alpha, Texture::hasAlpha(f)) << r.value;
    EXPECT_EQ(r.name, Texture::getFormatAsString<std::string>(f));
    EXPECT_EQ(std::wstring(r.name, r.name + std::strlen(r.name)), Texture::getFormatAsString<std::wstring>(f));
  }
}

// Test that names are matched exactly and case-sensitively.
TEST(Texture, FormatFromString) {
  EXPECT_EQ(Texture::RGB8, Texture::getFormatFromString(L"RGB8"));
  EXPECT_EQ(Texture::FLOAT32, Texture::getFormatFromString(L"FLOAT32"));
  for (const wchar_t* name : {L"rgb8", L"RGB", L"", L"RGB8 "})
    EXPECT_EQ(vrd::STATUS_UNKNOWN_FORMAT, thrownStatus([&] { Texture::getFormatFromString(name); }));
}

// Test the key list (table order, one shared vector), the types and the unknown-key texts.
TEST(Texture, KeysTypesAndUnknownKeyTexts) {
  vrdx::TextureBuilder builder;
  const auto a = makeTexture(builder, 1, 1, Texture::GREY8, "a", L"a");
  const auto b = makeTexture(builder, 1, 1, Texture::GREY8, "b", L"b");
  const std::vector<std::wstring> expected = {L"width",        L"height", L"bytesPerPixel", L"depth",
                                              L"format",       L"offset", L"scale",         L"noDataValue",
                                              L"geoTransform", L"unit",   L"projectionRef"};
  EXPECT_EQ(expected, a->getKeys());
  EXPECT_EQ(&a->getKeys(), &b->getKeys());
  EXPECT_EQ(vrdx::Attributable::PT_INT, a->getType(L"depth"));
  EXPECT_EQ(vrdx::Attributable::PT_STRING, a->getType(L"format"));
  EXPECT_EQ(vrdx::Attributable::PT_FLOAT_ARRAY, a->getType(L"geoTransform"));
  EXPECT_TRUE(a->hasKey(L"projectionRef"));
  EXPECT_FALSE(a->hasKey(L"Width"));

  EXPECT_EQ("unknown  key 'nope'", domainErrorOf([&] { a->getType(L"nope"); }));
  EXPECT_EQ("unknown bool key 'width'", domainErrorOf([&] { a->getBool(L"width"); }));
  EXPECT_EQ("unknown int key 'unit'", domainErrorOf([&] { a->getInt(L"unit"); }));
  EXPECT_EQ("unknown float key 'width'", domainErrorOf([&] { a->getFloat(L"width"); }));
  EXPECT_EQ("unknown string key 'offset'", domainErrorOf([&] { a->getString(L"offset"); }));
  EXPECT_EQ("unknown bool array key 'x'", domainErrorOf([&] { a->getBoolArray(L"x"); }));
  EXPECT_EQ("unknown int array key 'x'", domainErrorOf([&] { a->getIntArray(L"x"); }));
  EXPECT_EQ("unknown float array key 'unit'", domainErrorOf([&] { a->getFloatArray(L"unit"); }));
  EXPECT_EQ("unknown string array key 'x'", domainErrorOf([&] { a->getStringArray(L"x"); }));
  EXPECT_EQ("unknown blind data key '/core/MD5'", domainErrorOf([&] { a->getBlindData(L"/core/MD5"); }));
  // Keys are narrowed to the low 8 bits of each character.
  EXPECT_EQ("unknown bool key 'a'", domainErrorOf([&] { a->getBool(L"\u0161"); }));
}

// Test the getters of a texture: sizes, depth, format name, metadata defaults (one reference per field), the MD5
// blind data as hashlib computes it, and the very buffer handed in.
TEST(Texture, GettersAndDigest) {
  VRD_REQUIRE_PYTHON();
  vrdx::TextureBuilder builder;
  const std::string bytes = vrdtest::rampBytes(18);
  uint8_t* pixels = vrdtest::newPixels(bytes);
  const auto t = builder.createTexture(vrdx::URI::create(L"memory://g.raw"), 3, 2, Texture::RGB8, pixels);
  EXPECT_TRUE(t->isValid());
  EXPECT_EQ(18u, t->getBufferSize());
  EXPECT_EQ(pixels, t->getBuffer());
  EXPECT_EQ(3u, t->getWidth());
  EXPECT_EQ(2u, t->getHeight());
  EXPECT_EQ(Texture::RGB8, t->getFormat());
  EXPECT_EQ(3, t->getInt(L"width"));
  EXPECT_EQ(2, t->getInt(L"height"));
  EXPECT_EQ(3, t->getInt(L"bytesPerPixel"));
  EXPECT_EQ(3, t->getInt(L"depth"));
  EXPECT_EQ(L"RGB8", t->getString(L"format"));
  EXPECT_EQ(&t->getString(L"format"), &t->getString(L"format"));
  EXPECT_EQ(L"", t->getString(L"unit"));
  EXPECT_EQ(L"", t->getString(L"projectionRef"));
  EXPECT_EQ((std::vector<double>{0, 0, 0}), t->getFloatArray(L"offset"));
  EXPECT_EQ((std::vector<double>{1, 1, 1}), t->getFloatArray(L"scale"));
  EXPECT_EQ(std::vector<double>(3, Texture::METADATA_NODATAVALUE_NONE), t->getFloatArray(L"noDataValue"));
  EXPECT_EQ(1.7976931348623157e308, Texture::METADATA_NODATAVALUE_NONE);
  EXPECT_EQ((std::vector<double>{0, 1, 0, 0, 0, 1}), t->getFloatArray(L"geoTransform"));
  EXPECT_EQ(&t->getFloatArray(L"geoTransform"), &t->getFloatArray(L"geoTransform"));
  EXPECT_TRUE(t->getLabel().empty());
  EXPECT_EQ(L"memory://g.raw", t->getURI()->wstring());

  const std::string md5 = vrdtest::runPython(
      "import sys, hashlib\nprint(hashlib.md5(sys.stdin.buffer.read()).hexdigest(), end='')\n", bytes);
  EXPECT_EQ(md5, vrdtest::lowerHex(t->getBlindData(L"/core/MD5Hash"), 16));
  EXPECT_FALSE(t->hasKey(L"/core/MD5Hash"));

  const auto rgba = makeTexture(builder, 1, 1, Texture::RGBA8, "abcd");
  EXPECT_EQ(4, rgba->getInt(L"depth"));
}

// Test isValid: false for an empty URI, an invalid URI and over the empty storage, which still answers keys and
// types and reads as the default header (sizes 0, RGB8, zero digest, no buffer).
TEST(Texture, Validity) {
  vrdx::TextureBuilder builder;
  const auto emptyURI = builder.createTexture(vrdx::URI::create(), 1, 1, Texture::GREY8, vrdtest::newPixels("x"));
  EXPECT_FALSE(emptyURI->isValid());
  const auto badURI =
      builder.createTexture(vrdx::URI::create(L"not a uri"), 1, 1, Texture::GREY8, vrdtest::newPixels("x"));
  EXPECT_FALSE(badURI->isValid());

  const vrdx::TextureImpl empty(std::make_shared<util::SimpleTexture>());
  EXPECT_FALSE(empty.isValid());
  EXPECT_EQ(11u, empty.getKeys().size());
  EXPECT_TRUE(empty.hasKey(L"width"));
  EXPECT_EQ(vrdx::Attributable::PT_STRING, empty.getType(L"unit"));
  EXPECT_EQ(0u, empty.getWidth());
  EXPECT_EQ(0u, empty.getBufferSize());
  EXPECT_EQ(Texture::RGB8, empty.getFormat());
  EXPECT_EQ(nullptr, empty.getBuffer());
  EXPECT_EQ(std::string(16, '\0'), std::string(static_cast<const char*>(empty.getBlindData(L"/core/MD5Hash")), 16));

  const vrdx::TextureImpl none(std::shared_ptr<const util::Texture>{});
  EXPECT_FALSE(none.isValid());
  EXPECT_EQ(nullptr, none.getBuffer());
  EXPECT_TRUE(none.getURI());
}

// Test comparison by storage identity: wrappers of one storage are equal, equal bytes in separate storage are not;
// the order follows storage addresses and throws std::bad_cast against another content kind, which is unequal.
TEST(Texture, ComparisonFollowsStorage) {
  vrdx::TextureBuilder builder;
  const auto a = makeTexture(builder, 1, 1, Texture::GREY8, "z", L"a");
  const auto b = makeTexture(builder, 1, 1, Texture::GREY8, "z", L"a");
  const auto& storage = dynamic_cast<const vrdx::TextureImpl&>(*a).getStorage();
  const vrdx::TextureImpl wrapper(storage);
  EXPECT_TRUE(*a == wrapper);
  EXPECT_TRUE(a->equals(wrapper));
  EXPECT_FALSE(*a != wrapper);
  EXPECT_FALSE(*a < wrapper);
  EXPECT_FALSE(wrapper < *a);
  EXPECT_EQ(0, std::memcmp(a->getBlindData(L"/core/MD5Hash"), b->getBlindData(L"/core/MD5Hash"), 16));
  EXPECT_FALSE(*a == *b);
  EXPECT_TRUE(*a != *b);
  const auto* storageA = storage.get();
  const auto* storageB = dynamic_cast<const vrdx::TextureImpl&>(*b).getStorage().get();
  EXPECT_EQ(std::less<const util::Texture*>()(storageA, storageB), *a < *b);
  EXPECT_NE(*a < *b, *b < *a);

  const vrdtest::OtherContent other;
  EXPECT_FALSE(*a == other);
  EXPECT_TRUE(*a != other);
  EXPECT_THROW((void)(*a < other), std::bad_cast);
}

} // namespace
