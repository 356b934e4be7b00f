//===- tests/core/encodeprep/MeshCleanupPipelineTest.cpp - Output meshes --===//
#include "core/encodeprep/MeshCleanupPipeline.h"

#include "core/geometry/ConversionTestSupport.h"
#include "core/logging/RecordingLogHandler.h"
#include "core/materials/MaterialImpl.h"
#include "core/materials/MaterialObjectSupport.h"
#include "support/AssimpMeshes.h"
#include "util/Mesh.h"
#include "vrdx/DefaultNamePreparator.h"
#include "vrdx/Geometry.h"
#include "vrdx/Mesh.h"
#include "vrdx/URI.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using Flags = vrdx::EncodePreparator::PreparationFlags;
using vrdtest::Coords;
using Indices = std::vector<uint32_t>;

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new vrdtest::BuiltinShaderEnvironment);

const wchar_t* const kTriangulateWarning =
    L"EncodePreparator::addMeshToResults() : vertex/edge mesh encountered, ignoring triangulate option!";

/// One preparator's worth of pipeline state and the results of its runs.
struct Pipeline {
  vrdx::TriangulatorHolder triangulator;
  vrdx::MeshPropertyMap properties;
  std::vector<std::shared_ptr<vrdx::Geometry>> results;

  /// The one mesh of the last result, or null when the run gave nothing.
  std::shared_ptr<vrdx::Mesh> run(util::Mesh mesh, const Flags& flags, vrdx::TextureRegionSets regions = {},
                                  const util::Vector3<double>& position = {0, 0, 0},
                                  const MaterialCache* cache = nullptr) {
    const size_t before = results.size();
    vrdx::addMeshToResults(std::make_unique<util::Mesh>(std::move(mesh)), std::move(regions), position, results, flags,
                           cache, triangulator, properties);
    if (results.size() == before)
      return nullptr;
    EXPECT_EQ(before + 1, results.size());
    EXPECT_EQ(1u, results.back()->getMeshes().size());
    return results.back()->getMeshes().front();
  }
};

/// Flags that change nothing but what a test turns on.
Flags quiet() {
  return Flags().mergeVertices(false).cleanupVertexNormals(false).cleanupUVs(false);
}

/// A mesh of one face per corner list (face normals computed), with uv sets
/// 0 and 1 holding each vertex's (x, z) at the same index as the vertex.
util::Mesh texturedMesh(const Coords& coords, const std::vector<Indices>& faces, const util::IndexList& holes = {}) {
  std::vector<util::MeshFace> records;
  for (const Indices& corners : faces) {
    util::MeshFace face(util::IndexList(corners.begin(), corners.end()));
    for (uint32_t k = 0; k < 2; ++k)
      face.mIndexLayers.setLayer(k, corners.data(), static_cast<uint32_t>(corners.size()));
    records.push_back(face);
  }
  util::Mesh mesh("textured", coords, records, holes);
  for (uint32_t k = 0; k < 2; ++k)
    for (const util::Vector3<double>& p : coords)
      mesh.mUVSets[k].emplace_back(p.x, p.z);
  mesh.updateFaceNormals();
  return mesh;
}

/// Region sets for uv sets 0 and 1: region r (1-based) of set k is
/// (r, k, r, k) after the default region; face f gets \p faceRegions[f].
vrdx::TextureRegionSets regionSets(const Indices& faceRegions) {
  vrdx::TextureRegionSets sets(2);
  uint32_t highest = 0;
  for (uint32_t r : faceRegions)
    highest = std::max(highest, r);
  for (uint32_t k = 0; k < 2; ++k) {
    sets[k].regionCoords = {0, 0, 1, 1};
    for (uint32_t r = 1; r <= highest; ++r)
      sets[k].regionCoords.insert(sets[k].regionCoords.end(), {double(r), double(k), double(r), double(k)});
    sets[k].faceRegionIndices = faceRegions;
  }
  return sets;
}

double faceMinX(const vrdx::Mesh& mesh, uint32_t f) {
  double lowest = HUGE_VAL;
  for (uint32_t i = 0; i < mesh.getFaceVertexCount(f); ++i)
    lowest = std::min(lowest, mesh.getVertexCoords()[3 * size_t(mesh.getFaceVertexIndices(f)[i])]);
  return lowest;
}

