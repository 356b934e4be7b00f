//===- tests/core/encodeprep/EncodePreparatorTest.cpp - Interface --------===//
//
// The preparator's exported records: flag defaults and setters, pseudo shape
// ids and the getters of finalized instances.
//
//===----------------------------------------------------------------------===//
#include "vrdx/EncodePreparator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace {

using Flags = vrdx::EncodePreparator::PreparationFlags;
using Finalized = vrdx::EncodePreparator::FinalizedInstance;

// Reaches the fields of finalized instances the way the implementation does.
class InstanceWriter : public vrdx::EncodePreparator {
public:
  static FinalizedInstanceBase& fields(Finalized& instance) { return getBase(instance); }
};

// Test that default flags read back the documented defaults.
TEST(PreparationFlagsTest, DefaultsReadBack) {
  const Flags flags;
  EXPECT_FALSE(flags.instancing());
  EXPECT_EQ(flags.meshMerging(), vrdx::MeshMerging::BY_MATERIAL);
  EXPECT_EQ(flags.meshMerging(), 1);
  EXPECT_TRUE(flags.mergeByMaterial());
  EXPECT_FALSE(flags.cutoutTextures());
  EXPECT_FALSE(flags.createTextureAtlases());
  EXPECT_FALSE(flags.atlasRepeatingTextures());
  EXPECT_EQ(flags.maxAtlasDim(), 11);
  EXPECT_TRUE(flags.atlasAddWrapBorder());
  EXPECT_FALSE(flags.forceAtlasing());
  EXPECT_EQ(flags.maxTexSize(), 0u);
  EXPECT_FALSE(flags.triangulate());
  EXPECT_FALSE(flags.determineMeshProperties());
  EXPECT_TRUE(flags.mergeVertices());
  EXPECT_TRUE(flags.cleanupVertexNormals());
  EXPECT_TRUE(flags.cleanupUVs());
  EXPECT_EQ(flags.processVertexNormals(), vrdx::VertexNormalProcessor::PASS);
  EXPECT_EQ(flags.processHoles(), vrdx::HoleProcessor::PASS);
  EXPECT_EQ(flags.indexSharing(), 0);
  EXPECT_EQ(flags.mergeToleranceVertices(), 0.001f);
  EXPECT_EQ(flags.mergeToleranceNormals(), 0.001f);
  EXPECT_EQ(flags.mergeToleranceUVs(), 0.0001f);
  EXPECT_EQ(flags.offset()[0], 0.0);
  EXPECT_EQ(flags.offset()[1], 0.0);
  EXPECT_EQ(flags.offset()[2], 0.0);
}

// Test that chained setters store every field, that a copy takes them all and
// that both offset setters store three doubles.
TEST(PreparationFlagsTest, SettersChainAndCopiesKeepEveryField) {
  Flags flags;
  flags.instancing(true)
      .meshMerging(vrdx::MeshMerging::ALL)
      .cutoutTextures(true)
      .createTextureAtlases(true)
      .atlasRepeatingTextures(true)
      .maxAtlasDim(9)
      .atlasAddWrapBorder(false)
      .forceAtlasing(true)
      .maxTexSize(512)
      .triangulate(true)
      .determineMeshProperties(true)
      .mergeVertices(false)
      .cleanupVertexNormals(false)
      .cleanupUVs(false)
      .processVertexNormals(vrdx::VertexNormalProcessor::SET_ALL)
      .processHoles(vrdx::HoleProcessor::HOLES_AS_FACES)
      .indexSharing(Flags::IndexSharing(7))
      .mergeToleranceVertices(0.5f)
      .mergeToleranceNormals(0.25f)
      .mergeToleranceUVs(0.125f)
      .offset(1.5, -2.0, 1e6);
  Flags copy;
  copy = flags;
  for (const Flags* f : {&flags, &copy}) {
    EXPECT_TRUE(f->instancing());
    EXPECT_EQ(f->meshMerging(), vrdx::MeshMerging::ALL);
    EXPECT_TRUE(f->cutoutTextures());
    EXPECT_TRUE(f->createTextureAtlases());
    EXPECT_TRUE(f->atlasRepeatingTextures());
    EXPECT_EQ(f->maxAtlasDim(), 9);
    EXPECT_FALSE(f->atlasAddWrapBorder());
    EXPECT_TRUE(f->forceAtlasing());
    EXPECT_EQ(f->maxTexSize(), 512u);
    EXPECT_TRUE(f->triangulate());
    EXPECT_TRUE(f->determineMeshProperties());
    EXPECT_FALSE(f->mergeVertices());
    EXPECT_FALSE(f->cleanupVertexNormals());
    EXPECT_FALSE(f->cleanupUVs());
    EXPECT_EQ(f->processVertexNormals(), vrdx::VertexNormalProcessor::SET_ALL);
    EXPECT_EQ(f->processHoles(), vrdx::HoleProcessor::HOLES_AS_FACES);
    EXPECT_EQ(f->indexSharing(), 7);
    EXPECT_EQ(f->mergeToleranceVertices(), 0.5f);
    EXPECT_EQ(f->mergeToleranceNormals(), 0.25f);
    EXPECT_EQ(f->mergeToleranceUVs(), 0.125f);
    EXPECT_EQ((std::vector<double>(f->offset(), f->offset() + 3)), (std::vector<double>{1.5, -2.0, 1e6}));
  }
  // The copy owns its offset: changing the source leaves it alone.
  const double xyz[3] = {7.0, 8.0, 9.0};
  flags.offset(xyz);
  EXPECT_EQ((std::vector<double>(flags.offset(), flags.offset() + 3)), (std::vector<double>{7.0, 8.0, 9.0}));
  EXPECT_EQ(copy.offset()[0], 1.5);
}

