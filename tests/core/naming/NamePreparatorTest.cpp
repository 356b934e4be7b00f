//===- tests/core/naming/NamePreparatorTest.cpp - Legal, unique names -----===//
#include "support/Thrown.h"

#include "vrdx/AsciiFileNamePreparator.h"
#include "vrdx/DefaultNamePreparator.h"
#include "vrdx/NamePreparator.h"
#include "vrdx/StatusException.h"

#include <gtest/gtest.h>

#include <cwctype>
#include <memory>
#include <string>
#include <vector>

namespace {

using vrdx::NamePreparator;

enum class Call { LegalizedAndUniquified, Uniquified, Legalized };

struct NamingStep {
  Call call;
  std::wstring name;
  uint32_t kind;
  std::wstring expected;
};

struct NamingCase {
  const char* what;
  bool ascii;
  std::wstring filenameDelimiter;
  std::vector<NamingStep> steps;
};

// Test the preparators on sequences of calls, each row in a fresh namespace.
TEST(NamePreparator, LegalizesAndUniquifies) {
  constexpr Call LU = Call::LegalizedAndUniquified;
  constexpr Call U = Call::Uniquified;
  constexpr Call L = Call::Legalized;
  const NamingCase cases[] = {
      {"illegal characters, then a repeat",
       false,
       L"_",
       {{LU, L"my:file?.png", 5, L"my_file_.png"}, {LU, L"my:file?.png", 5, L"my_file__1.png"}}},
      {"empty name and empty base", false, L"_", {{LU, L"", 5, L"unnamed"}, {LU, L".png", 5, L"_png"}}},
      {"empty base without legalizing", false, L"_", {{U, L".png", 5, L"unnamed.png"}}},
      {"leading and trailing dots and blanks",
       false,
       L"_",
       {{L, L" a.", 5, L"_a_"}, {L, L".", 5, L"_"}, {L, L" ", 5, L"_"}, {L, L"a..", 5, L"a._"}}},
      {"reserved device names",
       false,
       L"_",
       {{L, L"nul", 5, L"nul_"},
        {L, L"nul", 1, L"nul"},
        {L, L"NUL", 5, L"NUL"},
        {L, L"lpt10", 5, L"lpt10"},
        {L, L"con.png", 5, L"con.png"},
        {L, L"aux", 5, L"aux"},
        {L, L"com9", 5, L"com9_"},
        {L, L"com0", 5, L"com0"},
        {L, L"prn.", 5, L"prn_"}}},
      {"other kinds are not legalized", false, L"_", {{L, L" a:b.", 0, L" a:b."}, {L, L"x/y", 7, L"x/y"}}},
      {"a candidate that was handed out is repeated in turn",
       false,
       L"_",
       {{LU, L"wall", 1, L"wall"}, {LU, L"wall", 1, L"wall_1"}, {LU, L"wall_1", 1, L"wall_1_1"}}},
      {"numbers taken directly are skipped",
       false,
       L"_",
       {{LU, L"a", 0, L"a"}, {LU, L"a_2", 0, L"a_2"}, {LU, L"a", 0, L"a_1"}, {LU, L"a", 0, L"a_3"}}},
      {"file-name delimiter", false, L"-", {{LU, L"tex.jpg", 5, L"tex.jpg"}, {LU, L"tex.jpg", 5, L"tex-1.jpg"}}},
      {"only the file-name delimiter applies to files",
       false,
       L"-",
       {{LU, L"tex", 1, L"tex"}, {LU, L"tex", 1, L"tex_1"}}},
      {"the base ends at the last dot",
       false,
       L"_",
       {{LU, L"a.b.png", 5, L"a.b.png"}, {LU, L"a.b.png", 5, L"a.b_1.png"}}},
      {"files collide by base", false, L"_", {{LU, L"a.png", 5, L"a.png"}, {LU, L"a.jpg", 5, L"a_1.jpg"}}},
      {"names are case-sensitive", false, L"_", {{LU, L"Wall", 1, L"Wall"}, {LU, L"wall", 1, L"wall"}}},
      {"ASCII file names",
       true,
       L"_",
       {{LU, L"fa\u00e7ade.png", 5, L"fa_ade.png"},
        {LU, L"fa\u00e7ade.png", 0, L"fa\u00e7ade.png"},
        {LU, L"x\U0001F600y", 5, L"x_y"},
        {L, L"\u00e9.", 5, L"__"},
        {L, L"nul\u00e9", 5, L"nul_"}}},
  };
  for (const NamingCase& c : cases) {
    const vrdx::DefaultNamePreparator plain(L"_", c.filenameDelimiter);
    const vrdx::AsciiFileNamePreparator ascii(L"_", c.filenameDelimiter);
    const NamePreparator& preparator = c.ascii ? static_cast<const NamePreparator&>(ascii) : plain;
    const NamePreparator::NamespaceInfoPtr names = preparator.newNamespace();
    for (const NamingStep& step : c.steps) {
      std::wstring result;
      switch (step.call) {
      case Call::LegalizedAndUniquified: result = preparator.legalizedAndUniquified(step.name, step.kind, names); break;
      case Call::Uniquified: result = preparator.uniquified(step.name, step.kind, names); break;
      case Call::Legalized: result = preparator.legalized(step.name, step.kind); break;
      }
      EXPECT_EQ(step.expected, result) << c.what;
    }
  }
}

/// The names given to a mesh and to a file name, each asked for twice, in a
/// fresh namespace of \p preparator: what its two delimiters are.
std::wstring secondNames(const vrdx::DefaultNamePreparator& preparator) {
  const auto names = preparator.newNamespace();
  std::wstring result;
  for (const wchar_t* name : {L"m", L"f.x"}) {
    const uint32_t kind = name[0] == L'm' ? 1 : 5;
    preparator.uniquified(name, kind, names);
    result += preparator.uniquified(name, kind, names) + L" ";
  }
  return result;
}

// Test that the constructors and setDelimiter store delimiters as given, while
// setFilenameDelimiter makes its argument legal in file names.
TEST(NamePreparator, Delimiters) {
  vrdx::DefaultNamePreparator preparator(L"#", L"<|>");
  EXPECT_EQ(L"m#1 f<|>1.x ", secondNames(preparator));
  EXPECT_EQ(L"m#1 f@1.x ", secondNames(vrdx::AsciiFileNamePreparator(L"#", L"@")));
  preparator.setDelimiter(L"::");
  EXPECT_EQ(L"m::1 f<|>1.x ", secondNames(preparator));
  preparator.setFilenameDelimiter(L"#");
  EXPECT_EQ(L"m::1 f_1.x ", secondNames(preparator));
  preparator.setFilenameDelimiter(std::wstring(L"a\x01-\x1F!", 5));
  EXPECT_EQ(L"m::1 fa_-__1.x ", secondNames(preparator));
  preparator.setDelimiter(L"#");
  EXPECT_EQ(L"m#1 fa_-__1.x ", secondNames(preparator));
}

// Test that clear forgets every name, and that the core's namespaces of both
// preparators answer kind 0 and are accepted by either.
TEST(NamePreparator, Namespaces) {
  const vrdx::DefaultNamePreparator plain;
  const vrdx::AsciiFileNamePreparator ascii;
  const auto names = ascii.newNamespace();
  EXPECT_EQ(0, names->getKind());
  EXPECT_EQ(0, plain.newNamespace()->getKind());
  EXPECT_EQ(L"a", plain.uniquified(L"a", 0, names));
  EXPECT_EQ(L"a_1", ascii.uniquified(L"a", 0, names));
  names->clear();
  EXPECT_EQ(L"a", plain.uniquified(L"a", 0, names));
  EXPECT_EQ(L"a_1", plain.uniquified(L"a", 0, names));
  EXPECT_NE(names, plain.newNamespace());
}

class ForeignNamespace : public NamePreparator::NamespaceInfo {
public:
  void clear() override {}
  int32_t getKind() const override { return 0; }
};

// Test that a namespace the core did not make, or none, is refused with status
// 30 before the name changes, by every entry point that uniquifies.
TEST(NamePreparator, ForeignNamespace) {
  const vrdx::AsciiFileNamePreparator preparator;
  for (const NamePreparator::NamespaceInfoPtr& names :
       {NamePreparator::NamespaceInfoPtr(std::make_shared<ForeignNamespace>()), NamePreparator::NamespaceInfoPtr()}) {
    std::wstring name = L"bad:name.png";
    int status = vrdtest::thrownStatus([&] { preparator.uniquify(name, 5, names); });
    EXPECT_EQ(30, status);
    EXPECT_EQ(L"bad:name.png", name);
    EXPECT_EQ("Illegal value. Illegal namespace object.",
              vrdtest::thrownText<vrdx::StatusException>([&] { preparator.uniquify(name, 1, names); }));
    EXPECT_EQ(L"bad:name.png", name);
    EXPECT_EQ(30, vrdtest::thrownStatus([&] { preparator.legalizedAndUniquified(name, 5, names); }));
    EXPECT_EQ(30, vrdtest::thrownStatus([&] { preparator.uniquified(name, 0, names); }));
  }
}

/// Replaces only the two virtual steps: upper-cases in legalize and appends
/// "!" in uniquify.
class ShoutingPreparator : public vrdx::DefaultNamePreparator {
public:
  void legalize(std::wstring& name, uint32_t) const override {
    for (wchar_t& c : name)
      c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
  }
  void uniquify(std::wstring& name, uint32_t, const NamespaceInfoPtr&) const override { name += L'!'; }
};

// Test that the four wrappers call legalize and uniquify through the vtable.
TEST(NamePreparator, WrappersUseTheVirtualSteps) {
  const ShoutingPreparator shouting;
  const NamePreparator& preparator = shouting;
  const auto names = preparator.newNamespace();
  EXPECT_EQ(L"WALL", preparator.legalized(L"wall", 1));
  EXPECT_EQ(L"wall!", preparator.uniquified(L"wall", 1, names));
  EXPECT_EQ(L"WALL!", preparator.legalizedAndUniquified(L"wall", 5, names));
  std::wstring name = L"roof";
  preparator.legalizeAndUniquify(name, 0, names);
  EXPECT_EQ(L"ROOF!", name);
}

// Test that one name asked for 100,000 times gets every number in turn; the
// test's timeout catches a preparator that searches from 1 on each call.
TEST(NamePreparator, RepeatsTakeLinearTime) {
  const vrdx::DefaultNamePreparator preparator;
  const auto names = preparator.newNamespace();
  ASSERT_EQ(L"wall", preparator.legalizedAndUniquified(L"wall", 1, names));
  for (uint32_t i = 1; i < 100000; ++i) {
    const std::wstring name = preparator.legalizedAndUniquified(L"wall", 1, names);
    if (name != L"wall_" + std::to_wstring(i))
      FAIL() << "request " << i << " gave a wrong name";
  }
}

} // namespace
