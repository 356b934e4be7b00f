//===- tests/core/geometry/GeometryBuilderSharedTest.cpp - Exported API ---===//
//
// The geometry builder as a plug-in reaches it: through the shared core.
//
//===----------------------------------------------------------------------===//
#include "vrdx/GeometryBuilder.h"

#include "vrdx/BoundingBox.h"
#include "vrdx/Mesh.h"
#include "vrdx/MeshBuilder.h"
#include "vrdx/URI.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// Test that a geometry built through the exported builder carries its mesh,
// URI, box and attributes, and that the builder's exceptions cross the
// library boundary as the standard types.
TEST(GeometryBuilderSharedTest, BuildsThroughTheSharedCore) {
  vrdx::MeshBuilder meshBuilder;
  meshBuilder.addVertexCoords({0, 0, 0, 0, 0, 2, 3, 0, 2});
  meshBuilder.addFace({0, 1, 2}, {}, 0, {}, {});
  const std::shared_ptr<vrdx::Mesh> mesh = meshBuilder.createSharedAndReset();

  vrdx::GeometryBuilder builder;
  EXPECT_THROW(builder.createShared(), std::range_error);
  EXPECT_THROW(builder.addMesh(nullptr), std::invalid_argument);
  EXPECT_EQ(builder.addMesh(mesh), 0u);
  builder.setURI(vrdx::URI::create(L"file:/shared.obj"));
  builder.setFloat(L"height", 4.5);
  const std::shared_ptr<vrdx::Geometry> geometry = builder.createSharedAndReset();
  EXPECT_EQ(geometry->getMeshes(), std::vector<std::shared_ptr<vrdx::Mesh>>{mesh});
  EXPECT_EQ(geometry->getURI()->wstring(), L"file:/shared.obj");
  EXPECT_EQ(geometry->getBoundingBox().getMax(), (std::vector<double>{3, 0, 2}));
  EXPECT_EQ(geometry->getFloat(L"height"), 4.5);
  EXPECT_THROW(geometry->getInt(L"height"), std::invalid_argument);
  EXPECT_THROW(builder.setBlindData(L"blind", nullptr), std::runtime_error);
}

} // namespace
