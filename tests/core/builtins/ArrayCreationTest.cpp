//===- tests/core/builtins/ArrayCreationTest.cpp - Array creation ---------===//
#include "core/builtins/ArrayCreation.h"

#include "core/builtins/ArrayQueries.h"
#include "core/builtins/ArraySorting.h"
#include "core/builtins/Operators.h"
#include "tests/core/builtins/ArrayTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace testvalues;

template <typename T> GC::PrimitiveElementsPtr<T> list(std::vector<T> v) {
  return std::make_shared<std::vector<T>>(std::move(v));
}

GC::PrimitiveIntsPtr ints(std::vector<std::int32_t> v) {
  return std::make_shared<GC::PrimitiveInts>(std::move(v));
}

GC::PrimitiveBoolsPtr flags(std::vector<unsigned char> v) {
  return std::make_shared<GC::PrimitiveBools>(std::move(v));
}

GC::PrimitiveFloatArraysPtr arrays(std::vector<GC::FloatArrayPtr> v) {
  return std::make_shared<GC::PrimitiveArrays<double>>(std::move(v));
}

// Test that sequences are one row of h * step + start, snapped to an end they land on.
TEST(ArrayCreation, Sequences) {
  RecordingEnv env;
  EXPECT_EQ((std::vector<double>{0, 3, 6, 9}), valuesOf(GC::makeSequence(env, 0, 3, 10)));
  EXPECT_EQ((std::vector<double>{5, 3, 1}), valuesOf(GC::makeSequence(env, 5, -2, 0)));
  EXPECT_EQ((std::vector<double>{0, 1, 2, 3}), valuesOf(GC::makeSequence(env, 0, 3)));
  EXPECT_EQ((std::vector<double>{2}), valuesOf(GC::makeSequence(env, 2, 2)));
  for (const auto& r :
       {GC::makeSequence(env, 3, 0), GC::makeSequence(env, 0, 0, 5), GC::makeSequence(env, 0, -1, 5),
        GC::makeSequence(env, kNaN, 1, 5), GC::makeSequence(env, 0, 1, kNaN), GC::makeSequence(env, 0, kNaN, 5)})
    EXPECT_EQ(GC::emptyFloatArray().get(), r.get());
  const auto tenths = GC::makeSequence(env, 0, 0.1, 0.3);
  EXPECT_EQ((std::vector<double>{0, 0.1, 0.2, 0.3}), valuesOf(tenths));
  EXPECT_EQ(1u, tenths->rows());
  const auto toOne = valuesOf(GC::makeSequence(env, 0, 0.1, 1));
  ASSERT_EQ(11u, toOne.size());
  EXPECT_EQ(0.6000000000000001, toOne[6]);
  EXPECT_EQ(0.8, toOne[8]);
  EXPECT_EQ(1.0, toOne[10]);
  const auto s = GC::makeSequence(env, 1, 4);
  EXPECT_EQ(4, GC::size(*s));
  EXPECT_EQ(1, GC::nRows(*s));
  EXPECT_EQ(4, GC::nColumns(*s));
}

// Test that sequences beyond the limit or without an integer count throw.
TEST(ArrayCreation, SequenceLimits) {
  RecordingEnv env;
  EXPECT_EQ(100000u, GC::makeSequence(env, 1, 100000)->size());
  EXPECT_EQ("Array size 100001 exceeds maximum size 100000", errorOf([&] { GC::makeSequence(env, 0, 100000); }));
  EXPECT_EQ("Array size exceeds maximum size 100000", errorOf([&] { GC::makeSequence(env, 0, 1, kInf); }));
  EXPECT_EQ("Array size exceeds maximum size 100000",
            errorOf([&] { GC::makeSequence(env, 0, 1, 1.8446744073709552e19); }));
  EXPECT_EQ("Array size exceeds maximum size 100000", errorOf([&] { GC::makeSequence(env, kInf, 1, kInf); }));
  env.maxSize = -1;
  EXPECT_EQ("Array size exceeds maximum size 0", errorOf([&] { GC::makeSequence(env, -kInf, 1, 0); }));
}

// Test that the two-argument form shares its list and gives one row where the row count does not divide it.
TEST(ArrayCreation, FromList) {
  RecordingEnv env;
  const auto six = list<double>({1, 2, 3, 4, 5, 6});
  const auto a = GC::createArray(env, six, 2);
  EXPECT_EQ(&*six, &a->elements());
  EXPECT_EQ(2u, a->rows());
  EXPECT_EQ(3u, a->columns());
  for (const std::int32_t rows : {4, 0, -1}) {
    const auto r = GC::createArray(env, six, rows);
    EXPECT_EQ(1u, r->rows()) << rows;
    EXPECT_EQ(6u, r->columns()) << rows;
  }
  EXPECT_EQ(GC::emptyFloatArray().get(), GC::createArray(env, list<double>({}), 3).get());
  EXPECT_EQ(GC::emptyBoolArray().get(), GC::createArray(env, GC::PrimitiveBoolsPtr(), 1).get());
  env.maxSize = 5;
  EXPECT_EQ("Array size 6 exceeds maximum size 5", errorOf([&] { GC::createArray(env, six, 2); }));
}

