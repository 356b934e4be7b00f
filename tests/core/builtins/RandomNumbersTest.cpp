//===- tests/core/builtins/RandomNumbersTest.cpp - rand, p and generators -===//
#include "core/builtins/RandomNumbers.h"
#include "core/derivation/AttributeGenerators.h"
#include "core/values/AttributeSeed.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

SRB::Method method(const wchar_t* name, const wchar_t* descriptor = L"()D") {
  SRB::Method m;
  m.mName = name;
  m.mDescriptor = descriptor;
  return m;
}

/// An interpreter with scripted frames, a shape generator and the real
/// attribute-generator map.
class ScriptedSource final : public GC::RandomSource {
public:
  bool isRunningShapeRule() const override { return running; }
  size_t getFrameCount() const override { return frames.size(); }
  const SRB::Method& getFrameMethod(size_t i) const override { return *frames.at(i).first; }
  const std::wstring& getFrameImportPrefix(size_t i) const override { return frames.at(i).second; }
  const std::set<const SRB::Method*>& getInitCalledMethods() override { return initCalled; }
  RandomGenerator& getShapeGenerator() override {
    ++shapeReads;
    return shape;
  }
  RandomGenerator& getAttributeGenerator(const SRB::Method& m, const std::wstring& prefix, uint32_t seed) override {
    lastAttribute = &m;
    return generators.getRandomGenerator(m, prefix, seed);
  }

  /// The frames bottom first, none with an import prefix.
  void call(std::vector<const SRB::Method*> methods) {
    frames.clear();
    for (const SRB::Method* m : methods)
      frames.emplace_back(m, L"");
  }

  bool running = false;
  std::vector<std::pair<const SRB::Method*, std::wstring>> frames;
  std::set<const SRB::Method*> initCalled;
  RandomGenerator shape;
  AttributeGenerators generators;
  int shapeReads = 0;
  const SRB::Method* lastAttribute = nullptr;
};

// Test the values of rand and p on the shape's generator: ranges unordered, no clamping.
TEST(RandomNumbers, RandAndP) {
  ScriptedSource s;
  EXPECT_EQ(0.2901555001735687, GC::rand(s));
  EXPECT_EQ(1, s.shapeReads);

  EXPECT_EQ(5.0, GC::rand(s, 5.0, 5.0));
  const uint32_t before = s.shape.mState;
  EXPECT_EQ(0.0, GC::rand(s, 0.0));
  EXPECT_NE(before, s.shape.mState);
  for (int i = 0; i < 200; ++i) {
    const double r = GC::rand(s, 3.0, 1.0);
    EXPECT_LE(1.0, r);
    EXPECT_GE(3.0, r);
  }
  ScriptedSource scaled;
  EXPECT_EQ(0.2901555001735687 * 8.0, GC::rand(scaled, 8.0));

  ScriptedSource fresh;
  EXPECT_TRUE(GC::p(fresh, 0.5));
  for (int i = 0; i < 100; ++i) {
    EXPECT_FALSE(GC::p(s, 0.0));
    EXPECT_TRUE(GC::p(s, 1.5));
  }
  // u is exactly 1 only from the state 238785; exactly 0 from 636066
  s.shape.mState = 238785;
  EXPECT_FALSE(GC::p(s, 1.0));
  s.shape.mState = 636066;
  EXPECT_TRUE(GC::p(s, 1.0));
  EXPECT_FALSE(GC::p(s, 0.0));
}