double faceCentroidX(const vrdx::Mesh& mesh, uint32_t f) {
  double sum = 0;
  const uint32_t n = mesh.getFaceVertexCount(f);
  for (uint32_t i = 0; i < n; ++i)
    sum += mesh.getVertexCoords()[3 * size_t(mesh.getFaceVertexIndices(f)[i])];
  return sum / n;
}

/// The area of the faces that are no holes, less the area of the holes,
/// for faces in the plane y = 0.
double areaInPlaneY(const vrdx::Mesh& mesh) {
  const std::vector<double>& v = mesh.getVertexCoords();
  double area = 0;
  for (uint32_t f = 0; f < mesh.getFaceCount(); ++f) {
    const uint32_t n = mesh.getFaceVertexCount(f);
    const uint32_t* c = mesh.getFaceVertexIndices(f);
    double twice = 0;
    for (uint32_t i = 0; i < n; ++i) {
      const size_t a = 3 * size_t(c[i]), b = 3 * size_t(c[(i + 1) % n]);
      twice += v[a] * v[b + 2] - v[b] * v[a + 2];
    }
    area += (mesh.getFaceEncirclingFace(f) < 0 ? 0.5 : -0.5) * std::fabs(twice);
  }
  return area;
}

// A 4 x 4 square at x 0..4 with a 2 x 2 hole, and a unit quad at x 10..11,
// all in the plane y = 0 facing up; regions 1 outer, 2 hole, 3 quad.
util::Mesh holedSquareAndQuad() {
  const Coords coords = {{0, 0, 0}, {0, 0, 4}, {4, 0, 4},  {4, 0, 0},  {1, 0, 1},  {3, 0, 1},
                         {3, 0, 3}, {1, 0, 3}, {10, 0, 0}, {10, 0, 1}, {11, 0, 1}, {11, 0, 0}};
  return texturedMesh(coords, {{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10, 11}}, {0, 1, util::kNoIndex});
}

// Test that triangulation replaces every polygon by triangles with the holes
// cut out and then ignores the hole option, while a mesh with lines keeps
// its lines, its faces and its holes, says so once and skips the hole step.
TEST(MeshCleanupPipeline, TriangulateOnlyMeshesWithoutLinesAndPoints) {
  vrdtest::RecordingLogHandler handler;
  vrdtest::ScopedLogHandler scope(handler);
  Pipeline pipeline;
  const Flags flags = quiet().triangulate(true).processHoles(vrdx::HoleProcessor::REMOVE_HOLES);

  const auto triangles = pipeline.run(holedSquareAndQuad(), flags);
  ASSERT_NE(nullptr, triangles);
  EXPECT_EQ(0u, triangles->getHolesCount());
  for (uint32_t f = 0; f < triangles->getFaceCount(); ++f)
    EXPECT_EQ(3u, triangles->getFaceVertexCount(f));
  EXPECT_DOUBLE_EQ(16.0 - 4.0 + 1.0, areaInPlaneY(*triangles));
  EXPECT_TRUE(vrdtest::textsAt(handler, vrd::LOG_WARNING).empty());

  util::Mesh withLine = holedSquareAndQuad();
  withLine.mLines.emplace_back(0, 8, util::Vector3<double>(0, 1, 0));
  const auto kept = pipeline.run(std::move(withLine), flags);
  ASSERT_NE(nullptr, kept);
  EXPECT_EQ((Indices{4, 4, 4, 2}), kept->getFaceVertexCounts());
  EXPECT_EQ(1u, kept->getFaceHolesCount(0));
  EXPECT_EQ(0, kept->getFaceEncirclingFace(1));

  util::Mesh lines("lines", Coords{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}},
                   {util::MeshFace(0, 1, {0, 1, 0}), util::MeshFace(1, 2, {0, 1, 0})}, {},
                   util::Material(util::Shader::getDefaultShader()));
  const auto lineMesh = pipeline.run(std::move(lines), flags);
  ASSERT_NE(nullptr, lineMesh);
  EXPECT_EQ((Indices{2, 2}), lineMesh->getFaceVertexCounts());

  // The conversion has its own warning for line records; only the
  // pipeline's counts here, once per mesh.
  size_t triangulateWarnings = 0;
  for (const std::wstring& text : vrdtest::textsAt(handler, vrd::LOG_WARNING))
    triangulateWarnings += text == kTriangulateWarning ? 1 : 0;
  EXPECT_EQ(2u, triangulateWarnings);
}

