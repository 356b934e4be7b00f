//===- tests/core/resolvemap/ResolveMapTest.cpp - Look-ups, lists, dumps --===//
#include "core/resolvemap/ResolveMapFixtures.h"

#include "vrdx/URI.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using vrdtest::Entries;
using vrdtest::keysOf;
using vrdtest::makeMap;
using vrdtest::sorted;
using vrdtest::xmlOf;

// Test that an own entry hides the downstream map's entry of the same key,
// while the key list shows both, downstream keys first.
TEST(ResolveMapImpl, OwnEntryHidesDownstreamEntry) {
  auto downstream = makeMap({{L"rules/a.srb", L"file:/down/a.srb"}, {L"d.png", L"file:/down/d.png"}});
  auto map = makeMap({{L"rules/a.srb", L"file:/up/a.srb"}, {L"u.png", L"file:/up/u.png"}}, downstream.get());

  EXPECT_EQ(L"file:/up/a.srb", map->resolveKey(L"rules/a.srb")->wstring());
  EXPECT_EQ(L"file:/down/d.png", map->resolveKey(L"d.png")->wstring());
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  EXPECT_STREQ(L"file:/up/a.srb", map->getString(L"rules/a.srb", &status));
  EXPECT_EQ(vrd::STATUS_OK, status);

  const std::vector<std::wstring> keys = keysOf(*map);
  ASSERT_EQ(4u, keys.size());
  EXPECT_EQ(sorted({L"rules/a.srb", L"d.png"}), sorted({keys[0], keys[1]}));
  EXPECT_EQ(sorted({L"rules/a.srb", L"u.png"}), sorted({keys[2], keys[3]}));

  // The duplicated ".srb" key counts twice.
  EXPECT_EQ(nullptr, map->findSRBKey(&status));
  EXPECT_EQ(vrd::STATUS_MORE_THAN_ONE_SRB_FOUND, status);
}

// Test that the key list is built once: the same array on every call.
TEST(ResolveMapImpl, KeyListIsStable) {
  auto map = makeMap({{L"a", L"file:/a"}, {L"b", L"file:/b"}});
  size_t count = 0;
  const wchar_t* const* first = map->getKeys(&count);
  EXPECT_EQ(2u, count);
  EXPECT_EQ(first, map->getKeys(&count));
}

struct SRBCase {
  Entries entries;
  const wchar_t* expected; // nullptr: no key
  vrd::Status status;
};

// Test that findSRBKey picks the one compiled rule file, preferring keys
// without "$", with a case-sensitive suffix.
TEST(ResolveMapImpl, FindSRBKey) {
  const std::vector<SRBCase> cases = {
      {{{L"rules/a.srb", L"file:/a.srb"}, {L"rules/a$1.srb", L"file:/a1.srb"}}, L"rules/a.srb", vrd::STATUS_OK},
      {{{L"rules/a$1.srb", L"file:/a1.srb"}}, L"rules/a$1.srb", vrd::STATUS_OK},
      {{{L"rules/a.srb", L"file:/a.srb"}, {L"rules/b.srb", L"file:/b.srb"}},
       nullptr,
       vrd::STATUS_MORE_THAN_ONE_SRB_FOUND},
      {{}, nullptr, vrd::STATUS_NO_SRB_FOUND},
      {{{L"rules/a.SRB", L"file:/a.srb"}}, nullptr, vrd::STATUS_NO_SRB_FOUND},
      {{{L"a$1.srb", L"file:/a.srb"}, {L"b$2.srb", L"file:/b.srb"}}, nullptr, vrd::STATUS_NO_SRB_FOUND},
      {{{L"srb", L"file:/a.srb"}, {L"x.srbx", L"file:/b.srb"}}, nullptr, vrd::STATUS_NO_SRB_FOUND},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    auto map = makeMap(cases[i].entries);
    vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
    const wchar_t* key = map->findSRBKey(&status);
    EXPECT_EQ(cases[i].status, status);
    if (cases[i].expected == nullptr)
      EXPECT_EQ(nullptr, key);
    else
      EXPECT_STREQ(cases[i].expected, key);
  }
}

