//===- tests/codecs/fbx/FBXNamePreparatorTest.cpp - Names as FBX files carry them ===//
#include "codecs/fbx/FBXNamePreparator.h"

#include <gtest/gtest.h>

#include <string>

// Test that an empty name of kinds 0 to 4 becomes its kind's word in both modes, and that kind 5 follows the
// core's file-name rules.
TEST(FBXNamePreparator, EmptyNamesGetTheirKindsWord) {
  const wchar_t* words[] = {L"material", L"mesh", L"shape", L"node", L"texture"};
  for (bool textMode : {false, true}) {
    fbx::FBXNamePreparator preparator;
    preparator.setTextMode(textMode);
    for (uint32_t kind = 0; kind < 5; ++kind)
      EXPECT_EQ(words[kind], preparator.legalized(L"", kind)) << kind;
    const vrdx::DefaultNamePreparator base(L"_", L"_");
    EXPECT_EQ(base.legalized(L"", 5), preparator.legalized(L"", 5));
    EXPECT_EQ(base.legalized(L"a%b\"c:d", 5), preparator.legalized(L"a%b\"c:d", 5));
  }
}

// Test that text mode replaces "%", tab, line feed, carriage return and both quotes in names of kinds 0 to 4, and
// that binary mode keeps them.
TEST(FBXNamePreparator, TextModeReplacesWhatBreaksQuotedNames) {
  fbx::FBXNamePreparator preparator;
  const std::wstring name = L"a%b\"c'd\te\nf\rg";
  EXPECT_EQ(name, preparator.legalized(name, 3));
  preparator.setTextMode(true);
  for (uint32_t kind = 0; kind < 5; ++kind)
    EXPECT_EQ(L"a_b_c_d_e_f_g", preparator.legalized(name, kind)) << kind;
  EXPECT_EQ(L"a_b_c_d", preparator.legalized(L"a%b\"c'd", 3));
}