// Test each hole option on a mesh that is not triangulated: the faces that
// remain, the hole relation and the region of every face, which follows its
// face through removal and triangulation.
TEST(MeshCleanupPipeline, HoleOptionsKeepRegionsWithTheirFaces) {
  struct Case {
    vrdx::HoleProcessor::Action action;
    size_t faceCount;
    uint32_t holeEntries;
    double area;
  };
  const Case cases[] = {
      {vrdx::HoleProcessor::PASS, 3, 1, 13.0},
      {vrdx::HoleProcessor::TRIANGULATE_FACES_WITH_HOLES, 0, 0, 13.0},
      {vrdx::HoleProcessor::REMOVE_HOLES, 2, 0, 17.0},
      {vrdx::HoleProcessor::HOLES_AS_FACES, 3, 0, 21.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.action));
    Pipeline pipeline;
    const auto mesh = pipeline.run(holedSquareAndQuad(), quiet().processHoles(c.action), regionSets({1, 2, 3}));
    ASSERT_NE(nullptr, mesh);
    if (c.faceCount != 0) {
      EXPECT_EQ(c.faceCount, mesh->getFaceCount());
    }
    EXPECT_EQ(c.holeEntries, mesh->getHolesCount());
    EXPECT_DOUBLE_EQ(c.area, areaInPlaneY(*mesh));
    for (uint32_t k = 0; k < 2; ++k) {
      ASSERT_EQ(mesh->getFaceCount(), mesh->getFaceTextureRegionIndices(k).size());
      for (uint32_t f = 0; f < mesh->getFaceCount(); ++f) {
        const double minX = faceMinX(*mesh, f);
        const uint32_t expected = minX >= 10 ? 3u : (minX == 1 && mesh->getFaceVertexCount(f) == 4 ? 2u : 1u);
        EXPECT_EQ(expected, mesh->getFaceTextureRegionIndex(f, k)) << "face " << f;
      }
    }
  }
}

// Test that a face whose triangles partly collapse in the triangulator's
// clean-up (a hole corner 6e-4 from an outer corner) leaves the regions of
// the faces after it in place.
TEST(MeshCleanupPipeline, RegionsSurviveCollapsedTriangles) {
  const Coords coords = {{0, 0, 0}, {0, 0, 4}, {4, 0, 4},  {4, 0, 0},  {0.0005, 0, 0.0003}, {3, 0, 1},
                         {3, 0, 3}, {1, 0, 3}, {10, 0, 0}, {10, 0, 1}, {11, 0, 1},          {11, 0, 0}};
  Pipeline pipeline;
  const auto mesh =
      pipeline.run(texturedMesh(coords, {{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10, 11}}, {0, 1, util::kNoIndex}),
                   quiet().processHoles(vrdx::HoleProcessor::TRIANGULATE_FACES_WITH_HOLES), regionSets({1, 2, 3}));
  ASSERT_NE(nullptr, mesh);
  for (uint32_t k = 0; k < 2; ++k) {
    ASSERT_EQ(mesh->getFaceCount(), mesh->getFaceTextureRegionIndices(k).size());
    for (uint32_t f = 0; f < mesh->getFaceCount(); ++f) {
      EXPECT_EQ(faceMinX(*mesh, f) >= 10 ? 3u : 1u, mesh->getFaceTextureRegionIndex(f, k)) << "face " << f;
    }
  }
}

