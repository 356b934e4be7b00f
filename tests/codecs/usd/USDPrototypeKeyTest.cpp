//===- tests/codecs/usd/USDPrototypeKeyTest.cpp - The key of the prototype map ===//
#include "codecs/usd/USDPrototypeKey.h"

#include "vrdx/Geometry.h"
#include "vrdx/GeometryBuilder.h"
#include "vrdx/Material.h"
#include "vrdx/MaterialBuilder.h"
#include "vrdx/MeshBuilder.h"
#include "vrdx/URI.h"

#include "support/StrictWeakOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

std::shared_ptr<vrdx::Geometry> geometry(const std::wstring& uri) {
  vrdx::MeshBuilder mesh;
  mesh.addVertexCoords({0, 0, 0, 1, 0, 0, 0, 0, 1});
  mesh.addFace({0, 1, 2}, {}, 0, {}, {});
  vrdx::GeometryBuilder builder;
  builder.addMeshes({mesh.createSharedAndReset()});
  builder.setURI(vrdx::URI::create(uri));
  return builder.createSharedAndReset();
}

std::shared_ptr<vrdx::Material> material(const std::wstring& name) {
  vrdx::MaterialBuilder builder;
  builder.setString(L"name", name);
  return builder.createSharedAndReset();
}

// \p count keys over the given objects, each with up to \p maxMaterials - 1 materials, drawn from \p seed.
std::vector<usd::PrototypeKey> randomKeys(size_t count, unsigned seed,
                                          const std::vector<std::shared_ptr<vrdx::Geometry>>& geometries,
                                          const std::vector<std::shared_ptr<vrdx::Material>>& materials,
                                          size_t maxMaterials) {
  std::mt19937 random(seed);
  std::vector<usd::PrototypeKey> keys;
  for (size_t i = 0; i < count; ++i) {
    usd::PrototypeKey key{geometries[random() % geometries.size()], {}};
    for (size_t n = random() % maxMaterials; n > 0; --n)
      key.materials.push_back(materials[random() % materials.size()]);
    keys.push_back(key);
  }
  return keys;
}

} // namespace

// Test the rules of the order on hand-picked pairs: no geometry first (materials then ignored), URI text, material
// count, the first differing material with a missing one first; equal URIs over distinct objects, or equal-ordering
// distinct materials, stay distinct keys both ways (never equivalent unless equal).
TEST(USDPrototypeKey, OrderRules) {
  const auto g1 = geometry(L"file:///a.obj");
  const auto g1b = geometry(L"file:///a.obj");
  const auto g2 = geometry(L"file:///b.obj");
  auto m1 = material(L"m1");
  auto m2 = material(L"m2");
  if (*m2 < *m1)
    std::swap(m1, m2);
  const auto m1b = material(L"m1");

  using Key = usd::PrototypeKey;
  struct Case {
    const char* what;
    Key a, b;
    bool less, greater, equal;
  };
  const std::vector<Case> cases = {
      {"both without geometry, materials ignored", {nullptr, {m2}}, {nullptr, {m1}}, false, false, true},
      {"no geometry first", {nullptr, {m2}}, {g2, {}}, true, false, false},
      {"URI text", {g2, {}}, {g1, {m1, m2}}, false, true, false},
      {"fewer materials first", {g1, {m2}}, {g1, {m1, m2}}, true, false, false},
      {"first differing position decides", {g1, {m1, m2}}, {g1, {m2, m1}}, true, false, false},
      {"missing material first", {g1, {nullptr, m2}}, {g1, {m1, m1}}, true, false, false},
      {"same objects", {g1, {m1, nullptr}}, {g1, {m1, nullptr}}, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.less, c.a < c.b);
    EXPECT_EQ(c.greater, c.b < c.a);
    EXPECT_EQ(c.equal, c.a == c.b);
  }
  for (const auto& [a, b] : std::vector<std::pair<Key, Key>>{{{g1, {m1}}, {g1b, {m1}}}, {{g1, {m1}}, {g1, {m1b}}}}) {
    EXPECT_FALSE(a == b);
    EXPECT_NE(a < b, b < a);
  }
}

// Test on random keys over a few shared objects that the order is a strict weak order in which equivalence is
// equality, so the prototype map has one entry per distinct key.
TEST(USDPrototypeKey, EquivalenceIsEquality) {
  const std::vector<std::shared_ptr<vrdx::Geometry>> geometries = {
      nullptr, geometry(L"file:///a.obj"), geometry(L"file:///a.obj"), geometry(L"builtin:cube")};
  const std::vector<std::shared_ptr<vrdx::Material>> materials = {nullptr, material(L"a"), material(L"a"),
                                                                  material(L"b")};
  const std::vector<usd::PrototypeKey> keys = randomKeys(300, 157, geometries, materials, 3);
  std::map<usd::PrototypeKey, int> map;
  for (const usd::PrototypeKey& a : keys) {
    ++map[a];
    for (const usd::PrototypeKey& b : keys) {
      ASSERT_FALSE(a < b && b < a);
      ASSERT_EQ(a == b, !(a < b) && !(b < a));
    }
  }
  size_t distinct = 0;
  for (size_t i = 0; i < keys.size(); ++i)
    distinct += std::none_of(keys.begin(), keys.begin() + long(i), [&](const usd::PrototypeKey& k) { return k == keys[i]; });
  EXPECT_EQ(distinct, map.size());
}

// Test 200 seeded keys over shared and look-alike objects with the order checker: a strict weak order whose
// equivalence is equality, following (has geometry, URI text, material count) wherever those differ.
TEST(USDPrototypeKey, SeededKeysFormAStrictWeakOrder) {
  const std::vector<std::shared_ptr<vrdx::Geometry>> geometries = {
      nullptr, geometry(L"file:///a.obj"), geometry(L"file:///a.obj"), geometry(L"file:///b.obj"),
      geometry(L"builtin:cube")};
  const std::vector<std::shared_ptr<vrdx::Material>> materials = {nullptr, material(L"a"), material(L"a"),
                                                                  material(L"b"), material(L"c")};
  const std::vector<usd::PrototypeKey> keys = randomKeys(200, 216, geometries, materials, 4);
  const auto rank = [](const usd::PrototypeKey& k) {
    if (!k.geometry)
      return std::make_tuple(0, std::wstring(), size_t(0));
    return std::make_tuple(1, k.geometry->getURI()->wstring(), k.materials.size());
  };
  vrdtest::expectStrictWeakOrder(
      keys, [](const usd::PrototypeKey& a, const usd::PrototypeKey& b) { return a < b; },
      [](const usd::PrototypeKey& a, const usd::PrototypeKey& b) { return a == b; }, rank);
}
