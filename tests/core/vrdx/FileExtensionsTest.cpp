//===- tests/core/vrdx/FileExtensionsTest.cpp - Lists of file extensions --===//
#include "vrdx/FileExtensions.h"

#include <gtest/gtest.h>

#include <stdexcept>

// Test the joined text, look-up and items of extension lists.
TEST(FileExtensions, JoinedTextAndItems) {
  EXPECT_EQ(vrdx::FileExtensions().toString(), L"");
  // The separator follows every item, the last one included, so a list of one already ends in ";".
  EXPECT_EQ(vrdx::FileExtensions(L".obj").toString(), L".obj;");
  const vrdx::FileExtensions two(std::vector<std::wstring>{L".obj", L".mtl"});
  EXPECT_EQ(two.toString(), L".obj;.mtl;");
  EXPECT_TRUE(two.contains(L".mtl"));
  // Look-up compares whole items and respects case: ".ob" is not found although the joined text
  // ".obj;.mtl;" contains it.
  EXPECT_FALSE(two.contains(L".MTL"));
  EXPECT_FALSE(two.contains(L".OBJ"));
  EXPECT_FALSE(two.contains(L".ob"));
  EXPECT_EQ(two.item(1), L".mtl");
  EXPECT_EQ(two.items(), (std::vector<std::wstring>{L".obj", L".mtl"}));

  // The target starts with an item of its own, so an assignment that appended would give three
  // items instead of two.
  vrdx::FileExtensions copy(L".a");
  copy = two;
  EXPECT_EQ(copy.toString(), L".obj;.mtl;");
  EXPECT_EQ(copy.items().size(), 2u);
  const vrdx::FileExtensions copied(two);
  EXPECT_EQ(copied.items(), two.items());
}

// Test the refusals of a single extension without "." and of an index past the end.
TEST(FileExtensions, Errors) {
  // The empty text has no first character to inspect and must be refused with the same message.
  for (const wchar_t* text : {L"obj", L""}) {
    try {
      vrdx::FileExtensions extensions{std::wstring(text)};
      ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "file extension must begin with a '.'");
    }
  }
  // The index tested equals the item count, the smallest invalid one: 1 for the first list and 2
  // for the second.
  for (const vrdx::FileExtensions& extensions :
       {vrdx::FileExtensions(L".a"), vrdx::FileExtensions(std::vector<std::wstring>{L".obj", L".mtl"})}) {
    try {
      (void)extensions.item(extensions.items().size());
      ADD_FAILURE() << "no exception";
    } catch (const std::range_error& e) {
      EXPECT_STREQ(e.what(), "extension list index is out of range");
    }
  }
}
