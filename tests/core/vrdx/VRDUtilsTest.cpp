//===- tests/core/vrdx/VRDUtilsTest.cpp - Holders of host objects ---------===//
#include "vrdx/VRDUtils.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A host object with a second base first, so the Object part does not sit at
// the start of the object.
struct Payload {
  virtual ~Payload() = default;
  int value = 42;
};

class Counted : public Payload, public vrd::Object {
public:
  explicit Counted(int& destructions) : mDestructions(destructions) {}
  char* toXML(char* result, size_t*, vrd::Status*) const override { return result; }

protected:
  ~Counted() override { ++mDestructions; }

private:
  int& mDestructions;
};

using CountedPtr = vrdx::VRDUtils::ObjectPtr<const Counted>;

// Test that the object is destroyed exactly once, when the last copy goes.
TEST(ObjectPtr, DestroysOnceWhenTheLastCopyGoes) {
  int destructions = 0;
  auto first = std::make_unique<CountedPtr>(new Counted(destructions));
  auto second = std::make_unique<CountedPtr>(*first);
  CountedPtr third;
  third = *second;
  EXPECT_EQ(42, (*first)->value);

  first.reset();
  second.reset();
  EXPECT_EQ(0, destructions);
  EXPECT_EQ(42, third->value);
  third = CountedPtr();
  EXPECT_EQ(1, destructions);
}

// Test that holding null is allowed and destroys nothing.
TEST(ObjectPtr, HoldsNull) {
  auto empty = std::make_unique<CountedPtr>(nullptr);
  EXPECT_FALSE(static_cast<bool>(*empty));
  empty.reset();
}

} // namespace
