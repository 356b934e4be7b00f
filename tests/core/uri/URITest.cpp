//===- tests/core/uri/URITest.cpp - Parsing URIs into their components ----===//
#include "vrdx/URI.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using vrdx::URI;

struct UriCase {
  const wchar_t* input;
  bool valid;
  const wchar_t* text;
  const wchar_t* scheme;
  const wchar_t* authority;
  const wchar_t* path;
  const wchar_t* baseName;
  const wchar_t* extension;
  const wchar_t* query;
  const wchar_t* fragment;
  bool filePath;
  bool composite;
  const wchar_t* nestedText; // nullptr: no nested URI at all
  bool nestedValid;
  const wchar_t* native;
};

void PrintTo(const UriCase& c, std::ostream* os) {
  *os << "input #" << std::wstring(c.input).size();
}

class URIParsing : public testing::TestWithParam<UriCase> {};

// Test that every component of a URI made from text is what the rules say.
TEST_P(URIParsing, ComponentsMatch) {
  const UriCase& c = GetParam();
  std::shared_ptr<URI> uri = URI::create(c.input);
  SCOPED_TRACE(testing::Message() << "input: " << std::string(c.input, c.input + std::wstring(c.input).size()));
  EXPECT_EQ(c.valid, uri->isValid());
  EXPECT_EQ(std::wstring(c.text), uri->wstring());
  EXPECT_EQ(std::wstring(c.scheme), uri->getScheme());
  EXPECT_EQ(std::wstring(c.authority), uri->getAuthority());
  EXPECT_EQ(std::wstring(c.path), uri->getPath());
  EXPECT_EQ(std::wstring(c.baseName), uri->getBaseName());
  EXPECT_EQ(std::wstring(c.extension), uri->getExtension());
  EXPECT_EQ(std::wstring(c.query), uri->getQuery());
  EXPECT_EQ(std::wstring(c.fragment), uri->getFragment());
  EXPECT_EQ(c.filePath, uri->isFilePath());
  EXPECT_EQ(c.composite, uri->isComposite());
  if (c.nestedText == nullptr) {
    EXPECT_EQ(nullptr, uri->getNestedURI());
  } else {
    ASSERT_NE(nullptr, uri->getNestedURI());
    EXPECT_EQ(std::wstring(c.nestedText), uri->getNestedURI()->wstring());
    EXPECT_EQ(c.nestedValid, uri->getNestedURI()->isValid());
  }
  EXPECT_EQ(std::wstring(c.native), uri->getNativeString());
  EXPECT_FALSE(uri->hasQuery() == std::wstring(c.query).empty());
  EXPECT_FALSE(uri->hasFragment() == std::wstring(c.fragment).empty());
}

