//===- tests/codecs/common/AlphaMaskOffsetTest.cpp - The alpha-mask offset item
#include "codecs/common/AlphaMaskOffset.h"

#include "vrdx/URI.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

namespace {

std::optional<uint64_t> offsetOf(const std::wstring& query) {
  return common::getAlphaMaskOffset(*vrdx::URI::create(L"file:/tmp/blob.jpg" + query));
}

// Test the values that give an offset and those that give none.
TEST(AlphaMaskOffset, Values) {
  struct Case {
    const wchar_t* query;
    std::optional<uint64_t> expected;
  };
  const Case cases[] = {
      {L"", std::nullopt},
      {L"?other=5", std::nullopt},
      {L"?alphaMaskOffset=", std::nullopt},
      {L"?alphaMaskOffset=1024", 1024},
      {L"?alphaMaskOffset=%2077", 77},
      {L"?alphaMaskOffset=0", 0},
      {L"?alphaMaskOffset=77a", std::nullopt},
      {L"?alphaMaskOffset=-1", UINT64_MAX},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, offsetOf(c.query)) << c.query;
}

// Test the errors of texts without digits and of numbers beyond 64 bits.
TEST(AlphaMaskOffset, Errors) {
  try {
    offsetOf(L"?alphaMaskOffset=a");
    ADD_FAILURE() << "no exception";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ("invalid stoull argument", e.what());
  }
  try {
    offsetOf(L"?alphaMaskOffset=" + std::wstring(25, L'9'));
    ADD_FAILURE() << "no exception";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ("stoull argument out of range", e.what());
  }
}

} // namespace