// Test that the region lists lose the faces welding removes and follow
// triangulation: a quad that welds away between two kept quads.
TEST(MeshCleanupPipeline, RegionListsFollowWeldingAndTriangulation) {
  const Coords coords = {{0, 0, 0},           {0, 0, 1},      {1, 0, 1},  {1, 0, 0},  {5, 0, 5},  {5, 0, 5.0004},
                         {5.0004, 0, 5.0004}, {5.0004, 0, 5}, {10, 0, 0}, {10, 0, 1}, {11, 0, 1}, {11, 0, 0}};
  const std::vector<Indices> faces = {{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10, 11}};
  for (const bool triangulate : {false, true}) {
    SCOPED_TRACE(triangulate);
    Pipeline pipeline;
    const auto mesh = pipeline.run(texturedMesh(coords, faces), quiet().mergeVertices(true).triangulate(triangulate),
                                   regionSets({1, 2, 3}));
    ASSERT_NE(nullptr, mesh);
    EXPECT_EQ(triangulate ? 4u : 2u, mesh->getFaceCount());
    for (uint32_t k = 0; k < 2; ++k) {
      ASSERT_EQ(mesh->getFaceCount(), mesh->getFaceTextureRegionIndices(k).size());
      for (uint32_t f = 0; f < mesh->getFaceCount(); ++f) {
        EXPECT_EQ(faceCentroidX(*mesh, f) > 5 ? 3u : 1u, mesh->getFaceTextureRegionIndex(f, k)) << "face " << f;
      }
    }
  }
}

} // namespace

namespace {

// Two unit quads side by side facing up (+y); only the first names normals,
// one tilted normal for all four corners.
util::Mesh quadsWithPartialNormals() {
  util::Mesh mesh =
      texturedMesh({{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}, {2, 0, 1}, {2, 0, 0}}, {{0, 1, 2, 3}, {3, 2, 4, 5}});
  mesh.mVertexNormals = {util::Vector3<double>(0.6, 0.8, 0)};
  mesh.mFaces[0].mNormalIndices = {0, 0, 0, 0};
  return mesh;
}

/// The normal of every corner of every face, (0, 0, 0) for a corner without.
std::vector<std::vector<double>> cornerNormals(const vrdx::Mesh& mesh) {
  std::vector<std::vector<double>> normals;
  const std::vector<double>& coords = mesh.getVertexNormalsCoords();
  for (uint32_t f = 0; f < mesh.getFaceCount(); ++f)
    for (uint32_t i = 0; i < mesh.getFaceVertexCount(f); ++i) {
      if (mesh.getFaceVertexNormalCount(f) == 0) {
        normals.push_back({0, 0, 0});
        continue;
      }
      const size_t n = 3 * size_t(mesh.getFaceVertexNormalIndices(f)[i]);
      normals.push_back({coords[n], coords[n + 1], coords[n + 2]});
    }
  return normals;
}

// Test each normal option on a mesh whose first face has normals and whose
// second has none, with the normal welding on: what each corner ends with.
TEST(MeshCleanupPipeline, NormalOptions) {
  const std::vector<double> none = {0, 0, 0}, tilted = {0.6, 0.8, 0}, up = {0, 1, 0};
  struct Case {
    vrdx::VertexNormalProcessor::Action action;
    std::vector<double> first, second;
    size_t normalCount;
  };
  const Case cases[] = {
      {vrdx::VertexNormalProcessor::PASS, tilted, none, 1},
      {vrdx::VertexNormalProcessor::DELETE, none, none, 0},
      {vrdx::VertexNormalProcessor::SET_MISSING, tilted, up, 2},
      {vrdx::VertexNormalProcessor::SET_ALL, up, up, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.action));
    Pipeline pipeline;
    const auto mesh =
        pipeline.run(quadsWithPartialNormals(), quiet().cleanupVertexNormals(true).processVertexNormals(c.action));
    ASSERT_NE(nullptr, mesh);
    std::vector<std::vector<double>> expected(4, c.first);
    expected.insert(expected.end(), 4, c.second);
    EXPECT_EQ(expected, cornerNormals(*mesh));
    EXPECT_EQ(3 * c.normalCount, mesh->getVertexNormalsCoords().size());
  }
}

