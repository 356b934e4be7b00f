//===- tests/util/materials/ShaderTest.cpp - Interned shader definitions --===//
#include "support/MaterialHashOracle.h"
#include "support/PythonOracle.h"
#include "support/StrictWeakOrder.h"
#include "support/Thrown.h"

#include "util/Shader.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using util::Shader;
using util::ShaderKeyType;
using util::detail::ShaderContainer;

// Test that adding the same key twice answers the same id and keeps the same interned definition; another count
// throws and leaves the key as it was; a count of 0 throws and adds nothing, even for a new name.
TEST(Shader, AddKey) {
  Shader shader(L"S");
  EXPECT_EQ(0u, shader.addKey(L"a", util::KT_FLOAT, 3));
  EXPECT_EQ(1u, shader.addKey(L"b", util::KT_STRING, 1));
  const ShaderContainer* before = &shader.getDefinition();
  EXPECT_EQ(0u, shader.addKey(L"a", util::KT_FLOAT, 3));
  EXPECT_EQ(before, &shader.getDefinition());

  EXPECT_EQ("tried to add an existing key with non-matching type/size",
            vrdtest::thrownText<std::runtime_error>([&] { shader.addKey(L"a", util::KT_FLOAT, 2); }));
  EXPECT_EQ("tried to add an existing key with non-matching type/size",
            vrdtest::thrownText<std::runtime_error>([&] { shader.addKey(L"a", util::KT_INT, 3); }));
  EXPECT_EQ(before, &shader.getDefinition());
  EXPECT_EQ((std::pair<ShaderKeyType, uint64_t>{util::KT_FLOAT, 3}), (*shader.getDefinition().mKeyTypes)[0]);

  for (const wchar_t* name : {L"a", L"new"})
    EXPECT_EQ("support for dynamic arrays as shader key type is not yet implemented!",
              vrdtest::thrownText<std::invalid_argument>([&] { shader.addKey(name, util::KT_INT, 0); }));
  EXPECT_EQ(before, &shader.getDefinition());
  EXPECT_FALSE(shader.hasKey(L"new"));
  EXPECT_EQ(2u, shader.getDefinition().mKeyCount);
}

// Test the unknown-key text, with a non-ASCII name in UTF-8.
TEST(Shader, UnknownKeyText) {
  const Shader empty(L"EmptyShader");
  EXPECT_EQ("unknown shader key: foo", vrdtest::thrownText<std::invalid_argument>([&] { empty.getKeyIndex(L"foo"); }));
  EXPECT_EQ("unknown shader key: caf\xC3\xA9",
            vrdtest::thrownText<std::invalid_argument>([&] { empty.getKeyIndex(L"caf\u00e9"); }));
  EXPECT_EQ(L"EmptyShader", Shader::getDefaultShader().getName());
}

// Test interning: equal definitions built apart share one container; another key order gives other ids and an
// unequal definition; renaming to the current name keeps the handle.
TEST(Shader, Interning) {
  Shader a(L"S");
  a.addKey(L"x", util::KT_FLOAT, 1);
  a.addKey(L"y", util::KT_BOOL, 1);
  Shader b(L"T");
  b.addKey(L"x", util::KT_FLOAT, 1);
  b.addKey(L"y", util::KT_BOOL, 1);
  EXPECT_FALSE(a == b);
  b.setName(L"S");
  EXPECT_TRUE(a == b);
  EXPECT_EQ(&a.getDefinition(), &b.getDefinition());

  Shader c(L"S");
  c.addKey(L"y", util::KT_BOOL, 1);
  c.addKey(L"x", util::KT_FLOAT, 1);
  EXPECT_EQ(1u, c.getKeyIndex(L"x"));
  EXPECT_EQ(0u, a.getKeyIndex(L"x"));
  EXPECT_FALSE(a == c);

  const ShaderContainer* before = &a.getDefinition();
  a.setName(L"S");
  EXPECT_EQ(before, &a.getDefinition());
  Shader copy(a);
  copy.addKey(L"z", util::KT_INT, 2);
  EXPECT_EQ(before, &a.getDefinition());
  EXPECT_FALSE(copy.hasKey(L"q"));
  EXPECT_TRUE(copy.hasKey(L"z"));
}

// Test that key names come in ascending wchar_t order, not in id order.
TEST(Shader, KeyNamesInCodeUnitOrder) {
  Shader shader(L"S");
  for (const wchar_t* name : {L"b", L"a", L"B", L"aa"})
    shader.addKey(name, util::KT_INT, 1);
  EXPECT_EQ((std::vector<std::wstring>{L"B", L"a", L"aa", L"b"}), shader.getKeyNames());
}