// clang-format off
const UriCase kCases[] = {
  // input, valid, text, scheme, authority, path, baseName, extension, query, fragment, filePath, composite, nested, nestedValid, native
  {L"file:/C:/data/a.obj", true, L"file:/C:/data/a.obj", L"file", L"", L"C:/data/a.obj", L"a", L".obj", L"", L"", true, false, nullptr, false, L"C:/data/a.obj"},
  {L"file:///C:/data/a.obj", true, L"file:///C:/data/a.obj", L"file", L"", L"C:/data/a.obj", L"a", L".obj", L"", L"", true, false, nullptr, false, L"C:/data/a.obj"},
  {L"file:/C:\\data\\.\\a.obj", true, L"file:/C:/data/a.obj", L"file", L"", L"C:/data/a.obj", L"a", L".obj", L"", L"", true, false, nullptr, false, L"C:/data/a.obj"},
  {L"C:\\data\\a.obj", false, L"", L"", L"", L"", L"", L"", L"", L"", false, false, nullptr, false, L""},
  {L"C:/data/a.obj", true, L"C:/data/a.obj", L"C", L"", L"/data/a.obj", L"a", L".obj", L"", L"", false, false, nullptr, false, L"C:/data/a.obj"},
  {L"file:data/a.obj", false, L"file:data/a.obj", L"", L"", L"", L"", L"", L"", L"", false, false, nullptr, false, L"file:data/a.obj"},
  {L"file:", false, L"file:", L"", L"", L"", L"", L"", L"", L"", false, false, nullptr, false, L"file:"},
  {L"FILE:data/a.obj", true, L"FILE:data/a.obj", L"FILE", L"", L"data/a.obj", L"a", L".obj", L"", L"", false, false, nullptr, false, L"FILE:data/a.obj"},
  {L"file:/C:/my file.obj", false, L"", L"", L"", L"", L"", L"", L"", L"", false, false, nullptr, false, L""},
  {L"file:/C:/my%20file.obj", true, L"file:/C:/my%20file.obj", L"file", L"", L"C:/my file.obj", L"my file", L".obj", L"", L"", true, false, nullptr, false, L"C:/my file.obj"},
  {L"file:/C:/caf%C3%A9.png", true, L"file:/C:/caf%C3%A9.png", L"file", L"", L"C:/caf\u00e9.png", L"caf\u00e9", L".png", L"", L"", true, false, nullptr, false, L"C:/caf\u00e9.png"},
  {L"file:/C:/a%FF.png", true, L"file:/C:/a%FF.png", L"file", L"", L"C:/a.png", L"a", L".png", L"", L"", true, false, nullptr, false, L"C:/a.png"},
  {L"file:/C:/caf%E9.png", true, L"file:/C:/caf%E9.png", L"file", L"", L"C:/cafpng", L"cafpng", L"", L"", L"", true, false, nullptr, false, L"C:/cafpng"},
  {L"file:/C:/\u00e9.obj", false, L"", L"", L"", L"", L"", L"", L"", L"", false, false, nullptr, false, L""},
  {L"file:/C:/\u0161.obj", true, L"file:/C:/a.obj", L"file", L"", L"C:/a.obj", L"a", L".obj", L"", L"", true, false, nullptr, false, L"C:/a.obj"},
  {L"zip:file:/C:/assets/pack.zip!/textures/wall.png", true, L"zip:file:/C:/assets/pack.zip!/textures/wall.png", L"zip", L"", L"/textures/wall.png", L"wall", L".png", L"", L"", false, true, L"file:/C:/assets/pack.zip", true, L"zip:file:/C:/assets/pack.zip!/textures/wall.png"},
  {L"qbx:zip:file:/a.zip!/b.qbx!/c/d.obj", true, L"qbx:zip:file:/a.zip!/b.qbx!/c/d.obj", L"qbx", L"", L"/c/d.obj", L"d", L".obj", L"", L"", false, true, L"zip:file:/a.zip!/b.qbx", true, L"qbx:zip:file:/a.zip!/b.qbx!/c/d.obj"},
  {L"zip:nothing!/a.png", true, L"zip:/a.png", L"zip", L"", L"/a.png", L"a", L".png", L"", L"", false, false, L"nothing", false, L"zip:/a.png"},
  {L"memory://1f/20.png?name=a!b", true, L"memory:b", L"memory", L"", L"b", L"b", L"", L"", L"", false, false, L"//1f/20.png?name=a", false, L"memory:b"},
  {L"unc://server/share/dir/f.obj", true, L"unc://server/share/dir/f.obj", L"unc", L"server", L"/share/dir/f.obj", L"f", L".obj", L"", L"", false, false, nullptr, false, L"//server/share/dir/f.obj"},
  {L"memory://1f/20?name=a&width=4&x&k=b=c", true, L"memory://1f/20?name=a&width=4&x&k=b=c", L"memory", L"1f", L"/20", L"20", L"", L"name=a&width=4&x&k=b=c", L"", false, false, nullptr, false, L"memory://1f/20?name=a&width=4&x&k=b=c"},
  {L"file:/p/.hidden", true, L"file:/p/.hidden", L"file", L"", L"/p/.hidden", L"", L".hidden", L"", L"", true, false, nullptr, false, L"/p/.hidden"},
  {L"file:/p/a.tar.gz", true, L"file:/p/a.tar.gz", L"file", L"", L"/p/a.tar.gz", L"a.tar", L".gz", L"", L"", true, false, nullptr, false, L"/p/a.tar.gz"},
  {L"file:/p/dir/", true, L"file:/p/dir/", L"file", L"", L"/p/dir/", L".", L"", L"", L"", true, false, nullptr, false, L"/p/dir/"},
  {L"builtin:cube", true, L"builtin:cube", L"builtin", L"", L"cube", L"cube", L"", L"", L"", false, false, nullptr, false, L"builtin:cube"},
  {L"file:/a/././b.obj", true, L"file:/a/./b.obj", L"file", L"", L"/a/./b.obj", L"b", L".obj", L"", L"", true, false, nullptr, false, L"/a/./b.obj"},
  {L"./file:/x.obj", true, L"file:/x.obj", L"file", L"", L"/x.obj", L"x", L".obj", L"", L"", true, false, nullptr, false, L"/x.obj"},
  {L"file:/a/../b.obj", true, L"file:/a/../b.obj", L"file", L"", L"/a/../b.obj", L"b", L".obj", L"", L"", true, false, nullptr, false, L"/a/../b.obj"},
  {L"file:/a/..\\.\\b.obj", true, L"file:/a/../b.obj", L"file", L"", L"/a/../b.obj", L"b", L".obj", L"", L"", true, false, nullptr, false, L"/a/../b.obj"},
  {L"C:\u015Cdata", false, L"", L"", L"", L"", L"", L"", L"", L"", false, false, nullptr, false, L""},
  {L"file:/a\u015Cb.obj", true, L"file:/a/b.obj", L"file", L"", L"/a/b.obj", L"b", L".obj", L"", L"", true, false, nullptr, false, L"/a/b.obj"},
  {L"file:/C:/a.obj#x!y", false, L"file:y", L"", L"", L"", L"", L"", L"", L"", false, false, L"/C:/a.obj#x", false, L"file:y"},
  {L"file:/C:/", true, L"file:/C:/", L"file", L"", L"C:/", L"/", L"", L"", L"", true, false, nullptr, false, L"C:/"},
  {L"file:/p/a.", true, L"file:/p/a.", L"file", L"", L"/p/a.", L"a", L".", L"", L"", true, false, nullptr, false, L"/p/a."},
  {L"file:/ab:/x", true, L"file:/ab:/x", L"file", L"", L"/ab:/x", L"x", L"", L"", L"", true, false, nullptr, false, L"/ab:/x"},
  {L"file://host/dir/a.obj", true, L"file://host/dir/a.obj", L"file", L"host", L"/dir/a.obj", L"a", L".obj", L"", L"", true, false, nullptr, false, L"/dir/a.obj"},
  {L"file:/a.obj?q=1#f", true, L"file:/a.obj?q=1#f", L"file", L"", L"/a.obj", L"a", L".obj", L"q=1", L"f", false, false, nullptr, false, L"file:/a.obj?q=1#f"},
  {L"", false, L"", L"", L"", L"", L"", L"", L"", L"", false, false, nullptr, false, L""},
  {L"./", false, L"", L"", L"", L"", L"", L"", L"", L"", false, false, nullptr, false, L""},
  {L"nocolon", false, L"nocolon", L"", L"", L"", L"", L"", L"", L"", false, false, nullptr, false, L"nocolon"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, URIParsing, testing::ValuesIn(kCases));

// Test that a long file path and a long unc path come back unchanged on this
// platform (the Windows long-path prefixes do not apply).
TEST(URI, LongNativePathsStayUnchanged) {
  std::wstring longPath = L"/" + std::wstring(299, L'x');
  auto file = URI::create(L"file:" + longPath);
  ASSERT_TRUE(file->isValid());
  EXPECT_EQ(longPath, file->getNativeString());
  auto unc = URI::create(L"unc://server/share" + longPath);
  EXPECT_EQ(L"//server/share" + longPath, unc->getNativeString());
}

// Test that query and fragment items are found by exact key.
TEST(URI, ItemLookUp) {
  auto uri = URI::create(L"memory://1f/20?name=a&width=4&x&k=b=c#w=5&a%26b=z");
  EXPECT_EQ(L"a", uri->getQueryValue(L"name"));
  EXPECT_EQ(L"4", uri->getQueryValue(L"width"));
  EXPECT_EQ(L"", uri->getQueryValue(L"x"));
  EXPECT_EQ(L"b=c", uri->getQueryValue(L"k"));
  EXPECT_EQ(L"", uri->getQueryValue(L"Name"));
  EXPECT_EQ(L"", uri->getQueryValue(L""));
  EXPECT_EQ(L"5", uri->getFragmentValue(L"w"));
  // The look-up reads the decoded text: an escaped "&" splits like a plain one.
  EXPECT_EQ(L"z", uri->getFragmentValue(L"b"));
  EXPECT_EQ(L"", uri->getFragmentValue(L"a&b"));
}

// Test that an escaped NUL stays in every decoded component, like any other
// decoded byte, and that the text keeps its escape.
TEST(URI, EscapedNulIsKeptInComponents) {
  using namespace std::string_literals;
  struct NulCase {
    const wchar_t* input;
    std::wstring scheme, authority, path, baseName, extension, query, fragment;
  };
  const NulCase cases[] = {
      {L"file:/a/secret%00.png", L"file", L"", L"/a/secret\0.png"s, L"secret\0"s, L".png", L"", L""},
      {L"zip://ab%00cd/x", L"zip", L"ab\0cd"s, L"/x", L"x", L"", L"", L""},
      {L"x:/a?k=v%00w#f%00g", L"x", L"", L"/a", L"a", L"", L"k=v\0w"s, L"f\0g"s},
      {L"file:/a/b%00", L"file", L"", L"/a/b\0"s, L"b\0"s, L"", L"", L""},
  };
  for (const NulCase& c : cases) {
    const std::shared_ptr<URI> uri = URI::create(c.input);
    SCOPED_TRACE(testing::Message() << "input #" << std::wstring(c.input).size());
    ASSERT_TRUE(uri->isValid());
    EXPECT_EQ(std::wstring(c.input), uri->wstring());
    EXPECT_EQ(c.scheme, uri->getScheme());
    EXPECT_EQ(c.authority, uri->getAuthority());
    EXPECT_EQ(c.path, uri->getPath());
    EXPECT_EQ(c.baseName, uri->getBaseName());
    EXPECT_EQ(c.extension, uri->getExtension());
    EXPECT_EQ(c.query, uri->getQuery());
    EXPECT_EQ(c.fragment, uri->getFragment());
  }
  const std::shared_ptr<URI> file = URI::create(L"file:/a/secret%00.png");
  EXPECT_TRUE(file->isFilePath());
  EXPECT_EQ(L"/a/secret\0.png"s, file->getNativeString());
  const std::shared_ptr<URI> items = URI::create(L"x:/a?k=v%00w#f%00g");
  EXPECT_EQ(L"v\0w"s, items->getQueryValue(L"k"));
  // Inside a composite URI the nested part decodes the same way.
  const std::shared_ptr<URI> composite = URI::create(L"zip:file:/p%00q.zip!/e%00f.png");
  ASSERT_TRUE(composite->isComposite());
  EXPECT_EQ(L"/e\0f.png"s, composite->getPath());
  EXPECT_EQ(L"/p\0q.zip"s, composite->getNestedURI()->getPath());
  EXPECT_EQ(L"zip:file:/p%00q.zip!/e%00f.png", composite->wstring());
}

// Test that composite nesting is bounded at 64 levels: a deeper text is an invalid URI, answered without a recursion
// per level (40,000 levels used to overflow the stack).
TEST(URI, CompositeNestingIsBounded) {
  struct NestingCase {
    int levels;
    bool valid;
  };
  for (const NestingCase& c : {NestingCase{1, true}, NestingCase{64, true}, NestingCase{65, false},
                               NestingCase{20000, false}, NestingCase{40000, false}}) {
    std::wstring text;
    for (int i = 0; i < c.levels; ++i)
      text += L"a:";
    text += L"file:/x.zip";
    for (int i = 0; i < c.levels; ++i)
      text += L"!/e";
    const std::shared_ptr<URI> uri = URI::create(text);
    EXPECT_EQ(c.valid, uri->isValid()) << c.levels;
    int depth = 0;
    for (std::shared_ptr<URI> nested = uri->getNestedURI(); nested; nested = nested->getNestedURI())
      ++depth;
    EXPECT_EQ(c.valid ? c.levels : 0, depth) << c.levels;
    EXPECT_EQ(c.valid ? text : L"", uri->wstring()) << c.levels;
  }
}

// Test that every level of a composite keeps its own text, path and
// extension, each the stored copy that a URI of that level's text alone
// holds: for short texts, texts longer than the buffer they are decoded into
// holds at first, and texts longer than it keeps between URIs, one to four
// levels deep (a level's texts wait to be interned while the next is
// decoded).
TEST(URI, CompositeLevelsKeepTheirOwnTexts) {
  for (const size_t length : {size_t{3}, size_t{200}, size_t{3000}})
    for (int levels = 1; levels <= 4; ++levels) {
      const std::wstring name(length, L'n');
      // Innermost first: level 0 is the file, level k the composite whose
      // nested URI is level k - 1.
      std::vector<std::wstring> texts = {L"file:/" + name + L".zip"};
      std::vector<std::wstring> paths = {L"/" + name + L".zip"};
      for (int k = 1; k <= levels; ++k) {
        paths.push_back(L"/" + name + L"/e" + std::to_wstring(k) + L".png");
        texts.push_back(L"zip:" + texts.back() + L"!" + paths.back() + L"?q=" + name);
      }
      std::shared_ptr<URI> level = URI::create(texts.back());
      for (int k = levels; k >= 0; --k, level = level->getNestedURI()) {
        const std::string where =
            std::to_string(length) + " chars, level " + std::to_string(k) + " of " + std::to_string(levels);
        ASSERT_TRUE(level) << where;
        const std::shared_ptr<URI> alone = URI::create(texts[static_cast<size_t>(k)]);
        EXPECT_TRUE(level->isValid()) << where;
        EXPECT_EQ(texts[static_cast<size_t>(k)], level->wstring()) << where;
        EXPECT_EQ(paths[static_cast<size_t>(k)], level->getPath()) << where;
        EXPECT_EQ(k == 0 ? L".zip" : L".png", level->getExtension()) << where;
        EXPECT_EQ(k == 0 ? L"" : L"q=" + name, level->getQuery()) << where;
        EXPECT_EQ(&alone->wstring(), &level->wstring()) << where;
        EXPECT_EQ(&alone->getQuery(), &level->getQuery()) << where;
        EXPECT_EQ(alone->getPath(), level->getPath()) << where;
      }
      EXPECT_FALSE(level) << length << " chars, " << levels << " levels";
    }
}

// The text a URI keeps for \p input, by the preparation steps written out
// one at a time: narrowing to the low 8 bits, the drive-path and empty
// refusals, backslashes to "/", "/./" to "/" left to right without looking
// at replaced text again, one leading "./" dropped, then the 85-character
// check. Only for texts without "!" (no composite split).
std::wstring textByTheSteps(const std::wstring& input) {
  std::string text;
  for (wchar_t c : input)
    text += static_cast<char>(static_cast<uint32_t>(c) & 0xFFu);
  if (text.empty() || (text.size() > 2 && text[1] == ':' && text[2] == '\\'))
    return L"";
  for (char& c : text)
    if (c == '\\')
      c = '/';
  std::string collapsed;
  for (size_t i = 0; i < text.size();) {
    if (text.compare(i, 3, "/./") == 0) {
      collapsed += '/';
      i += 3;
    } else {
      collapsed += text[i++];
    }
  }
  if (collapsed.compare(0, 2, "./") == 0)
    collapsed.erase(0, 2);
  const std::string allowed = "%:/?#[]@!$&'()*+,;=-._~";
  for (char c : collapsed) {
    const bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!letterOrDigit && allowed.find(c) == std::string::npos)
      return L"";
  }
  return std::wstring(collapsed.begin(), collapsed.end());
}