/// Whether every corner of every face of \p mesh uses its vertex index in
/// uv set \p k.
bool uvIndicesShared(const vrdx::Mesh& mesh, uint32_t k) {
  for (uint32_t f = 0; f < mesh.getFaceCount(); ++f)
    for (uint32_t i = 0; i < mesh.getFaceVertexCount(f); ++i)
      if (mesh.getFaceUVIndices(f, k)[i] != mesh.getFaceVertexIndices(f)[i])
        return false;
  return true;
}

// Test the index-sharing bits on two quads that share an edge but not its
// uvs (a seam in both uv sets), without normals: bit 2 unifies uv set 0,
// 2 and 4 together every set, 4 alone nothing, and no normals appear.
TEST(MeshCleanupPipeline, IndexSharing) {
  util::Mesh seam =
      texturedMesh({{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}, {2, 0, 1}, {2, 0, 0}}, {{0, 1, 2, 3}, {3, 2, 4, 5}});
  for (uint32_t k = 0; k < 2; ++k) {
    // The second quad's copy of the shared edge has uvs of its own.
    seam.mUVSets[k].emplace_back(5.0, 5.0);
    seam.mUVSets[k].emplace_back(6.0, 6.0);
    seam.mFaces[1].mIndexLayers.at(k, 0) = 6;
    seam.mFaces[1].mIndexLayers.at(k, 1) = 7;
  }
  struct Case {
    int32_t sharing;
    size_t vertexCount;
    bool set0Shared, set1Shared;
  };
  const Case cases[] = {{0, 6, false, false}, {4, 6, false, false}, {2, 8, true, false}, {7, 8, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sharing);
    Pipeline pipeline;
    const auto mesh = pipeline.run(seam, quiet().indexSharing(Flags::IndexSharing(c.sharing)));
    ASSERT_NE(nullptr, mesh);
    EXPECT_EQ(3 * c.vertexCount, mesh->getVertexCoords().size());
    EXPECT_EQ(c.set0Shared, uvIndicesShared(*mesh, 0));
    EXPECT_EQ(c.set1Shared, uvIndicesShared(*mesh, 1));
    EXPECT_TRUE(mesh->getVertexNormalsCoords().empty());
    EXPECT_EQ(0u, mesh->getFaceVertexNormalCount(0));
  }
}

// Test that with normals bit 1 makes every corner's normal index its vertex
// index, and bit 4 adds nothing to it.
TEST(MeshCleanupPipeline, NormalIndexSharing) {
  for (const int32_t sharing : {1, 5}) {
    SCOPED_TRACE(sharing);
    Pipeline pipeline;
    const auto mesh =
        pipeline.run(quadsWithPartialNormals(), quiet()
                                                    .processVertexNormals(vrdx::VertexNormalProcessor::SET_MISSING)
                                                    .indexSharing(Flags::IndexSharing(sharing)));
    ASSERT_NE(nullptr, mesh);
    for (uint32_t f = 0; f < mesh->getFaceCount(); ++f)
      for (uint32_t i = 0; i < mesh->getFaceVertexCount(f); ++i)
        EXPECT_EQ(mesh->getFaceVertexIndices(f)[i], mesh->getFaceVertexNormalIndices(f)[i]);
    EXPECT_FALSE(uvIndicesShared(*mesh, 0));
  }
}

/// A mesh of one face per corner list, face normals computed, no uvs.
util::Mesh plainMesh(const Coords& coords, const std::vector<Indices>& faces, const util::IndexList& holes = {}) {
  std::vector<util::MeshFace> records;
  for (const Indices& corners : faces)
    records.emplace_back(util::IndexList(corners.begin(), corners.end()));
  util::Mesh mesh("plain", coords, records, holes);
  mesh.updateFaceNormals();
  return mesh;
}

util::Mesh convexQuad() {
  return plainMesh({{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}}, {{0, 1, 2, 3}});
}

util::Mesh concaveL() {
  return plainMesh({{0, 0, 0}, {0, 0, 2}, {1, 0, 2}, {1, 0, 1}, {2, 0, 1}, {2, 0, 0}}, {{0, 1, 2, 3, 4, 5}});
}

