//===- tests/core/hostobjects/StringBufferTest.cpp - The string-buffer rule ===//
#include "core/hostobjects/StringBuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

template <typename Char> struct Texts;
template <> struct Texts<char> { static constexpr const char* abc = "abc"; };
template <> struct Texts<wchar_t> { static constexpr const wchar_t* abc = L"abc"; };

template <typename Char> class StringBuffer : public ::testing::Test {
protected:
  using String = std::basic_string<Char>;
  // The buffer as a string of all its characters, NULs included.
  static String contents(const std::vector<Char>& buffer) { return String(buffer.begin(), buffer.end()); }
  static String str(const char* ascii) { return String(ascii, ascii + std::char_traits<char>::length(ascii)); }
  static String withNuls(const char* ascii, size_t total) {
    String s = str(ascii);
    s.resize(total, Char(0));
    return s;
  }
};

using CharTypes = ::testing::Types<char, wchar_t>;
TYPED_TEST_SUITE(StringBuffer, CharTypes);

// Test that capacity 0 reports the needed size and 26 and leaves the buffer
// alone, null included.
TYPED_TEST(StringBuffer, ZeroCapacityOnlyReportsTheSize) {
  using Char = TypeParam;
  size_t size = 0;
  vrd::Status stat = vrd::STATUS_OK;
  EXPECT_EQ(nullptr, vrd::copyToStringBuffer(Texts<Char>::abc, static_cast<Char*>(nullptr), &size, &stat));
  EXPECT_EQ(4u, size);
  EXPECT_EQ(vrd::STATUS_STRING_TRUNCATED, stat);

  std::vector<Char> buffer(4, Char('x'));
  size = 0;
  EXPECT_EQ(buffer.data(), vrd::copyToStringBuffer(Texts<Char>::abc, buffer.data(), &size, &stat));
  EXPECT_EQ(this->str("xxxx"), this->contents(buffer));
  EXPECT_EQ(4u, size);
}

// Test the table of capacities: cut texts end in NUL and report 26, the rest
// of a longer buffer is NUL-filled up to its capacity and no further.
TYPED_TEST(StringBuffer, CapacityTable) {
  using Char = TypeParam;
  struct Case {
    size_t capacity;
    const char* expected; // the first `capacity` characters, NULs as padding
    vrd::Status status;
  };
  const Case cases[] = {
      {1, "", vrd::STATUS_STRING_TRUNCATED},
      {3, "ab", vrd::STATUS_STRING_TRUNCATED},
      {4, "abc", vrd::STATUS_OK},
      {10, "abc", vrd::STATUS_OK},
  };
  for (const Case& c : cases) {
    std::vector<Char> buffer(12, Char('x'));
    size_t size = c.capacity;
    vrd::Status stat = vrd::STATUS_UNSPECIFIED_ERROR;
    EXPECT_EQ(buffer.data(), vrd::copyToStringBuffer(Texts<Char>::abc, buffer.data(), &size, &stat));
    EXPECT_EQ(4u, size) << c.capacity;
    EXPECT_EQ(c.status, stat) << c.capacity;
    auto expected = this->withNuls(c.expected, c.capacity) + this->str("xxxxxxxxxxxx").substr(c.capacity);
    EXPECT_EQ(expected, this->contents(buffer)) << c.capacity;
  }
}

// Test that a null status pointer is accepted.
TYPED_TEST(StringBuffer, NullStatusAccepted) {
  using Char = TypeParam;
  std::vector<Char> buffer(2, Char('x'));
  size_t size = buffer.size();
  vrd::copyToStringBuffer(Texts<Char>::abc, buffer.data(), &size, nullptr);
  EXPECT_EQ(this->withNuls("a", 2), this->contents(buffer));
  EXPECT_EQ(4u, size);
}

// Test that the empty text needs one character and fits any capacity.
TYPED_TEST(StringBuffer, EmptyText) {
  using Char = TypeParam;
  std::vector<Char> buffer(3, Char('x'));
  size_t size = buffer.size();
  vrd::Status stat = vrd::STATUS_UNSPECIFIED_ERROR;
  vrd::copyToStringBuffer(std::basic_string_view<Char>(), buffer.data(), &size, &stat);
  EXPECT_EQ(this->withNuls("", 3), this->contents(buffer));
  EXPECT_EQ(1u, size);
  EXPECT_EQ(vrd::STATUS_OK, stat);
}

// Test that wide text counts in wchar_t: a character outside the BMP is one
// unit.
TEST(StringBufferWide, NonBmpCharacterCountsOnce) {
  const wchar_t text[] = L"a\U0001F600";
  wchar_t buffer[3] = {L'x', L'x', L'x'};
  size_t size = 3;
  vrd::Status stat = vrd::STATUS_UNSPECIFIED_ERROR;
  vrd::copyToStringBuffer(text, buffer, &size, &stat);
  EXPECT_EQ(3u, size);
  EXPECT_EQ(vrd::STATUS_OK, stat);
  EXPECT_EQ(std::wstring(L"a\U0001F600"), std::wstring(buffer));
}

} // namespace
