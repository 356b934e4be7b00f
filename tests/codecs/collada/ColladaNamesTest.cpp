//===- tests/codecs/collada/ColladaNamesTest.cpp - COLLADA names and ids ---===//
#include "codecs/collada/ColladaNames.h"

#include "vrdx/StatusException.h"

#include <gmock/gmock.h>

namespace {

using collada::ColladaNamePreparator;

// Test uniquifying in a COLLADA namespace: requests in order and their answers.
TEST(ColladaNamePreparator, UniquifyTable) {
  const struct {
    std::vector<std::wstring> requests;
    std::vector<std::wstring> answers;
  } cases[] = {
      {{L"", L""}, {L"unnamed", L"unnamed1"}},
      {{L"Box", L"Box", L"Box", L"Box1"}, {L"Box", L"Box1", L"Box2", L"Box3"}},
      {{L"Box12", L"Box12", L"Box"}, {L"Box", L"Box1", L"Box2"}},
      {{L"42", L"42"}, {L"42", L"421"}},
      {{L"a b&c"}, {L"a_b_c"}},
      {{L"Z\u00FCrich", L"\U0001F600"}, {L"Z_rich", L"_"}},
  };
  const ColladaNamePreparator preparator;
  for (const auto& c : cases) {
    const auto nameSpace = ColladaNamePreparator::newColladaNamespace();
    EXPECT_EQ(1, nameSpace->getKind());
    std::vector<std::wstring> answers;
    for (std::wstring name : c.requests) {
      preparator.uniquify(name, 1, nameSpace);
      answers.push_back(name);
    }
    EXPECT_EQ(c.answers, answers);
  }
  // Forgetting starts the counts again.
  const auto nameSpace = ColladaNamePreparator::newColladaNamespace();
  EXPECT_EQ(L"Box", preparator.uniquified(L"Box", 0, nameSpace));
  nameSpace->clear();
  EXPECT_EQ(L"Box", preparator.uniquified(L"Box", 0, nameSpace));
}

// Test that namespaces of newNamespace keep the default preparator's rules, and that a foreign namespace is
// refused as the default preparator refuses it.
TEST(ColladaNamePreparator, DefaultNamespacesKeepTheDefaultRules) {
  ColladaNamePreparator preparator;
  preparator.setDelimiter(L"-");
  const auto nameSpace = preparator.newNamespace();
  EXPECT_EQ(0, nameSpace->getKind());
  EXPECT_EQ(L"a b", preparator.uniquified(L"a b", 1, nameSpace));
  EXPECT_EQ(L"a b-1", preparator.uniquified(L"a b", 1, nameSpace));
  EXPECT_EQ(L"a_b.dae", preparator.legalized(L"a:b.dae", 5));
  std::wstring name = L"x";
  EXPECT_THROW(preparator.uniquify(name, 1, nullptr), vrdx::StatusException);
}

// Test the sanitizer of names written as values: bytes outside space..~ and "&" become "_".
TEST(ColladaNames, SanitizeText) {
  std::string text = "scene_a&b \xC3\xA9~\x7F\t";
  collada::sanitizeText(text);
  EXPECT_EQ("scene_a_b __~__", text);
}

// Test that id sources count from 0, each on its own, and fresh ones start again.
TEST(ColladaNames, IdSources) {
  collada::IDSource geometries("Geometry");
  collada::IDSource sources("GeometrySource");
  EXPECT_EQ("Geometry0", geometries.nextId());
  EXPECT_EQ("GeometrySource0", sources.nextId());
  EXPECT_EQ("Geometry1", geometries.nextId());
  EXPECT_EQ("Geometry2", geometries.nextId());
  EXPECT_EQ("GeometrySource1", sources.nextId());
  EXPECT_EQ("Geometry0", collada::IDSource("Geometry").nextId());
}

} // namespace