// Test that findSRBKeys writes as many keys as fit, reports the number found
// and says when the array was too small.
TEST(ResolveMapImpl, FindSRBKeys) {
  auto map = makeMap({{L"a.srb", L"file:/a.srb"}, {L"b.srb", L"file:/b.srb"}, {L"c$1.srb", L"file:/c.srb"}});
  const wchar_t* result[3] = {nullptr, nullptr, nullptr};
  size_t size = 1;
  vrd::Status status = vrd::STATUS_OK;
  EXPECT_EQ(result, map->findSRBKeys(result, &size, &status));
  EXPECT_EQ(vrd::STATUS_BUFFER_TO_SMALL, status);
  EXPECT_EQ(2u, size);
  ASSERT_NE(nullptr, result[0]);
  EXPECT_EQ(nullptr, result[1]);

  size = 3;
  map->findSRBKeys(result, &size, &status);
  EXPECT_EQ(vrd::STATUS_OK, status);
  EXPECT_EQ(2u, size);
  EXPECT_EQ(sorted({L"a.srb", L"b.srb"}), sorted({result[0], result[1]}));
  EXPECT_EQ(nullptr, result[2]);

  auto none = makeMap({{L"a.obj", L"file:/a.obj"}});
  size = 3;
  EXPECT_EQ(result, none->findSRBKeys(result, &size, &status));
  EXPECT_EQ(vrd::STATUS_NO_SRB_FOUND, status);
  EXPECT_EQ(0u, size);
}

// Test that getString answers the URI's own text while the XML dump keeps the
// stored value, and that a value that is no URI gives the URI's empty text.
TEST(ResolveMapImpl, GetStringAnswersURIText) {
  auto map = makeMap({{L"a.png", L"file:/C:/x/./a.png"}, {L"bad", L"no uri at all"}});
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  EXPECT_STREQ(L"file:/C:/x/a.png", map->getString(L"a.png", &status));
  EXPECT_EQ(vrd::STATUS_OK, status);
  EXPECT_NE(std::string::npos,
            xmlOf(*map).find("\n\t<attribute key=\"a.png\" value=\"file:/C:/x/./a.png\" type=\"str\"/>"));

  const std::shared_ptr<vrdx::URI> bad = map->resolveKey(L"bad");
  ASSERT_NE(nullptr, bad);
  EXPECT_FALSE(bad->isValid());
  status = vrd::STATUS_UNSPECIFIED_ERROR;
  EXPECT_EQ(bad->wstring(), std::wstring(map->getString(L"bad", &status)));
  EXPECT_EQ(vrd::STATUS_OK, status);

  EXPECT_EQ(nullptr, map->getString(L"missing", &status));
  EXPECT_EQ(vrd::STATUS_KEY_NOT_FOUND, status);
}

// Test that a null key is refused by the readers with a failure status, not
// read as text.
TEST(ResolveMapImpl, NullKeyFails) {
  auto map = makeMap({{L"a.png", L"file:/a.png"}});
  vrd::Status status = vrd::STATUS_OK;
  EXPECT_EQ(nullptr, map->getString(nullptr, &status));
  EXPECT_EQ(vrd::STATUS_UNSPECIFIED_ERROR, status);
  status = vrd::STATUS_OK;
  EXPECT_FALSE(map->hasKey(nullptr, &status));
  EXPECT_EQ(vrd::STATUS_UNSPECIFIED_ERROR, status);
  status = vrd::STATUS_OK;
  EXPECT_EQ(vrd::Attributable::PT_UNDEFINED, map->getType(nullptr, &status));
  EXPECT_EQ(vrd::STATUS_UNSPECIFIED_ERROR, status);
}

