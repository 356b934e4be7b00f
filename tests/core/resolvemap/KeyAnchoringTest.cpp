//===- tests/core/resolvemap/KeyAnchoringTest.cpp - Keys relative to keys -===//
#include "core/resolvemap/ResolveMapFixtures.h"

#include "core/resolvemap/KeyAnchoring.h"
#include "vrdx/StatusException.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using vrdtest::makeMap;

// One table row for expectStep, which runs an in-place step on a copy of input and compares the
// copy with expected. A row whose two texts are equal states that the step must leave that input
// alone.
struct StepCase {
  const wchar_t* input;
  const wchar_t* expected;
};

// Cuts each wide character to one char without any encoding, which is enough for the ASCII texts
// of these tables. It serves only the failure messages, never a comparison.
std::string narrow(const std::wstring& text) {
  return std::string(text.begin(), text.end());
}

// The step edits its argument, so each row gets its own string. EXPECT_EQ lets the remaining rows
// run after a mismatch.
void expectStep(const std::vector<StepCase>& cases, const std::function<void(std::wstring&)>& step) {
  for (const StepCase& c : cases) {
    std::wstring text = c.input;
    step(text);
    EXPECT_EQ(std::wstring(c.expected), text) << "input: " << narrow(c.input);
  }
}

// Test each branch of the parent-segment collapse.
TEST(KeyAnchoring, CollapsesParentSegments) {
  // A ".." cannot be consumed by another "..", otherwise "../../x" would shrink to "x". In
  // "x/../../a.png" the first ".." removes "x" and the second has nothing left to remove, so
  // "../a.png" remains.
  expectStep(
      {
          {L"a/b/../c", L"a/c"},    // previous segment removed
          {L"c:/../x", L"c:/x"},    // a drive keeps its "/"
          {L"../../x", L"../../x"}, // a leading ".." stays
          {L"a/../x", L"x"},        // the first segment goes
          {L"ab/../x", L"x"},       // also when it has two characters
          {L"/../a", L"/a"},        // at the root
          {L"file:/C:/../t.png", L"file:/t.png"},
          {L"a/b/c/../../d", L"a/d"},
          {L"../a/../b", L"../b"},
          {L"x/../../a.png", L"../a.png"},
          {L"a/b/..", L"a/b/.."}, // no "/../" at the end
          {L"", L""},
      },
      vrdx::collapseParentSegments);
}

// Test the dot-segment collapse.
TEST(KeyAnchoring, CollapsesDotSegments) {
  // Only a whole "." segment with a "/" after it goes, so the name ".b" and a final "/." survive.
  expectStep(
      {
          {L"x/././y", L"x/y"},
          {L"./a/./b", L"a/b"},
          {L"././a", L"a"},
          {L"a/.b/c", L"a/.b/c"},
          {L"a/.", L"a/."},
      },
      vrdx::collapseDotSegments);
}

// Test that both collapse steps stay inside the entry path of a composite URI.
TEST(KeyAnchoring, CollapsesOnlyTheEntryPath) {
  // Text before "!/" stays as written, so "d/../a.zip" keeps its "..". The last row fixes the
  // order of the steps: dots go first, because in "d/./../a.png" the ".." would otherwise remove
  // "." and leave "d" standing.
  expectStep(
      {
          {L"qbx:file:/C:/p.qbx!/../b.png", L"qbx:file:/C:/p.qbx!/b.png"},
          {L"zip:file:/C:/a.zip!/x/../z.png", L"zip:file:/C:/a.zip!/z.png"},
          {L"zip:file:/C:/d/../a.zip!/./x/./y.png", L"zip:file:/C:/d/../a.zip!/x/y.png"},
          {L"file:/C:/d/./../a.png", L"file:/C:/a.png"},
      },
      vrdx::collapseKeySegments);
}

// Test replaceLastKeySegment.
TEST(KeyAnchoring, ReplacesLastSegment) {
  EXPECT_EQ(L"assets/models/car.mtl", vrdx::ResolveMap::replaceLastKeySegment(L"assets/models/car.obj", L"car.mtl"));
  EXPECT_EQ(L"car.mtl", vrdx::ResolveMap::replaceLastKeySegment(L"car.obj", L"car.mtl"));
  EXPECT_EQ(L"assets/x", vrdx::ResolveMap::replaceLastKeySegment(L"assets/", L"x"));
  EXPECT_EQ(L"x", vrdx::ResolveMap::replaceLastKeySegment(L"", L"x"));
}

// The same kind of anchor is tried with and without a map, because being a key of the map changes
// how blanks in the relative part come out.
struct RelativeCase {
  bool withMap; // the map holds 'assets/models/car.obj' and 'car.obj'
  const wchar_t* anchor;
  const wchar_t* relative;
  const wchar_t* expected;
};

