//===- tests/core/values/ArrayTextTest.cpp - Text form of arrays ----------===//
#include "core/values/Array.h"
#include "core/values/Constants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

template <typename T> std::shared_ptr<GC::Array<T>> arrayOf(std::vector<T> v, std::uint64_t rows) {
  return GC::makeArray(std::make_shared<std::vector<T>>(std::move(v)), rows);
}

GC::StringPtr s(const wchar_t* t) {
  return std::make_shared<std::wstring>(t);
}

bool endsWith(const std::wstring& text, const std::wstring& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Test that vectors of the three element types read "(n)[...]".
TEST(Array, VectorTextOfEachElementType) {
  EXPECT_EQ(L"(3)[1.5,2,-0]", *arrayOf<double>({1.5, 2.0, -0.0}, 1)->toString());
  EXPECT_EQ(L"(2)[true,false]", *arrayOf<unsigned char>({1, 0}, 1)->toString());
  EXPECT_EQ(L"(2)[a,bc]", *arrayOf<GC::StringPtr>({s(L"a"), s(L"bc")}, 1)->toString());
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(L"(4)[nan,inf,-inf,100000000000000.]", *arrayOf<double>({-nan, inf, -inf, 1e14}, 1)->toString());
}

// Test that matrices right-align columns with three spaces at least and no "]".
TEST(Array, MatrixTextAlignsColumns) {
  EXPECT_EQ(L"(2x3)\n   1   22     3\n   4    5   666", *arrayOf<double>({1, 22, 3, 4, 5, 666}, 2)->toString());
  EXPECT_EQ(L"(2x2)\n    true   false\n   false    true", *arrayOf<unsigned char>({1, 0, 0, 1}, 2)->toString());
  EXPECT_EQ(L"(3x1)\n    a\n   bb\n    c", *arrayOf<GC::StringPtr>({s(L"a"), s(L"bb"), s(L"c")}, 3)->toString());
  EXPECT_EQ(L"(3x1)\n   1\n   2\n   3", *arrayOf<double>({1, 2, 3}, 3)->toString());
}

// Test that every empty array reads "(0)[]" through one string per element type.
TEST(Array, EmptyArraysShareOneTextPerType) {
  const auto a = arrayOf<double>({}, 3);
  const auto b = arrayOf<double>({}, 1);
  EXPECT_EQ(L"(0)[]", *a->toString());
  EXPECT_EQ(a->toString().get(), b->toString().get());
  EXPECT_EQ(a->toString().get(), GC::emptyFloatArray()->toString().get());
  EXPECT_EQ(L"(0)[]", *GC::emptyBoolArray()->toString());
  EXPECT_EQ(L"(0)[]", *arrayOf<GC::StringPtr>({}, 2)->toString());
  EXPECT_EQ(GC::emptyStringArray()->toString().get(), arrayOf<GC::StringPtr>({}, 2)->toString().get());
}

// Test that long vector texts are cut after the element reaching 10000 characters.
TEST(Array, LongVectorTextIsElided) {
  const auto ones = arrayOf<double>(std::vector<double>(20000, 1.0), 1);
  const std::wstring& t = *ones->toString();
  EXPECT_EQ(10018u, t.size());
  EXPECT_EQ(0u, t.find(L"(20000)[1,1,"));
  EXPECT_TRUE(endsWith(t, L",1,...(15003 more)]")) << t.substr(t.size() - 40);
  const auto big = arrayOf<double>(std::vector<double>(5000, 1234567.0), 1);
  EXPECT_TRUE(endsWith(*big->toString(), L",1234567,...(3750 more)]"));
  // Exactly at the limit with nothing left: no elision mark.
  const auto exact = arrayOf<double>(std::vector<double>(4997, 1.0), 1);
  EXPECT_TRUE(endsWith(*exact->toString(), L",1,1]"));
  EXPECT_EQ(10001u, exact->toString()->size());
}

// Test that long matrix texts are cut likewise and keep no closing mark.
TEST(Array, LongMatrixTextIsElidedWithoutClosingMark) {
  const auto ones = arrayOf<double>(std::vector<double>(20000, 1.0), 2);
  const std::wstring& t = *ones->toString();
  EXPECT_EQ(0u, t.find(L"(2x10000)\n   1   1"));
  EXPECT_TRUE(endsWith(t, L"   1 ...(17502 more)")) << t.substr(t.size() - 40);
}

// Test that the text is made once and then handed out as the same object.
TEST(Array, TextIsCached) {
  const auto a = arrayOf<double>({1, 2}, 1);
  const auto first = a->toString();
  EXPECT_EQ(first.get(), a->toString().get());
}

} // namespace