// Test the typed getters: a resolve map holds only strings.
TEST(ResolveMapImpl, TypedGetters) {
  auto downstream = makeMap({{L"down", L"file:/d"}});
  auto map = makeMap({{L"k", L"file:/k"}}, downstream.get());
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  EXPECT_EQ(vrd::Attributable::PT_STRING, map->getType(L"k", &status));
  EXPECT_EQ(vrd::STATUS_OK, status);
  EXPECT_EQ(vrd::Attributable::PT_STRING, map->getType(L"down", &status));
  EXPECT_EQ(vrd::STATUS_OK, status);
  EXPECT_EQ(vrd::Attributable::PT_UNDEFINED, map->getType(L"x", &status));
  EXPECT_EQ(vrd::STATUS_KEY_NOT_FOUND, status);

  EXPECT_TRUE(map->hasKey(L"down", &status));
  EXPECT_EQ(vrd::STATUS_OK, status);
  status = vrd::STATUS_UNSPECIFIED_ERROR;
  EXPECT_FALSE(map->hasKey(L"x", &status));
  EXPECT_EQ(vrd::STATUS_OK, status);

  status = vrd::STATUS_OK;
  EXPECT_FALSE(map->getBool(L"k", &status));
  EXPECT_EQ(vrd::STATUS_KEY_NOT_FOUND, status);
  status = vrd::STATUS_OK;
  EXPECT_EQ(0, map->getInt(L"k", &status));
  EXPECT_EQ(vrd::STATUS_KEY_NOT_FOUND, status);
  status = vrd::STATUS_OK;
  EXPECT_EQ(0.0, map->getFloat(L"k", &status));
  EXPECT_EQ(vrd::STATUS_KEY_NOT_FOUND, status);

  size_t count = 77;
  status = vrd::STATUS_OK;
  EXPECT_EQ(nullptr, map->getBoolArray(L"k", &count, &status));
  EXPECT_EQ(vrd::STATUS_KEY_NOT_FOUND, status);
  status = vrd::STATUS_OK;
  EXPECT_EQ(nullptr, map->getIntArray(L"k", &count, &status));
  EXPECT_EQ(vrd::STATUS_KEY_NOT_FOUND, status);
  status = vrd::STATUS_OK;
  EXPECT_EQ(nullptr, map->getFloatArray(L"k", &count, &status));
  EXPECT_EQ(vrd::STATUS_KEY_NOT_FOUND, status);
  status = vrd::STATUS_OK;
  EXPECT_EQ(nullptr, map->getStringArray(L"k", &count, &status));
  EXPECT_EQ(vrd::STATUS_KEY_NOT_FOUND, status);
  EXPECT_EQ(77u, count);
}

// Test getKeys without a count pointer and on an empty map.
TEST(ResolveMapImpl, GetKeysEdgeCases) {
  auto map = makeMap({{L"k", L"file:/k"}});
  vrd::Status status = vrd::STATUS_OK;
  EXPECT_EQ(nullptr, map->getKeys(nullptr, &status));
  EXPECT_EQ(vrd::STATUS_UNSPECIFIED_ERROR, status);

  auto empty = makeMap({});
  size_t count = 5;
  status = vrd::STATUS_UNSPECIFIED_ERROR;
  EXPECT_EQ(nullptr, empty->getKeys(&count, &status));
  EXPECT_EQ(0u, count);
  EXPECT_EQ(vrd::STATUS_OK, status);
}

// Test that keys sharing a value share one URI object, made once and kept.
TEST(ResolveMapImpl, KeysWithOneValueShareOneURI) {
  auto map = makeMap({{L"a", L"file:/C:/shared.png"}, {L"b", L"file:/C:/shared.png"}, {L"c", L"file:/C:/c.png"}});
  const std::shared_ptr<vrdx::URI> a = map->resolveKey(L"a");
  ASSERT_NE(nullptr, a);
  EXPECT_EQ(a.get(), map->resolveKey(L"b").get());
  EXPECT_EQ(a.get(), map->lookupKey(L"a").get());
  EXPECT_NE(a.get(), map->resolveKey(L"c").get());
  // getString hands out the cached object's text.
  EXPECT_EQ(a->wstring().c_str(), map->getString(L"b"));
  EXPECT_EQ(nullptr, map->resolveKey(L"missing"));
}

