//===- tests/core/derivation/ImportCountsTest.cpp - Counted prefixes ------===//
#include "core/derivation/ImportCounts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Test that every '-' up to the next '.' goes, and that a '-' without a later
// '.' stops the stripping without failing.
TEST(ImportCounts, StripInPlace) {
  const std::pair<std::wstring, std::wstring> cases[] = {
      {L"Default$imp-1.h", L"Default$imp.h"},
      {L"Default$a-1.b-22.c", L"Default$a.b.c"},
      {L"Default$plain", L"Default$plain"},
      {L"", L""},
      {L"a-1", L"a-1"},
      {L"a-1.b-2", L"a.b-2"},
      {L"-.x", L".x"},
      {L"a-1-2.b", L"a.b"},
  };
  for (const auto& [name, expected] : cases) {
    std::wstring s = name;
    stripDynamicImportCountsInPlace(s);
    EXPECT_EQ(s, expected) << std::string(name.begin(), name.end());
  }
}

} // namespace