// Test that absent strings become the shared empty string for every row count, copying only then.
TEST(ArrayCreation, AbsentStrings) {
  RecordingEnv env;
  const auto withNull = list<GC::StringPtr>({nullptr, str(L"a")});
  for (const std::int32_t rows : {0, 1, 2}) {
    const auto a = GC::createArray(env, withNull, rows);
    EXPECT_NE(&*withNull, &a->elements());
    EXPECT_EQ(GC::emptyString().get(), (*a)[0].get());
  }
  EXPECT_EQ(nullptr, (*withNull)[0]);
  const auto a = GC::createArray(env, withNull, 1);
  EXPECT_EQ(L"(2)[,a]", *a->toString());
  EXPECT_EQ(L"(2)[x,xa]", *GC::dotAdd(str(L"x"), a)->toString());
  EXPECT_EQ(L"x(2)[,a]", *GC::add(str(L"x"), a));
  EXPECT_EQ(L"(2)[0,1]", *GC::sortIndices(*a)->toString());
  EXPECT_EQ(L"a", *GC::sum(*a));
  EXPECT_EQ(0, GC::index(*a, str(L"")));
  const auto full = list<GC::StringPtr>({str(L"a"), str(L"b")});
  EXPECT_EQ(&*full, &GC::createArray(env, full, 2)->elements());

  const auto lit =
      GC::buildArray(env, withNull, GC::PrimitiveStringArraysPtr(), GC::PrimitiveBoolsPtr(), GC::PrimitiveIntsPtr());
  EXPECT_EQ(GC::emptyString().get(), (*lit)[0].get());
}

// Test that literals measure rows and columns first and leave the cells no item covers at the default.
TEST(ArrayCreation, Literals) {
  RecordingEnv env;
  const GC::PrimitiveBoolsPtr noFlags;
  const GC::PrimitiveIntsPtr noStarts;
  const GC::PrimitiveFloatArraysPtr noArrays;
  const auto oneRow = GC::buildArray(env, list<double>({1, 2}), noArrays, noFlags, noStarts);
  EXPECT_EQ(L"(2)[1,2]", *oneRow->toString());
  EXPECT_EQ(L"(2x2)\n   1   2\n   3   4",
            *GC::buildArray(env, list<double>({1, 2, 3, 4}), noArrays, noFlags, ints({0, 2}))->toString());
  const auto mixed = GC::buildArray(env, list<double>({5}), arrays({floats({1, 2, 3, 4}, 2)}), flags({0, 1}), noStarts);
  EXPECT_EQ((std::vector<double>{1, 2, 5, 3, 4, 0}), valuesOf(mixed));
  EXPECT_EQ(2u, mixed->rows());
  const auto ragged = GC::buildArray(env, list<double>({1, 2, 3, 4}), noArrays, noFlags, ints({0, 3}));
  EXPECT_EQ((std::vector<double>{1, 2, 3, 4, 0, 0}), valuesOf(ragged));
  EXPECT_EQ(2u, ragged->rows());
  const auto seven = GC::buildArray(env, list<double>({7}), arrays({floats({})}), flags({0, 1}), ints({0, 1}));
  EXPECT_EQ((std::vector<double>{7}), valuesOf(seven));
  EXPECT_EQ(1u, seven->rows());
  // With arrays but no flags every item is an array; an absent array is an empty item.
  const auto stacked = GC::buildArray(env, list<double>({}), arrays({floats({1, 2}), nullptr, floats({3, 4})}), noFlags,
                                      ints({0, 1, 2}));
  EXPECT_EQ((std::vector<double>{1, 2, 3, 4}), valuesOf(stacked));
  EXPECT_EQ(2u, stacked->rows());
  EXPECT_EQ(GC::emptyFloatArray().get(), GC::buildArray(env, list<double>({1}), noArrays, noFlags, ints({})).get());
  const auto boolLit = GC::buildArray(env, list<unsigned char>({1}), GC::PrimitiveBoolArraysPtr(), noFlags, noStarts);
  EXPECT_EQ(L"(1)[true]", *boolLit->toString());
  env.maxSize = 5;
  EXPECT_EQ("Array size 6 exceeds maximum size 5", errorOf([&] {
              GC::buildArray(env, list<double>({1, 2, 3, 4}), noArrays, noFlags, ints({0, 3}));
            }));
}

// Test that literals whose lists do not fit together throw instead of reading out of bounds.
TEST(ArrayCreation, MalformedLiterals) {
  RecordingEnv env;
  const GC::PrimitiveIntsPtr noStarts;
  const auto two = arrays({floats({1}), floats({2})});
  EXPECT_EQ("Malformed array literal: fewer flags than items",
            errorOf([&] { GC::buildArray(env, list<double>({5}), two, flags({1}), noStarts); }));
  EXPECT_EQ("Malformed array literal: more element items than elements", errorOf([&] {
              GC::buildArray(env, list<double>({5}), two, flags({1, 1, 0}), noStarts);
            }));
  EXPECT_EQ("Malformed array literal: more array items than arrays", errorOf([&] {
              GC::buildArray(env, list<double>({5}), arrays({floats({1})}), flags({0, 0}), noStarts);
            }));
  EXPECT_EQ(
      "Malformed array literal: row starts out of order", errorOf([&] {
        GC::buildArray(env, list<double>({1, 2}), GC::PrimitiveFloatArraysPtr(), GC::PrimitiveBoolsPtr(), ints({1, 0}));
      }));
  EXPECT_EQ(
      "Malformed array literal: row starts out of order", errorOf([&] {
        GC::buildArray(env, list<double>({1, 2}), GC::PrimitiveFloatArraysPtr(), GC::PrimitiveBoolsPtr(), ints({0, 3}));
      }));
  EXPECT_EQ(
      "Malformed array literal: row starts out of order", errorOf([&] {
        GC::buildArray(env, list<double>({1, 2}), GC::PrimitiveFloatArraysPtr(), GC::PrimitiveBoolsPtr(), ints({-1}));
      }));
}

} // namespace