// Test the reverse look-up: own keys first, the "builtin" fallback, and
// nothing for an unknown URI.
TEST(ResolveMapImpl, GetKeysForURI) {
  auto downstream = makeMap({{L"down.obj", L"file:/C:/m.obj"}});
  auto map = makeMap({{L"up.obj", L"file:/C:/m.obj"}, {L"cube", L"builtin:cube"}}, downstream.get());

  EXPECT_EQ((std::vector<std::wstring>{L"up.obj", L"down.obj"}),
            map->getKeysForURI(vrdx::URI::create(L"file:/C:/m.obj")));
  EXPECT_EQ((std::vector<std::wstring>{L"cube"}), map->getKeysForURI(vrdx::URI::create(L"builtin:cube")));
  EXPECT_EQ((std::vector<std::wstring>{L"builtin:sphere"}), map->getKeysForURI(vrdx::URI::create(L"builtin:sphere")));
  EXPECT_EQ(std::vector<std::wstring>{}, map->getKeysForURI(vrdx::URI::create(L"file:/C:/other.obj")));

  auto empty = makeMap({});
  EXPECT_EQ((std::vector<std::wstring>{L"builtin:cube"}), empty->getKeysForURI(vrdx::URI::create(L"builtin:cube")));
}

// Test that the URI fallback never answers an empty pointer.
TEST(ResolveMapImpl, ResolveKeyWithURIFallback) {
  auto map = makeMap({{L"a.obj", L"file:/C:/data/a.obj"}});
  EXPECT_EQ(L"file:/C:/a.obj", vrdx::ResolveMap::resolveKeyWithURIFallback(nullptr, L"file:/C:/a.obj")->wstring());
  EXPECT_EQ(L"file:/C:/data/a.obj", vrdx::ResolveMap::resolveKeyWithURIFallback(map.get(), L"a.obj")->wstring());
  EXPECT_EQ(L"file:/C:/b.obj", vrdx::ResolveMap::resolveKeyWithURIFallback(map.get(), L"file:/C:/b.obj")->wstring());
  const std::shared_ptr<vrdx::URI> nonsense = vrdx::ResolveMap::resolveKeyWithURIFallback(map.get(), L"nonsense");
  ASSERT_NE(nullptr, nonsense);
  EXPECT_FALSE(nonsense->isValid());
}

// Test the XML dump with and without downstream maps.
TEST(ResolveMapImpl, ToXML) {
  auto empty = makeMap({});
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  EXPECT_EQ("<ResolveMap>\n</ResolveMap>", xmlOf(*empty, &status));
  EXPECT_EQ(vrd::STATUS_OK, status);

  auto bottom = makeMap({{L"b", L"file:/b"}});
  auto middle = makeMap({}, bottom.get());
  auto top = makeMap({{L"t&", L"file:/t?x=\"1\""}}, middle.get());
  EXPECT_EQ("<DownstreamResolveMap>\n"
            "<DownstreamResolveMap>\n"
            "<ResolveMap>\n\t<attribute key=\"b\" value=\"file:/b\" type=\"str\"/>\n</ResolveMap>\n"
            "\n</DownstreamResolveMap>\n"
            "<ResolveMap>\n</ResolveMap>\n"
            "\n</DownstreamResolveMap>\n"
            "<ResolveMap>\n\t<attribute key=\"t&\" value=\"file:/t?x=&quot;1&quot;\" type=\"str\"/>\n</ResolveMap>",
            xmlOf(*top, &status));
  EXPECT_EQ(vrd::STATUS_OK, status);

  char buffer[10];
  size_t size = sizeof(buffer);
  EXPECT_EQ(buffer, empty->toXML(buffer, &size, &status));
  EXPECT_EQ(vrd::STATUS_STRING_TRUNCATED, status);
  EXPECT_EQ(std::strlen("<ResolveMap>\n</ResolveMap>") + 1, size);
  EXPECT_STREQ("<ResolveM", buffer);
}

} // namespace
