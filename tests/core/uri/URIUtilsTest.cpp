//===- tests/core/uri/URIUtilsTest.cpp - Making and deriving URIs ---------===//
#include "vrdx/URIUtils.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace {

using namespace vrdx;
using URIUtils::URIPtr;

std::string errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no exception)";
}

// Test that file and builtin URIs are made as documented.
TEST(URIUtils, CreateFileAndBuiltinURIs) {
  auto drive = URIUtils::createFileURI(L"C:\\data\\a.obj");
  EXPECT_EQ(L"file:/C:/data/a.obj", drive->wstring());
  EXPECT_TRUE(drive->isFilePath());
  EXPECT_EQ(L"file:/home/u/a.obj", URIUtils::createFileURI(L"/home/u/a.obj")->wstring());
  auto relative = URIUtils::createFileURI(L"data/a.obj");
  EXPECT_EQ(L"file:data/a.obj", relative->wstring());
  EXPECT_FALSE(relative->isValid());
  auto share = URIUtils::createFileURI(L"\\\\server\\share\\a.obj");
  EXPECT_TRUE(share->isValid());
  EXPECT_EQ(L"server", share->getAuthority());
  EXPECT_EQ(L"/share/a.obj", share->getNativeString());
  EXPECT_FALSE(URIUtils::createFileURI(L"/tmp/my file.obj")->isValid());
  auto encoded = URIUtils::createFileURI(URIUtils::percentEncode(std::wstring(L"/tmp/my file.obj")));
  ASSERT_TRUE(encoded->isValid());
  EXPECT_EQ(L"/tmp/my file.obj", encoded->getPath());
  EXPECT_EQ(L"builtin:cube", URIUtils::createBuiltinURI(L"cube")->wstring());
}

// Test that a memory URI names its block and reads back the same address and size.
TEST(URIUtils, MemoryURIRoundTrip) {
  std::vector<uint8_t> block(300);
  auto uri = URIUtils::createMemoryURI(block.data(), block.size(), L".bin");
  const uint8_t* data = nullptr;
  uint64_t size = 0;
  URIUtils::parseMemoryURI(uri, data, size);
  EXPECT_EQ(block.data(), data);
  EXPECT_EQ(300u, size);
  EXPECT_EQ(L"memory://1a2b3c/100.obj",
            URIUtils::createMemoryURI(reinterpret_cast<const uint8_t*>(0x1a2b3c), 256, L".obj")->wstring());
  EXPECT_EQ(L"memory://0/0.obj", URIUtils::createMemoryURI(nullptr, 0, L".obj")->wstring());
}

// Test every failure of parseMemoryURI, each in its check order.
TEST(URIUtils, ParseMemoryURIFailures) {
  const uint8_t* data = nullptr;
  uint64_t size = 0;
  auto parse = [&](const wchar_t* text) {
    return errorOf([&] { URIUtils::parseMemoryURI(URI::create(text), data, size); });
  };
  EXPECT_EQ("cannot parse memory URI", parse(L"file:/a.obj"));
  EXPECT_EQ("cannot parse memory URI", parse(L"Memory://1f/10"));
  EXPECT_EQ("cannot parse memory URI", errorOf([&] { URIUtils::parseMemoryURI(nullptr, data, size); }));
  EXPECT_EQ("memory URI: address must not be empty", parse(L"memory:///10"));
  EXPECT_EQ("memory URI: address must not contain non-hex characters", parse(L"memory://xyz/10"));
  EXPECT_EQ("memory URI: memory block size must not be empty", parse(L"memory://1f/.obj"));
  EXPECT_EQ("memory URI: memory block size must not contain non-hex characters", parse(L"memory://1f/10g.obj"));
  EXPECT_EQ("stoull argument out of range", parse(L"memory://10000000000000000/10"));
  EXPECT_EQ("stoull argument out of range", parse(L"memory://1f/10000000000000000"));
  // The address is written before the size is examined.
  data = nullptr;
  parse(L"memory://abc/zz");
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(0xabc), data);
}