// Test the convex and planar bits: recorded for the result's mesh only when
// asked for, from the mesh as the pipeline leaves it.
TEST(MeshCleanupPipeline, MeshProperties) {
  struct Case {
    const char* name;
    util::Mesh mesh;
    bool triangulate;
    uint32_t bits;
  };
  util::Mesh bent = convexQuad();
  // One corner 0.01 high: about 0.57 degrees out of the plane.
  bent.mVertexCoords[2].y = 0.01;
  bent.updateFaceNormals();
  const Case cases[] = {
      {"triangles", concaveL(), true, 3},
      {"convex quad", convexQuad(), false, 3},
      {"concave L", concaveL(), false, 2},
      {"non-planar quad", bent, false, 1},
      {"kept hole",
       plainMesh({{0, 0, 0}, {0, 0, 4}, {4, 0, 4}, {4, 0, 0}, {1, 0, 1}, {3, 0, 1}, {3, 0, 3}, {1, 0, 3}},
                 {{0, 1, 2, 3}, {4, 5, 6, 7}}, {0, 1, util::kNoIndex}),
       false, 2},
      {"lines",
       util::Mesh("lines", Coords{{0, 0, 0}, {1, 0, 0}}, {util::MeshFace(0, 1, {0, 1, 0})}, {},
                  util::Material(util::Shader::getDefaultShader())),
       false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pipeline pipeline;
    if (!c.triangulate) {
      EXPECT_EQ(c.bits, vrdx::computeMeshProperties(c.mesh));
    }
    const auto mesh = pipeline.run(c.mesh, quiet().triangulate(c.triangulate).determineMeshProperties(true));
    ASSERT_NE(nullptr, mesh);
    EXPECT_EQ(c.bits, pipeline.properties.lookup(mesh.get()));
    EXPECT_EQ(1u, pipeline.properties.size());

    const auto unrecorded = pipeline.run(c.mesh, quiet().triangulate(c.triangulate));
    EXPECT_EQ(0u, pipeline.properties.lookup(unrecorded.get()));
    EXPECT_EQ(1u, pipeline.properties.size());
  }
}

// Test that the bits of a mesh made where a released one lived are its own:
// fifty rounds alternating a convex quad and a concave L, each result
// released before the next run, as merged results are between fetches.
TEST(MeshCleanupPipeline, PropertiesOfAReusedAddressAreTheNewMeshs) {
  Pipeline pipeline;
  const Flags flags = quiet().determineMeshProperties(true);
  for (int round = 0; round < 50; ++round) {
    const bool convex = round % 2 == 0;
    const auto mesh = pipeline.run(convex ? convexQuad() : concaveL(), flags);
    ASSERT_NE(nullptr, mesh);
    EXPECT_EQ(convex ? 3u : 2u, pipeline.properties.lookup(mesh.get())) << "round " << round;
    pipeline.results.clear();
  }
  // A mesh without bits of its own, wherever it lives, reads none.
  const auto unrecorded = pipeline.run(convexQuad(), quiet());
  EXPECT_EQ(0u, pipeline.properties.lookup(unrecorded.get()));
}

// Test that the tolerances are the flags' floats widened: 0.001f is a little
// above 0.001 and 0.0001f a little below 0.0001, and welding is decided by
// the widened values.
TEST(MeshCleanupPipeline, TolerancesAreTheWidenedFloats) {
  struct Case {
    double vertexGap, uvGap;
    size_t vertexCount, uvCount;
  };
  const Case cases[] = {
      {0.00100000002, 0.00009999999, 4, 4},
      {0.0010000001, 0.0001, 5, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vertexGap);
    // Two triangles sharing the edge 0-1; the second has its own copy of
    // vertex 1, c.vertexGap away, and its own uv there, c.uvGap away.
    util::Mesh mesh =
        texturedMesh({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {c.vertexGap, 0, 1}, {-1, 0, 0}}, {{0, 1, 2}, {0, 4, 3}});
    for (uint32_t k = 0; k < 2; ++k)
      mesh.mUVSets[k][3] = util::Vector2<double>(c.uvGap, 1.0);
    for (uint32_t k = 0; k < 2; ++k)
      mesh.mUVSets[k][1] = util::Vector2<double>(0.0, 1.0);
    Pipeline pipeline;
    const auto result = pipeline.run(std::move(mesh), Flags());
    ASSERT_NE(nullptr, result);
    EXPECT_EQ(3 * c.vertexCount, result->getVertexCoords().size());
    EXPECT_EQ(2 * c.uvCount, result->getUVCoords(0).size());
  }
}

// Test the result's geometry: named after the mesh, moved by the position,
// its material the cache's object when a cache is given and a new one
// otherwise; and that a mesh the pipeline empties gives nothing, silently.
TEST(MeshCleanupPipeline, GeometryOfTheResult) {
  Pipeline pipeline;
  util::Mesh quad = convexQuad();
  quad.mName = "wall";
  quad.setMaterial(vrdtest::redMaterial(0.5));
  MaterialCache cache;
  const auto cached = std::make_shared<vrdx::MaterialImpl>(quad.mMaterial);
  cache.emplace(quad.mMaterial, cached);

  const auto withCache = pipeline.run(quad, quiet(), {}, {100, 200, 300}, &cache);
  ASSERT_NE(nullptr, withCache);
  EXPECT_EQ(L"wall", pipeline.results.back()->getURI()->wstring());
  EXPECT_EQ(L"wall", withCache->getName());
  EXPECT_EQ((std::vector<double>{100, 200, 300, 100, 200, 301, 101, 200, 301, 101, 200, 300}),
            withCache->getVertexCoords());
  ASSERT_EQ(1u, withCache->getMaterials().size());
  EXPECT_EQ(cached, withCache->getMaterials()[0]);

  const auto withoutCache = pipeline.run(quad, quiet());
  ASSERT_NE(nullptr, withoutCache);
  ASSERT_EQ(1u, withoutCache->getMaterials().size());
  EXPECT_NE(cached, withoutCache->getMaterials()[0]);
  EXPECT_EQ(quad.mMaterial, vrdtest::valueOf(*withoutCache->getMaterials()[0]));

  vrdtest::RecordingLogHandler handler;
  vrdtest::ScopedLogHandler scope(handler);
  // Every corner within the tolerance of the others: the face welds away.
  const auto speck = plainMesh({{0, 0, 0}, {0, 0, 0.0004}, {0.0004, 0, 0.0004}, {0.0004, 0, 0}}, {{0, 1, 2, 3}});
  EXPECT_EQ(nullptr, pipeline.run(speck, Flags().triangulate(true)));
  EXPECT_EQ(nullptr, pipeline.run(util::Mesh("empty"), Flags()));
  EXPECT_EQ(2u, pipeline.results.size());
  EXPECT_TRUE(handler.records().empty());
}

// Test that the preparator's triangulator is made on first use by either
// triangulating step and then kept.
TEST(MeshCleanupPipeline, OneTriangulatorMadeOnFirstUse) {
  Pipeline pipeline;
  pipeline.run(holedSquareAndQuad(), quiet());
  EXPECT_FALSE(pipeline.triangulator.hasTriangulator());
  pipeline.run(holedSquareAndQuad(), quiet().processHoles(vrdx::HoleProcessor::TRIANGULATE_FACES_WITH_HOLES));
  ASSERT_TRUE(pipeline.triangulator.hasTriangulator());
  util::Triangulator* first = &pipeline.triangulator.getOrCreateTriangulator();
  pipeline.run(concaveL(), quiet().triangulate(true));
  EXPECT_EQ(first, &pipeline.triangulator.getOrCreateTriangulator());
}

/// Legalizes mesh names by turning blanks into "-" and records the kinds it
/// is asked for; uniquifies like the core's preparator.
class BlankFreeNamePreparator : public vrdx::DefaultNamePreparator {
public:
  void legalize(std::wstring& name, uint32_t entityKind) const override {
    mKinds.push_back(entityKind);
    if (entityKind == 1)
      std::replace(name.begin(), name.end(), L' ', L'-');
  }
  mutable std::vector<uint32_t> mKinds;
};

// Test that mesh names are legalized as meshes and made unique in the mesh
// namespace through their wide form, invalid UTF-8 dropped.
TEST(MeshCleanupPipeline, PrepareMeshName) {
  BlankFreeNamePreparator names;
  const auto meshNamespace = names.newNamespace();
  const struct {
    std::string in, out;
  } cases[] = {
      {"wall", "wall"},
      {"wall", "wall_1"},
      {"front wall", "front-wall"},
      {"T\xC3\xBCr", "T\xC3\xBCr"},
      {"a\xFF"
       "b",
       "ab"},
      {"", "unnamed"},
  };
  for (const auto& c : cases) {
    util::Mesh mesh(c.in);
    vrdx::prepareMeshName(mesh, names, meshNamespace);
    EXPECT_EQ(c.out, mesh.mName);
  }
  EXPECT_EQ(Indices(std::size(cases), 1u), names.mKinds);
}

} // namespace

