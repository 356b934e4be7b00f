//===- tests/core/shapeviews/DebugDumpsSharedTest.cpp - Through the shared core ===//
//
// Links the real shared library, as a plug-in does: the dumps need nothing
// but the core's exported symbols.
//
//===----------------------------------------------------------------------===//
#include "vrdx/BoundingBox.h"
#include "vrdx/DebugUtils.h"
#include "vrdx/Geometry.h"
#include "vrdx/Mesh.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

namespace {

// Test that toGeometry and the geometry and mesh forms are exported: the
// box geometry's form is its one mesh's form.
TEST(DebugDumpsShared, BoxGeometryThroughTheSharedCore) {
  const std::shared_ptr<vrdx::Geometry> geometry =
      vrdx::DebugUtils::toGeometry(vrdx::BoundingBox({0, 0, 0}, {1, 2, 3}), L"");
  ASSERT_NE(geometry, nullptr);
  ASSERT_EQ(geometry->getMeshes().size(), 1u);
  std::wostringstream whole;
  vrdx::DebugUtils::dump(whole, *geometry);
  std::wostringstream mesh;
  vrdx::DebugUtils::dump(mesh, *geometry->getMeshes().front());
  EXPECT_EQ(whole.str(), mesh.str());
  EXPECT_EQ(whole.str().rfind(L"Mesh 'BoundingBoxMesh'\n    faceCount    : ", 0), 0u) << whole.str();
}

} // namespace
