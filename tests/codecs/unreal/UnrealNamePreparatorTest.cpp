//===- tests/codecs/unreal/UnrealNamePreparatorTest.cpp - Datasmith names -===//
#include "codecs/unreal/UnrealNamePreparator.h"

#include <gtest/gtest.h>

#include <string>

// Test every kind's rule, one table.
TEST(UnrealNamePreparator, LegalizesByKind) {
  struct Case {
    uint32_t kind;
    std::wstring name;
    std::wstring expected;
  };
  // Kind 5 is cut after its last slash or backslash, and what follows the last dot stays as it is:
  // "a*b.p:g" gives "a_b.p:g". Kinds 0 to 4 and 6 have no extension, so dots are replaced too, one
  // "_" per character: "Brick.01 (x)" gives "Brick_01__x_". Kind 7 is left untouched.
  const Case cases[] = {
      {5, L"brick.png", L"brick.png"},
      {5, L"sub/brick.png", L"brick.png"},
      {5, L"sub\\brick.png", L"brick.png"},
      {5, L"a/b\\c/brick.png", L"brick.png"},
      {5, L"noext", L"noext"},
      {5, L"no ext:x", L"no ext_x"},
      {5, L"name.", L"name."},
      {5, L"a.b.c", L"a.b.c"},
      {5, L"a:b.png", L"a_b.png"},
      {5, L"a*b.p:g", L"a_b.p:g"},
      {5, L"\u00e4.png", L"\u00e4.png"},
      {5, L"x/.", L"."},
      {5, L"x/..", L".."},
      {5, L"dir/", L""},
      {5, L"", L""},
      {0, L"Brick.01 (x)", L"Brick_01__x_"},
      {1, L"a/b.c", L"a_b_c"},
      {2, L"a b", L"a_b"},
      {3, L"a#b", L"a_b"},
      {4, L"T_a.b", L"T_a_b"},
      {6, L"a:b", L"a_b"},
      {7, L"a:b.c/d", L"a:b.c/d"},
  };
  const unreal::UnrealNamePreparator preparator;
  for (const Case& c : cases) {
    // legalize changes the name in place, so it works on a copy of the constant case.
    std::wstring name = c.name;
    preparator.legalize(name, c.kind);
    EXPECT_EQ(c.expected, name) << "kind " << c.kind;
  }
}

// Test that making names unique stays the core's, with "_" before the
// counter, after the Datasmith rule.
TEST(UnrealNamePreparator, UniquifiesAsTheCore) {
  const unreal::UnrealNamePreparator preparator;
  // Shared by the calls below, since a name counts as taken only within its namespace.
  const auto space = preparator.newNamespace();
  EXPECT_EQ(L"a_b", preparator.legalizedAndUniquified(L"a.b", 0, space));
  EXPECT_EQ(L"a_b_1", preparator.legalizedAndUniquified(L"a:b", 0, space));
  EXPECT_EQ(L"tex.png", preparator.legalizedAndUniquified(L"x/tex.png", 5, space));
  // The counter goes before the extension, which keeps ".png" at the end.
  EXPECT_EQ(L"tex_1.png", preparator.legalizedAndUniquified(L"tex.png", 5, space));
}
