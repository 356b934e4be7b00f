//===- tests/core/initialshapes/InitialShapeConcurrencyTest.cpp -----------===//
#include "core/initialshapes/InitialShapeFixture.h"
#include "support/RunTogether.h"

namespace vrdtest {
namespace {

// Generate workers read one shape at once; its key is made by the first of
// them and every reader gets that one text.
TEST_F(InitialShapeBuilderTest, ManyReadersGetOneKey) {
  ASSERT_EQ(setSquare(), vrd::STATUS_OK);
  ASSERT_EQ(setAttributes(), vrd::STATUS_OK);
  for (int round = 0; round < 20; ++round) {
    ShapePtr shape(mBuilder->createInitialShape());
    ASSERT_NE(shape, nullptr);
    std::vector<const wchar_t*> seen(16);
    runTogether(seen.size(), [&](size_t i) {
      seen[i] = shape->getKey();
      EXPECT_EQ(ext(shape).getGeometry()->getMeshes().size(), 1u);
    });
    for (const wchar_t* key : seen)
      EXPECT_EQ(key, seen[0]);
  }
}

} // namespace
} // namespace vrdtest