// Test which generator rand takes for scripted call stacks.
TEST(RandomNumbers, GeneratorChoice) {
  const SRB::Method init = method(L"_$init", L"()V");
  const SRB::Method h = method(L"Default$h");
  const SRB::Method foo = method(L"Foo");
  const SRB::Method helper = method(L"helper");
  const SRB::Method a = method(L"a");
  const SRB::Method b = method(L"b");
  const SRB::Method c = method(L"c");
  struct Case {
    bool running;
    std::vector<const SRB::Method*> frames;
    std::set<const SRB::Method*> initCalled;
    const SRB::Method* attribute; // null: the shape's generator
  };
  const Case cases[] = {
      {true, {&init, &h}, {&h}, nullptr},     {false, {&h}, {}, nullptr},
      {false, {&foo, &h}, {&h}, nullptr},     {false, {&init, &h, &helper}, {&h}, &h},
      {false, {&init, &a, &b, &c}, {&b}, &b}, {false, {&init, &a, &b, &c}, {&b, &c}, &c},
      {false, {&init, &a, &b}, {}, &a},       {false, {&init, &a}, {&a}, &a},
  };
  for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
    const Case& c = cases[i];
    ScriptedSource s;
    s.running = c.running;
    s.call(c.frames);
    s.initCalled = c.initCalled;
    RandomGenerator& chosen = GC::chooseRandomGenerator(s);
    if (c.attribute == nullptr) {
      EXPECT_EQ(&s.shape, &chosen) << "case " << i;
      EXPECT_EQ(nullptr, s.lastAttribute) << "case " << i;
    } else {
      EXPECT_EQ(c.attribute, s.lastAttribute) << "case " << i;
      EXPECT_NE(&s.shape, &chosen) << "case " << i;
    }
  }
}

// Test that an attribute generator is seeded once, from the shape's seed at
// its first draw and the frame's import prefix, and continues afterwards.
TEST(RandomNumbers, AttributeGeneratorMadeOnce) {
  const SRB::Method init = method(L"_$init", L"()V");
  const SRB::Method height = method(L"Default$height");
  ScriptedSource s;
  s.initCalled = {&height};
  s.frames = {{&init, L""}, {&height, L"lib."}};
  RandomGenerator& g = GC::chooseRandomGenerator(s);
  EXPECT_EQ(472894u, g.mSeed);
  EXPECT_EQ(472894u, g.mState);

  RandomGenerator expected = g;
  const double first = GC::rand(s);
  EXPECT_EQ(expected.uniform(), first);
  s.shape.seed(999);
  EXPECT_EQ(expected.uniform(), GC::rand(s));
  EXPECT_EQ(472894u, GC::chooseRandomGenerator(s).mSeed);
  EXPECT_EQ(999u, s.shape.mState) << "the shape's generator is only read";
}

/// The values the initialisers \p order draw (two rand each) on a shape of
/// seed \p shapeSeed, by attribute name.
std::map<std::wstring, std::vector<double>> runInitialisers(const std::vector<const SRB::Method*>& order,
                                                            uint32_t shapeSeed) {
  static const SRB::Method init = method(L"_$init", L"()V");
  ScriptedSource s;
  s.shape.seed(shapeSeed);
  s.initCalled.insert(order.begin(), order.end());
  std::map<std::wstring, std::vector<double>> values;
  for (const SRB::Method* attribute : order) {
    s.call({&init, attribute});
    values[attribute->mName].push_back(GC::rand(s));
    values[attribute->mName].push_back(GC::rand(s));
  }
  return values;
}

// Test that attribute values do not depend on the order of the initialisers but do on the shape's seed.
TEST(RandomNumbers, AttributeValuesIndependentOfOrder) {
  const SRB::Method height = method(L"Default$height");
  const SRB::Method width = method(L"Default$width");
  const auto forward = runInitialisers({&height, &width}, 1234);
  EXPECT_EQ(forward, runInitialisers({&width, &height}, 1234));
  const auto reseeded = runInitialisers({&height, &width}, 4321);
  EXPECT_NE(forward.at(L"Default$height"), reseeded.at(L"Default$height"));
  EXPECT_NE(forward.at(L"Default$width"), reseeded.at(L"Default$width"));
  EXPECT_NE(forward.at(L"Default$height"), forward.at(L"Default$width"));
}

} // namespace