// Test anchorRelativeKey for keys of a map and for URI texts.
TEST(KeyAnchoring, AnchorsRelativeKeys) {
  auto map = makeMap({{L"assets/models/car.obj", L"file:/C:/car.obj"},
                      {L"car.obj", L"file:/C:/car2.obj"},
                      {L"qbx:file:/C:/p.qbx!/a.obj", L"file:/C:/a.obj"}});
  // With a key as anchor "a b.png" keeps its blank, while an anchor taken as URI text gives
  // "a%20b.png". A leading "/" in the relative part does not mean the root: "/tex/a b.png" lands
  // below "assets/models".
  const std::vector<RelativeCase> cases = {
      {true, L"assets/models/car.obj", L"..\\textures\\paint.png", L"assets/textures/paint.png"},
      {true, L"assets/models/car.obj", L"/tex/a b.png", L"assets/models/tex/a b.png"},
      {false, L"file:/C:/data/car.obj", L"tex/a b.png", L"file:/C:/data/tex/a%20b.png"},
      {false, L"file:/C:/data/car.obj", L"./tex/./a.png", L"file:/C:/data/tex/a.png"},
      {true, L"car.obj", L"../../x.png", L"../../x.png"},
      {true, L"assets\\models\\car.obj", L"x.png", L"assets/models/x.png"}, // no key: taken as URI text
      {false, L"assets/models/car.obj", L"a b.png", L"assets/models/a%20b.png"},
      {false, L"qbx:file:/C:/p.qbx!/a.obj", L"../b.png", L"qbx:file:/C:/p.qbx!/b.png"},
      {true, L"qbx:file:/C:/p.qbx!/a.obj", L"../b.png", L"qbx:file:/C:/p.qbx!/b.png"},
      {false, L"zip:file:/C:/a.zip!/x/y.png", L"../z.png", L"zip:file:/C:/a.zip!/z.png"},
      {false, L"file:/C:/data/car.obj", L"../../../x.png", L"file:/x.png"},
  };
  for (const RelativeCase& c : cases) {
    EXPECT_EQ(std::wstring(c.expected),
              vrdx::ResolveMap::anchorRelativeKey(c.withMap ? map.get() : nullptr, c.anchor, c.relative))
        << narrow(c.anchor) << " + " << narrow(c.relative);
  }
}

struct EmbeddedCase {
  const wchar_t* anchor;
  const wchar_t* embedded;
  const wchar_t* expected; // nullptr: status 30
};

// Test anchorEmbeddedKey, including embedded paths that leave their asset.
TEST(KeyAnchoring, AnchorsEmbeddedKeys) {
  // The escape check looks at the embedded path after collapsing: "x/../a.png" passes as "a.png",
  // but "x/../../a.png" becomes "../a.png" and is refused. A bare ".." is refused too, although it
  // has no "/" behind it.
  const std::vector<EmbeddedCase> cases = {
      {L"models\\car.fbx", L"/textures/a.png", L"models/car.fbx/textures/a.png"},
      {L"", L"a.png", L"a.png"},
      {L"models/", L"a.png", L"models/a.png"},
      {L"m.fbx", L"x/../a.png", L"m.fbx/a.png"},
      {L"m.fbx", L"..\\a.png", nullptr},
      {L"m.fbx", L"../a.png", nullptr},
      {L"m.fbx", L"x/../../a.png", nullptr},
      {L"m.fbx", L"./../a.png", nullptr},
      {L"m.fbx", L"..", nullptr},
      {L"m.fbx", L".\\x\\.\\a.png", L"m.fbx/x/a.png"},
      {L"a/../m.fbx", L"t.png", L"m.fbx/t.png"},
      {L"../m.fbx", L"t.png", L"../m.fbx/t.png"}, // the anchor is not checked
      {L"qbx:file:/C:/p.qbx!/../m.fbx", L"t.png", L"qbx:file:/C:/p.qbx!/m.fbx/t.png"},
  };
  for (const EmbeddedCase& c : cases) {
    SCOPED_TRACE(narrow(c.anchor) + " + " + narrow(c.embedded));
    if (c.expected == nullptr) {
      // The exception's status and text are both checked, which EXPECT_THROW could not do. An
      // exception of another type is not caught here and fails the test.
      try {
        vrdx::ResolveMap::anchorEmbeddedKey(c.anchor, c.embedded);
        ADD_FAILURE() << "no exception";
      } catch (const vrdx::StatusException& e) {
        EXPECT_EQ(vrd::STATUS_ILLEGAL_VALUE, e.getStatus());
        EXPECT_STREQ("Illegal value.", e.what());
      }
    } else {
      EXPECT_EQ(std::wstring(c.expected), vrdx::ResolveMap::anchorEmbeddedKey(c.anchor, c.embedded));
    }
  }
}

} // namespace
