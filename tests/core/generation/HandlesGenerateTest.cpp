//===- tests/core/generation/HandlesGenerateTest.cpp - Handles and setters from the host's call ===//
#include "HostFixtures.h"

#include "vrd/Generate.h"
#include "vrd/Init.h"
#include "vrd/MemoryOutputCallbacks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using vrdhost::Owned;

/// The runtime and Handles.srb under "bin/Handles.srb".
class HandlesGenerateTest : public ::testing::Test {
protected:
  // Members initialise in declaration order, so the runtime is up before the rule file map is
  // built, and they are destroyed in reverse.
  HandlesGenerateTest() : mRuntime(vrd::init(nullptr, 0, vrd::LOG_WARNING)), mRules("Handles", L"bin/Handles.srb") {}

  /// The print and error blocks of deriving the unit square from
  /// \p startRule with the attributes \p set puts in.
  std::map<std::wstring, std::string> generate(const wchar_t* startRule,
                                               const std::function<void(vrd::AttributeMapBuilder&)>& set = {}) {
    Owned<vrd::AttributeMapBuilder> attributes(vrd::AttributeMapBuilder::create());
    // An empty std::function would throw when called, so a test that passes no setter, like the
    // Default$Lot one, derives with an empty attribute map.
    if (set)
      set(*attributes);
    Owned<const vrd::AttributeMap> shapeAttributes(attributes->createAttributeMap());
    vrdhost::UnitSquares square(L"bin/Handles.srb", startRule, 1234, 1235, shapeAttributes.get(), mRules.get());
    const wchar_t* ids[] = {L"com.ostrell.vrd.core.SRLPrintEncoder", L"com.ostrell.vrd.core.SRLErrorEncoder"};
    const auto noOptions = vrdhost::intMap();
    // The maps are owned here and options holds raw pointers to them in the order of ids, so this
    // vector has to live until generate returns.
    std::vector<Owned<const vrd::AttributeMap>> validated;
    std::vector<const vrd::AttributeMap*> options;
    for (const wchar_t* id : ids) {
      validated.push_back(vrdhost::validatedOptions(id, noOptions.get()));
      options.push_back(validated.back().get());
    }
    Owned<vrd::MemoryOutputCallbacks> callbacks(
        vrd::MemoryOutputCallbacks::create(vrd::SimpleOutputCallbacks::SE_UTF8, L"generate.log"));
    // The count of 1 takes just the first of the square's pointers. EXPECT rather than ASSERT,
    // because a fatal assertion cannot return from a function with a result; after a failure the
    // blocks are still returned.
    EXPECT_EQ(vrd::generate(square.pointers.data(), 1, nullptr, ids, 2, options.data(), callbacks.get(), nullptr,
                            nullptr, nullptr, nullptr),
              vrd::STATUS_OK);
    return vrdhost::blocksOf(*callbacks);
  }

  static bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
  }

  Owned<const vrd::Object> mRuntime;
  vrdhost::RuleFileMap mRules;
};

// Test the handle read and the writes of the start rule through the
// encoders: the print, and the read-only warning in the error records.
TEST_F(HandlesGenerateTest, PrintAndReadOnlyWarning) {
  // A failed init leaves the pointer null; the fatal check ends the test before generate is
  // called.
  ASSERT_NE(mRuntime, nullptr);
  const auto blocks = generate(L"Default$Lot");
  // A missing block makes at() throw, which fails the test instead of comparing against an empty
  // string.
  EXPECT_EQ(blocks.at(L"SRLPrint.txt"), "3\r\n");
  const std::string& errors = blocks.at(L"SRLError.txt");
  EXPECT_TRUE(contains(errors, "Can not set float attribute comp.index to 2.000000 (read-only)")) << errors;
}

// Test the street widths and the local edits from the host's attributes.
TEST_F(HandlesGenerateTest, StreetWidthsAndLocalEdits) {
  ASSERT_NE(mRuntime, nullptr);
  auto blocks = generate(L"Default$Street", [](vrd::AttributeMapBuilder& a) {
    // The element index is the key: index 2 holds 5.0 and prints 5, while the NaN at index 1
    // counts as no entry and prints nan.
    const double widths[] = {3.0, std::nan(""), 5.0};
    EXPECT_EQ(a.setFloatArray(L"streetWidth", widths, 3), vrd::STATUS_OK);
  });
  EXPECT_EQ(blocks.at(L"SRLPrint.txt"), "5\r\nnan\r\n");

  blocks = generate(L"Default$Edited", [](vrd::AttributeMapBuilder& a) {
    EXPECT_EQ(a.setFloat(L"/shapeTree/localEdits/0;Default$h", 7.0), vrd::STATUS_OK);
  });
  // One block gathers the prints of the whole tree: the root first, then its two successors.
  EXPECT_EQ(blocks.at(L"SRLPrint.txt"), "7\r\n7\r\n7\r\n") << "the root's edit, inherited by its successors";

  // The path 0.0 names the first child of root 0, so the root and the second successor keep 3.
  blocks = generate(L"Default$Edited", [](vrd::AttributeMapBuilder& a) {
    EXPECT_EQ(a.setFloat(L"/shapeTree/localEdits/0.0;Default$h", 7.0), vrd::STATUS_OK);
  });
  EXPECT_EQ(blocks.at(L"SRLPrint.txt"), "3\r\n7\r\n3\r\n") << "only the first successor";

  blocks = generate(L"Default$Edited", [](vrd::AttributeMapBuilder& a) {
    EXPECT_EQ(a.setString(L"/shapeTree/localEdits/0;Default$h", L"x"), vrd::STATUS_OK);
  });
  // The string edit of the float h is dropped, so all three shapes print the rule's own 3.
  EXPECT_EQ(blocks.at(L"SRLPrint.txt"), "3\r\n3\r\n3\r\n");
  EXPECT_TRUE(
      contains(blocks.at(L"SRLError.txt"), "local edits attribute 'Default$h' has wrong type, ignoring local edit."));
}

} // namespace