// Test that data URIs carry base64 or plain text.
TEST(URIUtils, CreateDataURI) {
  const uint8_t png[] = {0x89, 'P', 'N', 'G'};
  auto uri = URIUtils::createDataURI("image/png", true, png, sizeof(png));
  EXPECT_TRUE(uri->isValid());
  EXPECT_EQ(L"data", uri->getScheme());
  EXPECT_EQ(L"data:image/png;base64,iVBORw==", uri->wstring());
  const char text[] = "abc";
  EXPECT_EQ(L"data:text/plain,abc",
            URIUtils::createDataURI("text/plain", false, reinterpret_cast<const uint8_t*>(text), 0)->wstring());
}

// Test the composite checks in their order and the text they make.
TEST(URIUtils, CreateCompositeURI) {
  auto zip = URI::create(L"file:/C:/a.zip");
  EXPECT_EQ(L"zip:file:/C:/a.zip!/t/w.png",
            URIUtils::createCompositeURI(zip, L"zip", L"/t/w.png", L"", L"")->wstring());
  auto withParts = URIUtils::createCompositeURI(zip, L"zip", L"/t/w.png", L"q=1", L"f");
  EXPECT_EQ(L"zip:file:/C:/a.zip!/t/w.png?q=1#f", withParts->wstring());
  EXPECT_EQ(L"q=1", withParts->getQuery());
  auto bad = URI::create(L"nonsense");
  auto check = [&](const URIPtr& nested, const wchar_t* scheme, const wchar_t* path) {
    return errorOf([&] { URIUtils::createCompositeURI(nested, scheme, path, L"", L""); });
  };
  EXPECT_EQ("Outer URI schema must not be empty.", check(bad, L"", L""));
  EXPECT_EQ("Outer URI schema must not include colon delimiter.", check(bad, L"zip:", L""));
  EXPECT_EQ("Outer URI path must not be empty.", check(bad, L"zip", L""));
  EXPECT_EQ("Outer URI path must be absolute, i.e. start with a forward slash.", check(bad, L"zip", L"t/w.png"));
  EXPECT_EQ("Cannot create composite URI from invalid nested URI.", check(bad, L"zip", L"/t/w.png"));
  EXPECT_EQ("Cannot create composite URI from invalid nested URI.", check(nullptr, L"zip", L"/t/w.png"));
}

// Test replacing file names and extensions, composite URIs included.
TEST(URIUtils, ReplaceFilenameAndExtension) {
  auto file = URI::create(L"file:/C:/data/a.obj");
  EXPECT_EQ(L"file:/C:/data/b.obj", URIUtils::replaceFilename(file, L"b.obj")->wstring());
  EXPECT_EQ(L"file:/C:/data/b.obj",
            URIUtils::replaceFilename(URI::create(L"file:///C:/data/a.obj"), L"b.obj")->wstring());
  EXPECT_EQ(L"file:/C:/data/sub/b.obj", URIUtils::replaceFilename(file, L"sub\\b.obj")->wstring());
  EXPECT_EQ(L"file:/C:/data/my%20b.obj", URIUtils::replaceFilename(file, L"my b.obj")->wstring());
  EXPECT_EQ(L"builtin:sphere", URIUtils::replaceFilename(URI::create(L"builtin:cube"), L"sphere")->wstring());
  auto composite = URI::create(L"zip:file:/C:/a.zip!/t/w.png");
  auto renamed = URIUtils::replaceFilename(composite, L"r.png");
  EXPECT_EQ(L"zip:file:/C:/a.zip!/t/r.png", renamed->wstring());
  EXPECT_EQ(composite->getNestedURI()->wstring(), renamed->getNestedURI()->wstring());
  EXPECT_EQ(L"file:/a.png", URIUtils::replaceFilename(URI::create(L"file:/a.obj"), L"a.png")->wstring());

  EXPECT_EQ(L"file:/C:/data/a.png", URIUtils::replaceExtension(file, L".png")->wstring());
  EXPECT_EQ(L"file:/C:/data/a.png", URIUtils::replaceExtension(file, L"png")->wstring());
  EXPECT_EQ(L"file:/C:/data/a", URIUtils::replaceExtension(file, L"")->wstring());
  EXPECT_EQ(L"memory://1f/20.png", URIUtils::replaceExtension(URI::create(L"memory://1f/20.obj"), L".png")->wstring());
  EXPECT_EQ(L"file:/p/.x", URIUtils::replaceExtension(URI::create(L"file:/p/.hidden"), L".x")->wstring());
  EXPECT_EQ(L"file:/p/a.png?q=1", URIUtils::replaceExtension(URI::create(L"file:/p/a.obj?q=1"), L".png")->wstring());
  // A decoded NUL in the path is encoded again, never cut off.
  EXPECT_EQ(L"file:/p/s%00.jpg", URIUtils::replaceExtension(URI::create(L"file:/p/s%00.png"), L".jpg")->wstring());
}

