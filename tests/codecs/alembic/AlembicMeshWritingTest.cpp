//===- codecs/alembic/AlembicMeshWritingTest.cpp - Points and polygon meshes ===//
//
// The sample writers of the Alembic encoder over meshes built with the
// extension API; every archive is read back by the walker and compared with
// the source meshes through vrdx::Mesh.
//
//===----------------------------------------------------------------------===//
#include "codecs/alembic/AlembicEncoder.h"
#include "codecs/alembic/AlembicEncoderContext.h"
#include "codecs/alembic/abcio/Schemas.h"

#include "AbcValues.h"
#include "codecs/common/InitializedRuntimeTest.h"
#include "vrdx/Mesh.h"
#include "vrdx/MeshBuilder.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <string>
#include <vector>

namespace {

using json = nlohmann::json;
using alembic::AlembicEncoderContext;
using MeshPtr = std::shared_ptr<vrdx::Mesh>;

class AlembicMeshWriting : public vrdtest::InitializedRuntimeTest {};

/// A quad strip of \p quads quads from x = \p x0; each corner has its own
/// normal; uv set s holds (s + corner / 10, face) for each listed set, and
/// the faces in \p bare have no coordinates in set 1.
MeshPtr quads(double x0, uint32_t quads, const std::vector<uint32_t>& sets, const std::set<uint32_t>& bare = {}) {
  vrdx::MeshBuilder b;
  uint32_t corner = 0;
  for (uint32_t q = 0; q < quads; ++q) {
    const double x = x0 + 2.0 * q;
    const double v[] = {x, 0, 0, x, 0, 1, x + 1, 0, 1, x + 1, 0, 0};
    b.addVertexCoords(v, 12);
    std::vector<uint32_t> indices, normals;
    std::vector<std::vector<uint32_t>> uvIndices(sets.empty() ? 0 : sets.back() + 1);
    for (uint32_t k = 0; k < 4; ++k, ++corner) {
      indices.push_back(4 * q + k);
      const double n[] = {0.1 * corner, 1, -0.1 * corner};
      normals.push_back(b.addNormalCoords(n));
      for (uint32_t s : sets) {
        if (s == 1 && bare.count(q) != 0)
          continue;
        const double uv[] = {s + corner / 10.0, static_cast<double>(q)};
        uvIndices[s].push_back(b.addUVCoords(s, uv));
      }
    }
    b.addFace(indices, {}, 0, normals, uvIndices);
  }
  return b.createShared();
}

struct Written {
  json mesh;
  std::set<int> sets;
};

Written writeMeshes(const std::vector<MeshPtr>& meshes) {
  Written written;
  const json top = vrdtest::writeAndWalk([&](const abcio::OObject& t) {
    abcio::OPolyMesh mesh(t, "m");
    written.sets = AlembicEncoderContext::writePolyMesh(mesh.getSchema(), meshes);
  });
  written.mesh = vrdtest::childObject(top, "m");
  return written;
}

const json& geom(const Written& w, const std::string& name) {
  return vrdtest::propertyAt(w.mesh["properties"], {".geom", name});
}

// Test the corner order against the source meshes: the quad 0, 1, 2, 3 of
// the second mesh after a mesh of 8 vertices becomes 11, 10, 9, 8, and its
// normals and every uv set follow the same reversed corners; a face without
// coordinates in a set the group uses gets (0, 0) at each corner.
TEST_F(AlembicMeshWriting, CornersAreReversedWithTheMeshOffset) {
  VRD_REQUIRE_PYTHON();
  const MeshPtr first = quads(0, 2, {0});
  const MeshPtr second = quads(10, 2, {0, 1, 2}, {1});
  ASSERT_EQ(first->getVertexCoords().size(), 24u);
  const Written w = writeMeshes({first, second});
  EXPECT_EQ(w.sets, (std::set<int>{0, 1, 2}));

  const auto counts = vrdtest::valuesOf<int32_t>(geom(w, ".faceCounts"));
  EXPECT_EQ(counts, (std::vector<int32_t>{4, 4, 4, 4}));
  const auto indices = vrdtest::valuesOf<int32_t>(geom(w, ".faceIndices"));
  ASSERT_EQ(indices.size(), 16u);
  EXPECT_EQ(std::vector<int32_t>(indices.begin() + 8, indices.begin() + 12), (std::vector<int32_t>{11, 10, 9, 8}));

  const auto positions = vrdtest::valuesOf<float>(geom(w, "P"));
  const auto normals = vrdtest::valuesOf<float>(geom(w, "N"));
  EXPECT_EQ(geom(w, "N")["metaData"]["geoScope"], "fvr");
  std::vector<std::vector<float>> uvs = {vrdtest::valuesOf<float>(geom(w, "uv"))};
  for (const char* name : {"uv1", "uv2"}) {
    const json& p = vrdtest::propertyAt(w.mesh["properties"], {".geom", ".arbGeomParams", name});
    EXPECT_EQ(p["kind"], "array") << name; // not indexed: no .vals/.indices compound
    EXPECT_EQ(p["pod"], "float32");
    EXPECT_EQ(p["extent"], 2);
    EXPECT_EQ(p["metaData"]["geoScope"], "fvr");
    EXPECT_FALSE(p["metaData"].contains("arrayExtent"));
    uvs.push_back(vrdtest::valuesOf<float>(p));
  }
  ASSERT_EQ(normals.size(), 3 * indices.size());
  for (const auto& list : uvs)
    ASSERT_EQ(list.size(), 2 * indices.size());

  size_t corner = 0;
  uint32_t offset = 0;
  for (const MeshPtr& mesh : {first, second}) {
    for (uint32_t f = 0; f < mesh->getFaceCount(); ++f) {
      const uint32_t n = mesh->getFaceVertexCount(f);
      for (uint32_t k = n; k-- > 0; ++corner) {
        const uint32_t v = mesh->getFaceVertexIndices(f)[k];
        ASSERT_EQ(indices[corner], static_cast<int32_t>(offset + v));
        for (int c = 0; c < 3; ++c) {
          EXPECT_EQ(positions[3 * (offset + v) + c], static_cast<float>(mesh->getVertexCoords()[3 * v + c]));
          const uint32_t normal = mesh->getFaceVertexNormalIndices(f)[k];
          EXPECT_EQ(normals[3 * corner + c], static_cast<float>(mesh->getVertexNormalsCoords()[3 * normal + c]));
        }
        for (uint32_t s = 0; s < 3; ++s) {
          const bool has = s < mesh->getUVSetsCount() && mesh->getFaceUVCount(f, s) != 0;
          for (int c = 0; c < 2; ++c) {
            const float expected =
                has ? static_cast<float>(mesh->getUVCoords(s)[2 * mesh->getFaceUVIndices(f, s)[k] + c]) : 0.0f;
            EXPECT_EQ(uvs[s][2 * corner + c], expected) << "set " << s << " corner " << corner;
          }
        }
      }
    }
    offset += static_cast<uint32_t>(mesh->getVertexCoords().size() / 3);
  }
}

// Test which uv sets a group writes: only set 0 gives no arbitrary
// parameter, no uvs give none and an empty set; names "uv", "uv1", "uv4".
TEST_F(AlembicMeshWriting, UVSetsAndTheirNames) {
  VRD_REQUIRE_PYTHON();
  const Written only0 = writeMeshes({quads(0, 1, {0})});
  EXPECT_EQ(only0.sets, (std::set<int>{0}));
  EXPECT_TRUE(vrdtest::hasProperty(only0.mesh["properties"][0]["properties"], "uv"));
  EXPECT_FALSE(vrdtest::hasProperty(only0.mesh["properties"][0]["properties"], ".arbGeomParams"));

  const Written none = writeMeshes({quads(0, 1, {})});
  EXPECT_TRUE(none.sets.empty());
  EXPECT_FALSE(vrdtest::hasProperty(none.mesh["properties"][0]["properties"], "uv"));
  EXPECT_FALSE(vrdtest::hasProperty(none.mesh["properties"][0]["properties"], ".arbGeomParams"));

  const Written sparse = writeMeshes({quads(0, 1, {0, 4})});
  EXPECT_EQ(sparse.sets, (std::set<int>{0, 4}));
  EXPECT_EQ(
      vrdtest::propertyNames(vrdtest::propertyAt(sparse.mesh["properties"], {".geom", ".arbGeomParams"})["properties"]),
      (std::vector<std::string>{"uv4"}));

  EXPECT_EQ(AlembicEncoderContext::uvSetName(0), "uv");
  EXPECT_EQ(AlembicEncoderContext::uvSetName(1), "uv1");
  EXPECT_EQ(AlembicEncoderContext::uvSetName(4), "uv4");
}

// Test the points of a point mesh: each face gives its first vertex, also
// when later faces have more; ids count on over the group's meshes.
TEST_F(AlembicMeshWriting, PointsTakeEachFacesFirstVertex) {
  VRD_REQUIRE_PYTHON();
  vrdx::MeshBuilder b;
  const double v[] = {0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  b.addVertexCoords(v, 12);
  b.addFace({1}, {}, 0, {}, {});
  b.addFace({3, 0, 2}, {}, 0, {}, {});
  b.addFace({2}, {}, 0, {}, {});
  const MeshPtr points = b.createShared();
  json object;
  const json top = vrdtest::writeAndWalk([&](const abcio::OObject& t) {
    abcio::OPoints p(t, "dots");
    AlembicEncoderContext::writePoints(p.getSchema(), {points, points});
  });
  object = vrdtest::childObject(top, "dots");
  const auto positions = vrdtest::valuesOf<float>(vrdtest::propertyAt(object["properties"], {".geom", "P"}));
  const std::vector<float> once = {1, 2, 3, 7, 8, 9, 4, 5, 6};
  std::vector<float> twice = once;
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(positions, twice);
  EXPECT_EQ(vrdtest::valuesOf<uint64_t>(vrdtest::propertyAt(object["properties"], {".geom", ".pointIds"})),
            (std::vector<uint64_t>{0, 1, 2, 3, 4, 5}));
  const auto bounds = vrdtest::valuesOf<double>(vrdtest::propertyAt(object["properties"], {".geom", ".selfBnds"}));
  EXPECT_EQ(bounds, (std::vector<double>{0, 0, 0, 7, 8, 9}));
}

// Test the polygon total: summed in 64 bits and held at the int32 maximum
// instead of wrapping to a negative count.
TEST(AlembicStatistics, PolygonTotalDoesNotWrap) {
  EXPECT_EQ(alembic::AlembicEncoder::sumPolygonCounts({4, 6, 2}), 12);
  EXPECT_EQ(alembic::AlembicEncoder::sumPolygonCounts({}), 0);
  const int32_t big = std::numeric_limits<int32_t>::max();
  EXPECT_EQ(alembic::AlembicEncoder::sumPolygonCounts({big, big, 5}), big);
  EXPECT_EQ(alembic::AlembicEncoder::sumPolygonCounts({big - 1, 1}), big);
}

} // namespace
