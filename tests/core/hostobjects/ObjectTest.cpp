//===- tests/core/hostobjects/ObjectTest.cpp - Releasing host objects -----===//
#include "vrd/Object.h"

#include <gtest/gtest.h>

namespace {

class Counted : public vrd::Object {
public:
  explicit Counted(int& destructions) : mDestructions(destructions) {}
  char* toXML(char* result, size_t*, vrd::Status*) const override { return result; }

protected:
  ~Counted() override { ++mDestructions; }

private:
  int& mDestructions;
};

// Test that destroy() runs the most derived destructor exactly once.
TEST(Object, DestroyRunsTheVirtualDestructorOnce) {
  int destructions = 0;
  const vrd::Object* object = new Counted(destructions);
  object->destroy();
  EXPECT_EQ(1, destructions);
}

} // namespace