namespace {

double triangleArea3d(const vrdx::Mesh& mesh, uint32_t f) {
  const std::vector<double>& v = mesh.getVertexCoords();
  const uint32_t* c = mesh.getFaceVertexIndices(f);
  const util::Vector3<double> a(v[3 * size_t(c[0])], v[3 * size_t(c[0]) + 1], v[3 * size_t(c[0]) + 2]);
  const util::Vector3<double> b(v[3 * size_t(c[1])], v[3 * size_t(c[1]) + 1], v[3 * size_t(c[1]) + 2]);
  const util::Vector3<double> d(v[3 * size_t(c[2])], v[3 * size_t(c[2]) + 1], v[3 * size_t(c[2]) + 2]);
  return 0.5 * (b - a).cross(d - a).length();
}

// Test the pipeline on the meshes of a model nobody here wrote (libassimp
// reads it): triangulated without welding every mesh keeps its area and
// material; with welding, normals for every face and every index shared,
// each corner's normal and uv index is its vertex index and every mesh is
// convex and planar.
TEST(MeshCleanupPipeline, MeshesOfARealModel) {
  std::string path;
  VRD_REQUIRE_ASSIMP_MODEL(path, "OBJ/spider.obj");
  const std::vector<std::unique_ptr<util::Mesh>> meshes = vrdtest::loadMeshesWithAssimp(path);
  ASSERT_GE(meshes.size(), 10u);
  Pipeline pipeline;
  const Flags unwelded = quiet().triangulate(true);
  const Flags cleaned = Flags()
                            .triangulate(true)
                            .processVertexNormals(vrdx::VertexNormalProcessor::SET_ALL)
                            .indexSharing(Flags::IndexSharing(7))
                            .determineMeshProperties(true);
  for (const std::unique_ptr<util::Mesh>& source : meshes) {
    SCOPED_TRACE(source->mName);
    const auto plain = pipeline.run(*source, unwelded);
    ASSERT_NE(nullptr, plain);
    double area = 0;
    for (uint32_t f = 0; f < plain->getFaceCount(); ++f)
      area += triangleArea3d(*plain, f);
    EXPECT_NEAR(source->getArea(), area, 1e-9 * source->getArea());
    ASSERT_EQ(1u, plain->getMaterials().size());
    EXPECT_EQ(source->mMaterial, vrdtest::valueOf(*plain->getMaterials()[0]));

    const auto mesh = pipeline.run(*source, cleaned);
    ASSERT_NE(nullptr, mesh);
    EXPECT_LE(mesh->getFaceCount(), plain->getFaceCount());
    EXPECT_EQ(3u, pipeline.properties.lookup(mesh.get()));
    for (uint32_t f = 0; f < mesh->getFaceCount(); ++f) {
      ASSERT_EQ(3u, mesh->getFaceVertexCount(f));
      ASSERT_EQ(3u, mesh->getFaceVertexNormalCount(f));
      for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(mesh->getFaceVertexIndices(f)[i], mesh->getFaceVertexNormalIndices(f)[i]);
        if (mesh->getUVSetsCount() > 0) {
          EXPECT_EQ(mesh->getFaceVertexIndices(f)[i], mesh->getFaceUVIndices(f, 0)[i]);
        }
      }
    }
  }
}

} // namespace
