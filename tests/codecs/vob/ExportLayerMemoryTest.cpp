//===- tests/codecs/vob/ExportLayerMemoryTest.cpp - Huge meshes, real memory ===//
#include "codecs/vob/vxp/Operations.h"

#include "support/PeakResident.h"

#include <gtest/gtest.h>

namespace {

// Test that a mesh whose arrays exceed the layer's limit is refused before
// anything of its size is allocated.
TEST(ExportLayerMemory, HugeMeshAllocatesNothing) {
  const long before = vrdtest::peakResidentKiB();
  EXPECT_EQ(vxp::VXPMeshCreate(1u << 31, 1u << 31, true, 0), nullptr);
  EXPECT_EQ(vxp::VXPMeshCreate(0, 1u << 31, false, 0), nullptr);
  EXPECT_LT(vrdtest::peakResidentKiB() - before, 16 * 1024);
  EXPECT_EQ(vxp::liveObjectCount(), 0u);
}

} // namespace