// Test the key list and key test at their edges: no keys, upper case before
// lower case, a prefix before its extensions, exact case in hasKey; and that a
// definition is never less than itself.
TEST(Shader, KeyListEdges) {
  EXPECT_TRUE(Shader(L"EmptyShader").getKeyNames().empty());
  Shader shader(L"S");
  for (const wchar_t* name : {L"mapB", L"alpha", L"map", L"Zeta", L"diffuseColor"})
    shader.addKey(name, util::KT_FLOAT, 1);
  EXPECT_EQ((std::vector<std::wstring>{L"Zeta", L"alpha", L"diffuseColor", L"map", L"mapB"}), shader.getKeyNames());
  EXPECT_TRUE(shader.hasKey(L"diffuseColor"));
  EXPECT_FALSE(shader.hasKey(L"DiffuseColor"));
  EXPECT_FALSE(shader.hasKey(L"ma"));
  const Shader same(shader);
  EXPECT_FALSE(ShaderContainer::less(shader.getDefinition(), shader.getDefinition()));
  EXPECT_FALSE(ShaderContainer::less(shader.getDefinition(), same.getDefinition()));
}

std::string hex(uint64_t value) {
  std::ostringstream out;
  out << "0x" << std::hex << value;
  return out.str();
}

// Test the stored hash against a Python transcription of combine, mix and S, and the values it must reproduce.
TEST(Shader, HashesEqualTheOracle) {
  VRD_REQUIRE_PYTHON();
  Shader ab(L"S");
  ab.addKey(L"a", util::KT_FLOAT, 3);
  ab.addKey(L"b", util::KT_TEXTURE, 2);
  Shader ba(L"S");
  ba.addKey(L"b", util::KT_TEXTURE, 2);
  ba.addKey(L"a", util::KT_FLOAT, 3);
  Shader mixed(L"M\u00e9\U0001F600");
  mixed.addKey(L"\U0001F600", util::KT_BOOL, 1);
  mixed.addKey(L"z", util::KT_INT, 7);
  mixed.addKey(L"\u00e9", util::KT_STRING, 2);
  const std::string output = vrdtest::runPython(std::string(vrdtest::materialHashOracle()) + R"(
print(hex(shader_hash('EmptyShader', [])))
print(hex(shader_hash('S', [('a', 2, 3), ('b', 4, 2)])))
print(hex(shader_hash('S', [('b', 4, 2), ('a', 2, 3)])))
print(hex(shader_hash('M\u00e9\U0001F600', [('\U0001F600', 1, 1), ('z', 0, 7), ('\u00e9', 3, 2)])))
print(hex(S('\U0001F600')))
)");
  std::istringstream lines(output);
  std::vector<std::string> expected;
  for (std::string line; std::getline(lines, line);)
    expected.push_back(line);
  ASSERT_EQ(5u, expected.size());
  EXPECT_EQ(expected[0], hex(Shader(L"EmptyShader").getDefinition().mHash));
  EXPECT_EQ(expected[1], hex(ab.getDefinition().mHash));
  EXPECT_EQ(expected[2], hex(ba.getDefinition().mHash));
  EXPECT_EQ(expected[3], hex(mixed.getDefinition().mHash));
  EXPECT_EQ("0xc42af9901aa850b6", expected[0]);
  EXPECT_EQ("0x4acdc2578619a6f8", expected[1]);
  EXPECT_EQ("0x2d56d010a5ea5ca9", expected[2]);
  EXPECT_EQ("0x3cfbdd736e503cfc", expected[4]);
}

// Test that less is a strict weak order over seeded random definitions, hash first, and that an interned
// definition is not less than itself.
TEST(Shader, LessIsAStrictWeakOrder) {
  std::mt19937 random(11);
  std::vector<Shader> shaders;
  for (int i = 0; i < 40; ++i) {
    Shader s(random() % 2 ? L"A" : L"B");
    const int keys = static_cast<int>(random() % 4);
    for (int k = 0; k < keys; ++k)
      s.addKey(std::wstring(1, static_cast<wchar_t>(L'a' + random() % 3)), util::KT_INT, 1);
    shaders.push_back(s);
  }
  const auto less = [](const Shader& a, const Shader& b) {
    return ShaderContainer::less(a.getDefinition(), b.getDefinition());
  };
  vrdtest::expectStrictWeakOrder(
      shaders, less, [](const Shader& a, const Shader& b) { return a == b; },
      [](const Shader& s) { return s.getDefinition().mHash; });
  // Equal components but separate containers: equal definitions intern to one, so only copies compare.
  const ShaderContainer copy(shaders[0].getDefinition());
  EXPECT_FALSE(ShaderContainer::less(copy, shaders[0].getDefinition()));
  EXPECT_FALSE(ShaderContainer::less(shaders[0].getDefinition(), copy));
}

} // namespace
