//===- tests/codecs/citygml/FirstIdTest.cpp - No generator before use -----===//
//
// Its own executable: the generator must not exist before the first
// identifier of the process, although the plug-in's code is linked in.
//
//===----------------------------------------------------------------------===//
#include "codecs/citygml/Identifiers.h"

#include <gtest/gtest.h>

namespace {

// Test that nothing is drawn at load and the generator is made once, on
// first use.
TEST(GenerateId, MakesTheGeneratorOnFirstUse) {
  EXPECT_EQ(0u, gml::idGeneratorConstructionCount());
  (void)gml::generateId();
  EXPECT_EQ(1u, gml::idGeneratorConstructionCount());
  (void)gml::generateId();
  EXPECT_EQ(1u, gml::idGeneratorConstructionCount());
}

} // namespace