// Test adding and removing queries and fragments.
TEST(URIUtils, QueriesAndFragments) {
  auto base = URI::create(L"memory://1f/20.png");
  auto named = URIUtils::addQuery(base, L"name", L"a b");
  EXPECT_EQ(L"memory://1f/20.png?name=a%20b", named->wstring());
  EXPECT_EQ(L"memory://1f/20.png?name=a%20b&width=4", URIUtils::addQuery(named, L"width", L"4")->wstring());
  EXPECT_EQ(L"memory://1f/20.png?a=1&b=2",
            URIUtils::addQuery(base, std::map<std::wstring, std::wstring>{{L"b", L"2"}, {L"a", L"1"}})->wstring());
  EXPECT_EQ(L"x=1&",
            URIUtils::addQuery(URI::create(L"memory://1f/20?x=1"), std::map<std::wstring, std::wstring>{})->getQuery());
  EXPECT_EQ(L"memory://1f/20.png?k=v", URIUtils::addQuery(base, std::wstring(L"k=v"))->wstring());
  EXPECT_EQ(L"memory://1f/20.png#off=10&len=5",
            URIUtils::addFragment(URIUtils::addFragment(base, L"off", L"10"), L"len", L"5")->wstring());

  EXPECT_EQ(base.get(), URIUtils::removeQuery(base).get());
  EXPECT_EQ(base.get(), URIUtils::removeFragment(base).get());
  EXPECT_EQ(L"memory://1f/20.png", URIUtils::removeQuery(named)->wstring());
  EXPECT_EQ(L"memory://1f/20.png?q", URIUtils::removeFragment(URI::create(L"memory://1f/20.png?q#f"))->wstring());

  auto invalid = URI::create(L"nonsense");
  EXPECT_EQ("Source URI is invalid.", errorOf([&] { URIUtils::replaceFilename(invalid, L"x"); }));
  EXPECT_EQ("Source URI is invalid.", errorOf([&] { URIUtils::replaceExtension(invalid, L"x"); }));
  EXPECT_EQ("Source URI is invalid.", errorOf([&] { URIUtils::addQuery(invalid, L"k", L"v"); }));
  EXPECT_EQ("Source URI is invalid.", errorOf([&] { URIUtils::addFragment(nullptr, L"k", L"v"); }));
  EXPECT_EQ("Source URI is invalid", errorOf([&] { URIUtils::removeQuery(invalid); }));
  EXPECT_EQ("Source URI is invalid", errorOf([&] { URIUtils::removeFragment(nullptr); }));
}

// Test percent coding on the documented examples and on malformed escapes.
TEST(URIUtils, PercentCodingExamples) {
  EXPECT_EQ("a%20b/%C3%BC", URIUtils::percentEncode(std::string("a b/\xC3\xBC")));
  EXPECT_EQ("%25", URIUtils::percentEncode(std::string("%")));
  EXPECT_EQ("%5Bx%5D", URIUtils::percentEncode(std::string("[x]")));
  EXPECT_EQ(L"a%20%C3%BC", URIUtils::percentEncode(std::wstring(L"a \u00fc")));
  // A NUL is encoded like any other byte, in the wide form too.
  EXPECT_EQ("a%00b", URIUtils::percentEncode(std::string("a\0b", 3)));
  EXPECT_EQ(L"a%00b", URIUtils::percentEncode(std::wstring(L"a\0b", 3)));
  EXPECT_EQ(std::string("a\0b", 3), URIUtils::percentDecode("a%00b"));
  EXPECT_EQ("a b", URIUtils::percentDecode("a%20b"));
  EXPECT_EQ("\xC3\xBC", URIUtils::percentDecode("%c3%bc"));
  // A "%" without two hexadecimal digits after it is copied unchanged.
  EXPECT_EQ("a%", URIUtils::percentDecode("a%"));
  EXPECT_EQ("%4", URIUtils::percentDecode("%4"));
  EXPECT_EQ("%zz", URIUtils::percentDecode("%zz"));
}

} // namespace
