//===- tests/core/encodeprep/EncodePreparatorSharedTest.cpp - Exported --===//
//
// The preparator as an encoder plug-in reaches it: through the shared core
// and the exported headers only.
//
//===----------------------------------------------------------------------===//
#include "vrdx/EncodePreparator.h"

#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/Init.h"
#include "vrd/InitialShape.h"
#include "vrd/InitialShapeBuilder.h"
#include "vrdx/BoundingBox.h"
#include "vrdx/DefaultNamePreparator.h"
#include "vrdx/Geometry.h"
#include "vrdx/Material.h"
#include "vrdx/Mesh.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Test that an initial shape's footprint goes through create, add, box and
// fetch: one triangulated result named after the initial shape, with its
// pseudo id, one material and the convex and planar bits.
TEST(EncodePreparatorShared, CreateAddAndFetchThroughTheSharedCore) {
  // Starts as an error so that the check below passes only if init itself wrote STATUS_OK.
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  const vrd::Object* handle = vrd::init(nullptr, 0, vrd::LOG_FATAL, &status);
  ASSERT_EQ(status, vrd::STATUS_OK);

  vrd::AttributeMapBuilder* attributes = vrd::AttributeMapBuilder::create();
  const vrd::AttributeMap* map = attributes->createAttributeMap();
  vrd::InitialShapeBuilder* builder = vrd::InitialShapeBuilder::create();
  // Four corners as x, y, z triples: a rectangle 3 wide in x and 2 deep in z, lying in the plane y
  // = 0. The 12 passed to setGeometry counts doubles, not corners.
  const double coords[] = {0, 0, 0, 0, 0, 2, 3, 0, 2, 3, 0, 0};
  const uint32_t indices[] = {0, 1, 2, 3};
  const uint32_t counts[] = {4};
  ASSERT_EQ(builder->setGeometry(coords, 12, indices, 4, counts, 1), vrd::STATUS_OK);
  ASSERT_EQ(builder->setAttributes(L"rules.srb", L"Lot", 0, L"parcel", map), vrd::STATUS_OK);
  const vrd::InitialShape* shape = builder->createInitialShape(&status);
  ASSERT_EQ(status, vrd::STATUS_OK);

  {
    // This block ends before the destroy calls below, so the preparator and its results are gone
    // while the initial shape and the library handle still exist. The names are declared first and
    // therefore outlive the preparator that was given them.
    vrdx::DefaultNamePreparator names;
    const auto preparator =
        vrdx::EncodePreparator::create(true, names, names.newNamespace(), names.newNamespace(), nullptr);
    preparator->add(nullptr, shape, 0);
    vrdx::BoundingBox box;
    preparator->getBoundingBox(box);
    // Largest value per axis over the four corners: x 3, y 0, z 2.
    EXPECT_EQ(box.getMax(), (std::vector<double>{3, 0, 2}));
    EXPECT_GT(preparator->estimateSize(true), 0u);

    std::vector<vrdx::EncodePreparator::FinalizedInstance> results;
    vrdx::EncodePreparator::PreparationFlags flags;
    // Triangulation accounts for the two faces expected below, and the convex and planar bits are
    // recorded only when asked for.
    flags.triangulate(true).determineMeshProperties(true);
    preparator->fetchFinalizedInstances(results, flags, nullptr);
    ASSERT_EQ(results.size(), 1u);
    const auto& result = results[0];
    EXPECT_EQ(result.getInitialShapeName(), L"parcel");
    EXPECT_EQ(result.getShapeName(), L"<none>");
    // Pseudo ids count down from 0xFFFFFFFE by initial shape index, so index 0 gives that value
    // itself.
    EXPECT_EQ(result.getShapeId(), 0xFFFFFFFEu);
    EXPECT_EQ(result.getInitialShapeIndex(), 0u);
    EXPECT_EQ(result.getTransformation(), vrdx::EncodePreparator::IDENTITY);
    ASSERT_EQ(result.getGeometry()->getMeshes().size(), 1u);
    EXPECT_EQ(result.getGeometry()->getMeshes()[0]->getFaceCount(), 2u);
    EXPECT_EQ(result.getMaterials().size(), 1u);
    EXPECT_TRUE(result.allMeshFacesConvex(0));
    EXPECT_TRUE(result.allMeshFacesPlanar(0));
    // The result has one mesh, so index 1 is past the entries and reads as false.
    EXPECT_FALSE(result.allMeshFacesPlanar(1));
  }

  shape->destroy();
  builder->destroy();
  map->destroy();
  attributes->destroy();
  // The handle from init goes last, after every object created under it.
  handle->destroy();
}

} // namespace
