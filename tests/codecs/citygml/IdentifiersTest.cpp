//===- tests/codecs/citygml/IdentifiersTest.cpp - Made-up identifiers -----===//
#include "codecs/citygml/Identifiers.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

// The form every identifier has: 8-4-4-4-12 lower-case hex digits, version
// 4, the standard variant, a letter first.
bool isValidId(const std::wstring& id) {
  if (id.size() != 36)
    return false;
  for (size_t i = 0; i < id.size(); ++i) {
    const wchar_t c = id[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != L'-')
        return false;
    } else if (!((c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f'))) {
      return false;
    }
  }
  return id[0] >= L'a' && id[0] <= L'f' && id[14] == L'4' && std::wstring(L"89ab").find(id[19]) != std::wstring::npos;
}

class ScopedSource {
public:
  explicit ScopedSource(gml::IdByteSource source) { gml::setIdByteSourceForTesting(std::move(source)); }
  ~ScopedSource() { gml::setIdByteSourceForTesting({}); }
};

// Test that identifiers are valid and pairwise different.
TEST(GenerateId, MakesValidDifferentIdentifiers) {
  std::unordered_set<std::wstring> seen;
  for (int i = 0; i < 10000; ++i) {
    const std::wstring id = gml::generateId();
    EXPECT_TRUE(isValidId(id)) << testing::PrintToString(id);
    EXPECT_TRUE(seen.insert(id).second) << testing::PrintToString(id);
  }
}

// Test that draws whose text begins with a digit are drawn again, and that
// injected bytes still get the version and variant bits.
TEST(GenerateId, DrawsAgainUntilALetterComesFirst) {
  size_t draws = 0;
  ScopedSource source([&](std::array<uint8_t, 16>& bytes) {
    ++draws;
    bytes.fill(draws < 3 ? 0x12 : 0xFF);
  });
  EXPECT_EQ(L"ffffffff-ffff-4fff-bfff-ffffffffffff", gml::generateId());
  EXPECT_EQ(3u, draws);
}

// Test that a failing source throws its error out of generateId and leaves
// the mutex free for the next call.
TEST(GenerateId, PassesOnAFailingSource) {
  {
    ScopedSource source([](std::array<uint8_t, 16>&) { throw std::runtime_error("no entropy"); });
    try {
      (void)gml::generateId();
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ("no entropy", e.what());
    }
  }
  EXPECT_TRUE(isValidId(gml::generateId()));
}

} // namespace