// Test that thousands of random texts, thick with dots, slashes, backslashes
// and code units whose low byte is one of them, keep the text the steps give,
// and that a text the steps refuse is not valid.
TEST(URI, RandomTextsKeepTheTextOfThePreparationSteps) {
  // U+012E, U+012F and U+015C narrow to ".", "/" and a backslash; U+00E9 to a
  // byte no URI holds.
  const std::wstring alphabet = L"/./\\.a:%2 \u012E\u012F\u015C\u00E9";
  std::mt19937 random(11);
  for (int round = 0; round < 5000; ++round) {
    std::wstring input = round % 2 == 0 ? L"file:" : L"";
    const size_t length = std::uniform_int_distribution<size_t>(0, 12)(random);
    for (size_t i = 0; i < length; ++i)
      input += alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(random)];
    const std::wstring expected = textByTheSteps(input);
    const auto uri = URI::create(input);
    EXPECT_EQ(expected, uri->wstring()) << "round " << round;
    if (expected.empty()) {
      EXPECT_FALSE(uri->isValid()) << "round " << round;
    }
  }
}

// Test that the empty URI is one shared, invalid object.
TEST(URI, EmptyUriIsShared) {
  auto a = URI::create();
  auto b = URI::create();
  EXPECT_EQ(a.get(), b.get());
  EXPECT_FALSE(a->isValid());
  EXPECT_EQ(L"", a->wstring());
  EXPECT_EQ(L"", a->getScheme());
  EXPECT_EQ(nullptr, a->getNestedURI());
}

// Test that equal components of different URIs share one stored copy.
TEST(URI, ComponentsAreInterned) {
  auto a = URI::create(L"file:/shared/dir/a.obj?q");
  auto b = URI::create(L"file:/shared/dir/a.obj?q");
  EXPECT_EQ(&a->getScheme(), &b->getScheme());
  EXPECT_EQ(&a->getQuery(), &b->getQuery());
  EXPECT_EQ(&a->getExtension(), &b->getExtension());
  EXPECT_EQ(&a->wstring(), &b->wstring());
}

} // namespace