// Test that mergeByMaterial is a view of meshMerging in both directions.
TEST(PreparationFlagsTest, MergeByMaterialFollowsMeshMerging) {
  struct Case {
    vrdx::MeshMerging::Action before;
    bool set;
    vrdx::MeshMerging::Action after;
  };
  const Case cases[] = {
      {vrdx::MeshMerging::ALL, false, vrdx::MeshMerging::NONE},
      {vrdx::MeshMerging::ALL, true, vrdx::MeshMerging::BY_MATERIAL},
      {vrdx::MeshMerging::NONE, true, vrdx::MeshMerging::BY_MATERIAL},
      {vrdx::MeshMerging::BY_MATERIAL, false, vrdx::MeshMerging::NONE},
  };
  for (const Case& c : cases) {
    Flags flags;
    flags.meshMerging(c.before).mergeByMaterial(c.set);
    EXPECT_EQ(flags.meshMerging(), c.after) << c.before << " " << c.set;
  }
  for (const auto merging : {vrdx::MeshMerging::NONE, vrdx::MeshMerging::ALL})
    EXPECT_FALSE(Flags().meshMerging(merging).mergeByMaterial()) << merging;
}

// Test that pseudo shape ids count down from 0xFFFFFFFE and wrap modulo 2^32.
TEST(EncodePreparatorTest, PseudoShapeIdsCountDownAndWrap) {
  const struct {
    size_t index;
    uint32_t id;
  } cases[] = {{0, 0xFFFFFFFEu}, {1, 0xFFFFFFFDu}, {4294967294u, 0u}, {size_t(4294967296u), 0xFFFFFFFEu}};
  for (const auto& c : cases)
    EXPECT_EQ(vrdx::EncodePreparator::getInitialShapePseudoShapeId(c.index), c.id) << c.index;
}

// Test the exported constants.
TEST(EncodePreparatorTest, Constants) {
  EXPECT_EQ(vrdx::EncodePreparator::IDENTITY, (std::vector<double>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
  EXPECT_EQ(Finalized::NO_INITIAL_SHAPE_INDEX, 0xFFFFFFFFu);
  EXPECT_EQ(Finalized::NO_SHAPE_ID, 0xFFFFFFFFu);
  EXPECT_EQ(Finalized::NO_PROTOTYPE_INDEX, -1);
}

// Test that a default instance is empty and that null names read as one
// shared empty string.
TEST(FinalizedInstanceTest, DefaultInstanceAndNullNames) {
  const Finalized instance;
  EXPECT_EQ(instance.getGeometry(), nullptr);
  EXPECT_TRUE(instance.getTransformation().empty());
  EXPECT_TRUE(instance.getMaterials().empty());
  EXPECT_EQ(instance.getReports(), nullptr);
  EXPECT_EQ(instance.getInitialShapeIndex(), 0u);
  EXPECT_EQ(instance.getShapeId(), 0u);
  EXPECT_EQ(instance.getPrototypeIndex(), 0);
  EXPECT_EQ(instance.getShapeName(), L"");
  EXPECT_EQ(instance.getInitialShapeName(), L"");
  const Finalized other;
  EXPECT_EQ(&instance.getShapeName(), &other.getInitialShapeName());
}

// Test that the getters answer what the preparator wrote, copies and moves
// carry every field, and the mesh-property tests read their own bit within
// the entries only.
TEST(FinalizedInstanceTest, GettersCopiesAndPropertyBits) {
  Finalized instance;
  auto& fields = InstanceWriter::fields(instance);
  fields.mTransformation = vrdx::EncodePreparator::IDENTITY;
  fields.mShapeName = std::make_shared<std::wstring>(L"Lot");
  fields.mInitialShapeName = std::make_shared<std::wstring>(L"parcel 7");
  fields.mInitialShapeIndex = 3;
  fields.mShapeId = 17;
  fields.mPrototypeIndex = 2;
  fields.mMeshProperties = {0u, 1u, 2u, 3u};

  Finalized copy(instance);
  Finalized moved(std::move(copy));
  for (const Finalized* f : {&instance, &moved}) {
    EXPECT_EQ(f->getShapeName(), L"Lot");
    EXPECT_EQ(f->getInitialShapeName(), L"parcel 7");
    EXPECT_EQ(f->getInitialShapeIndex(), 3u);
    EXPECT_EQ(f->getShapeId(), 17u);
    EXPECT_EQ(f->getPrototypeIndex(), 2);
    EXPECT_EQ(f->getTransformation(), vrdx::EncodePreparator::IDENTITY);
    const bool convex[] = {false, true, false, true, false, false};
    const bool planar[] = {false, false, true, true, false, false};
    for (size_t i = 0; i < 6; ++i) {
      EXPECT_EQ(f->allMeshFacesConvex(i), convex[i]) << i;
      EXPECT_EQ(f->allMeshFacesPlanar(i), planar[i]) << i;
    }
    EXPECT_FALSE(f->allMeshFacesConvex(std::numeric_limits<size_t>::max()));
  }
  // The name strings are shared, not duplicated.
  EXPECT_EQ(&instance.getShapeName(), &moved.getShapeName());
  EXPECT_FALSE(Finalized().allMeshFacesConvex(0));
  EXPECT_FALSE(Finalized().allMeshFacesPlanar(0));
}

} // namespace
