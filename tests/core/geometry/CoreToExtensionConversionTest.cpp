//===- tests/core/geometry/CoreToExtensionConversionTest.cpp - Core meshes outward ===//
#include "core/geometry/CoreMeshConversion.h"
#include "core/geometry/GeometryConversion.h"
#include "core/geometry/HoleGroupIndex.h"

#include "ConversionTestSupport.h"
#include "core/materials/MaterialImpl.h"
#include "core/materials/MaterialObjectSupport.h"
#include "core/meshes/MeshTestSupport.h"
#include "support/Thrown.h"
#include "util/RuntimeErrorST.h"
#include "vrdx/Material.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <typeinfo>

namespace {

using vrdtest::Coords;
using vrdtest::makeProxy;
using vrdtest::redMaterial;
using vrdtest::run;
using Indices = std::vector<uint32_t>;

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new vrdtest::BuiltinShaderEnvironment);

const util::Vector3<double> kNoOffset(0.0, 0.0, 0.0);

// A row of n unit squares in the plane y = 0, each with vertices of its own.
util::Mesh* squareRow(const std::string& name, uint32_t n) {
  Coords coords;
  std::vector<util::MeshFace> faces;
  for (uint32_t i = 0; i < n; ++i) {
    const double x = 2.0 * i;
    coords.insert(coords.end(), {{x, 0, 0}, {x, 0, 1}, {x + 1, 0, 1}, {x + 1, 0, 0}});
    faces.emplace_back(util::IndexList{4 * i, 4 * i + 1, 4 * i + 2, 4 * i + 3}, util::Vector3<double>(0, 1, 0));
  }
  return new util::Mesh(name, coords, faces);
}

std::vector<std::shared_ptr<vrdx::Mesh>> convert(const GeometryAssetProxyRef& proxy,
                                                 const TextureRegionsPerMesh& regions = {},
                                                 const util::Vector3<double>& offset = kNoOffset,
                                                 const MaterialCache* cache = nullptr) {
  std::vector<std::shared_ptr<vrdx::Mesh>> meshes;
  convertCoreGeometryToMeshes(proxy, regions, offset, meshes, cache);
  return meshes;
}

// Test that uv sets end at the last set with coordinates, absent sets in
// between give null runs, regions arrive without the default one, and the
// offset moves every vertex.
TEST(CoreToExtensionConversion, UVSetsRegionsAndOffset) {
  util::Mesh* mesh = squareRow("row", 2);
  mesh->mUVSets[0] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  mesh->mUVSets[2] = {{0, 0}, {0, .5}, {.5, .5}, {.5, 0}};
  const uint32_t uvs[] = {0, 1, 2, 3};
  mesh->mFaces[0].mIndexLayers.setLayer(0, uvs, 4);
  mesh->mFaces[0].mIndexLayers.setLayer(2, uvs, 4);
  mesh->mFaces[1].mIndexLayers.setLayer(2, uvs, 4);
  TextureRegionsPerMesh regions(1);
  regions[0].resize(3);
  regions[0][0] = {{0, 0, 1, 1, .25, .25, .75, .75}, {1, 0}};
  regions[0][2] = {{0, 0, 1, 1}, {0, 0}};

  const auto meshes = convert(makeProxy("gap", {mesh}), regions, util::Vector3<double>(10, 20, 30));

  ASSERT_EQ(1u, meshes.size());
  const vrdx::Mesh& m = *meshes[0];
  EXPECT_EQ(L"row", m.getName());
  ASSERT_EQ(3u, m.getUVSetsCount());
  EXPECT_EQ((Indices{0, 1, 2, 3}), run(m.getFaceUVIndices(0, 0), m.getFaceUVCount(0, 0)));
  EXPECT_EQ(0u, m.getFaceUVCount(1, 0));
  for (uint32_t f = 0; f < 2; ++f) {
    EXPECT_EQ(nullptr, m.getFaceUVIndices(f, 1)) << f;
    EXPECT_EQ((Indices{0, 1, 2, 3}), run(m.getFaceUVIndices(f, 2), m.getFaceUVCount(f, 2))) << f;
  }
  EXPECT_EQ(std::vector<double>({0, 0, 1, 1, .25, .25, .75, .75}), m.getTextureRegions(0));
  EXPECT_EQ(1u, m.getFaceTextureRegionIndex(0, 0));
  EXPECT_EQ(0u, m.getFaceTextureRegionIndex(1, 0));
  EXPECT_EQ(std::vector<double>({0, 0, 1, 1}), m.getTextureRegions(2));
  const std::vector<double>& coords = m.getVertexCoords();
  ASSERT_EQ(24u, coords.size());
  EXPECT_EQ((std::vector<double>{10, 20, 30, 10, 20, 31, 11, 20, 31}),
            std::vector<double>(coords.begin(), coords.begin() + 9));
}

// Test that runs give per-face material indices, a cache maps one value to
// one object across meshes, and a value missing from the cache aborts
// without appending anything.
TEST(CoreToExtensionConversion, MaterialRunsAndCache) {
  const util::Material a = redMaterial(0.1), b = redMaterial(0.2), c = redMaterial(0.3);
  util::Mesh* first = squareRow("first", 12);
  first->setMaterials({a, b, c}, {0, 4, 9});
  util::Mesh* second = squareRow("second", 1);
  second->setMaterial(b);
  const GeometryAssetProxyRef proxy = makeProxy("gap", {first, second});

  const auto plain = convert(proxy);
  ASSERT_EQ(2u, plain.size());
  EXPECT_EQ((Indices{0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2}), plain[0]->getFaceMaterialIndices());
  ASSERT_EQ(3u, plain[0]->getMaterials().size());
  EXPECT_TRUE(vrdtest::valueOf(*plain[0]->getMaterials()[1]) == b);
  EXPECT_NE(plain[0]->getMaterials()[1], plain[1]->getMaterials()[0]);

  MaterialCache cache;
  for (const util::Material& m : {a, b, c})
    cache[m] = std::make_shared<vrdx::MaterialImpl>(m);
  const auto cached = convert(proxy, {}, kNoOffset, &cache);
  ASSERT_EQ(2u, cached.size());
  EXPECT_EQ(cache[b], cached[0]->getMaterials()[1]);
  EXPECT_EQ(cache[b], cached[1]->getMaterials()[0]);
  EXPECT_EQ(cache[c], cached[0]->getMaterials()[2]);

  cache.erase(c);
  std::vector<std::shared_ptr<vrdx::Mesh>> meshes;
  EXPECT_EQ("convertCoreGeometryToMeshes: material cache did not contain all materials as expected, aborting.",
            vrdtest::thrownText<util::RuntimeErrorST>(
                [&] { convertCoreGeometryToMeshes(proxy, {}, kNoOffset, meshes, &cache); }));
  EXPECT_TRUE(meshes.empty());
}

// Test that line and point meshes warn and become faces of two and one
// corners with material 0, and that a mesh without records is skipped with
// a debug record naming it.
TEST(CoreToExtensionConversion, LinesPointsAndEmptyMeshes) {
  const Coords coords = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  const std::vector<util::MeshFace> lines = {{0, 1, {0, 1, 0}}, {1, 2, {1, 0, 0}}};
  const std::vector<util::MeshFace> points = {{2, {0, 1, 0}}};
  util::Mesh* lineMesh = new util::Mesh("lines", coords, lines, {}, redMaterial(0.5));
  util::Mesh* pointMesh = new util::Mesh("points", coords, {}, points, redMaterial(0.5));
  util::Mesh* empty = new util::Mesh("empty");

  vrdtest::RecordingLogHandler handler;
  std::vector<std::shared_ptr<vrdx::Mesh>> meshes;
  {
    vrdtest::ScopedLogHandler scope(handler);
    meshes = convert(makeProxy("gap", {empty, lineMesh, pointMesh}));
  }

  ASSERT_EQ(2u, meshes.size());
  EXPECT_EQ((Indices{2, 2}), meshes[0]->getFaceVertexCounts());
  EXPECT_EQ((Indices{0, 1, 1, 2}), run(meshes[0]->getFaceVertexIndices(0), 4));
  EXPECT_EQ((Indices{1}), meshes[1]->getFaceVertexCounts());
  for (const auto& mesh : meshes) {
    EXPECT_EQ(Indices(mesh->getFaceCount(), 0), mesh->getFaceMaterialIndices());
    EXPECT_EQ(0u, mesh->getUVSetsCount());
  }
  const std::wstring warning =
      L"convertCoreGeometryToMeshes() : vertex/edge faces encountered, ignoring material details!";
  EXPECT_EQ(std::vector<std::wstring>({warning, warning}), vrdtest::textsAt(handler, vrd::LOG_WARNING));
  EXPECT_EQ(std::vector<std::wstring>({L"GeometryImpl::GeometryImpl() : mesh with no faces encountered, ignoring. "
                                       L"[mesh 'empty', 0 of 3 of GAP 'gap']"}),
            vrdtest::textsAt(handler, vrd::LOG_DEBUG));
}

// Test that hole groups become the faces' hole lists wherever the groups
// stand, and that a hole naming no face is refused.
TEST(CoreToExtensionConversion, Holes) {
  util::Mesh* mesh = squareRow("row", 4);
  mesh->mHoles = {2, 3, util::kNoIndex, 0, 1, util::kNoIndex};
  const auto meshes = convert(makeProxy("gap", {mesh}));
  ASSERT_EQ(1u, meshes.size());
  EXPECT_EQ((Indices{1, 0, 1, 0}), meshes[0]->getFaceHolesCounts());
  EXPECT_EQ((Indices{1}), run(meshes[0]->getFaceHolesIndices(0), 1));
  EXPECT_EQ((Indices{3}), run(meshes[0]->getFaceHolesIndices(2), 1));
  EXPECT_EQ(0, meshes[0]->getFaceEncirclingFace(1));

  util::Mesh* broken = squareRow("broken", 2);
  broken->mHoles = {0, 9, util::kNoIndex};
  const GeometryAssetProxyRef proxy = makeProxy("gap", {broken});
  EXPECT_EQ("illegal hole index.", vrdtest::thrownText<std::runtime_error>([&] { convert(proxy); }));
}

// The search the index replaces: from the start of the list to the first
// group whose first entry is the face.
std::vector<uint32_t> searchFromStart(const util::IndexList& holes, uint32_t face) {
  for (size_t k = 0; k < holes.size();) {
    size_t j = k + 1;
    while (j < holes.size() && holes[j] != util::kNoIndex)
      ++j;
    if (holes[k] == face)
      return std::vector<uint32_t>(holes.begin() + k + 1, holes.begin() + j);
    k = j + 1;
  }
  return {};
}

// Test that the one-pass index answers what a search from the start
// answers, and counts what the kernel's hole count gives, on random lists
// with repeated groups, empty groups, a missing last terminator and groups
// of faces that do not exist.
TEST(CoreToExtensionConversion, HoleIndexAnswersTheSearchFromTheStart) {
  std::mt19937 random(20261217);
  std::uniform_int_distribution<uint32_t> entry(0, 8);
  std::uniform_int_distribution<size_t> length(0, 14);
  const uint32_t faceCount = 6;
  for (int round = 0; round < 2000; ++round) {
    util::Mesh mesh("m");
    for (size_t i = length(random); i > 0; --i) {
      const uint32_t e = entry(random);
      mesh.mHoles.push_back(e >= 7 ? util::kNoIndex : e);
    }
    const HoleGroupIndex index(mesh.mHoles, faceCount);
    for (uint32_t f = 0; f < faceCount; ++f) {
      uint32_t count = 0;
      const uint32_t* holes = index.findHoles(f, count);
      ASSERT_EQ(searchFromStart(mesh.mHoles, f), run(holes, count)) << "round " << round << " face " << f;
      ASSERT_EQ(mesh.getHoleCount(f), count) << "round " << round << " face " << f;
    }
  }
}

// A core mesh of random records: faces of 1 to 6 corners (or lines and
// points), normal indices on some faces, uv layers of some sets on some
// faces, hole groups, material runs.
util::Mesh randomMesh(std::mt19937& random, bool withLinesAndPoints) {
  auto below = [&](uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(random); };
  util::Mesh mesh("random");
  const uint32_t vertexCount = 3 + below(12);
  for (uint32_t v = 0; v < vertexCount; ++v)
    mesh.mVertexCoords.emplace_back(below(100) * 0.5, below(100) * 0.25, below(100) * 0.125);
  const bool withNormals = below(2) == 0;
  for (uint32_t n = 0; withNormals && n < 4; ++n)
    mesh.mVertexNormals.emplace_back(n == 0 ? 1.0 : 0.0, n == 0 ? 0.0 : 1.0, 0.0);
  for (uint32_t k = 0; k < 4; ++k)
    if (below(2) == 0)
      mesh.mUVSets[k].resize(1 + below(6));
  const uint32_t faceCount = 1 + below(8);
  for (uint32_t f = 0; f < faceCount; ++f) {
    util::MeshFace face;
    const uint32_t corners = 3 + below(4);
    for (uint32_t c = 0; c < corners; ++c)
      face.mVertexIndices.push_back(below(vertexCount));
    if (withNormals && below(2) == 0)
      for (uint32_t c = 0; c < corners; ++c)
        face.mNormalIndices.push_back(below(4));
    for (uint32_t k = 0; k < 4; ++k)
      if (!mesh.mUVSets[k].empty() && below(2) == 0) {
        face.mIndexLayers.addLayer(k, corners);
        for (uint32_t c = 0; c < corners; ++c)
          face.mIndexLayers.at(k, c) = below(static_cast<uint32_t>(mesh.mUVSets[k].size()));
      }
    mesh.mFaces.push_back(face);
  }
  for (uint32_t g = below(3); g > 0; --g) {
    mesh.mHoles.push_back(below(faceCount));
    for (uint32_t h = below(3); h > 0; --h)
      mesh.mHoles.push_back(below(faceCount));
    mesh.mHoles.push_back(util::kNoIndex);
  }
  if (below(2) == 0)
    mesh.setMaterials({redMaterial(0.1), redMaterial(0.2), redMaterial(0.3)}, {0, below(faceCount), below(faceCount)});
  for (uint32_t r = withLinesAndPoints ? below(4) : 0; r > 0; --r) {
    util::MeshFace record;
    record.mVertexIndices = {below(vertexCount)};
    if (below(2) == 0)
      record.mVertexIndices.push_back(below(vertexCount));
    if (withNormals && below(2) == 0)
      record.mNormalIndices.assign(record.mVertexIndices.size(), below(4));
    (record.mVertexIndices.size() == 2 ? mesh.mLines : mesh.mPoints).push_back(record);
  }
  return mesh;
}

std::vector<UVSetTextureRegions> randomRegions(std::mt19937& random, uint32_t faceCount) {
  auto below = [&](uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(random); };
  std::vector<UVSetTextureRegions> regions(below(4));
  for (UVSetTextureRegions& set : regions) {
    const uint32_t count = 1 + below(3);
    for (uint32_t r = 0; r < count; ++r)
      set.regionCoords.insert(set.regionCoords.end(), {0.0, 0.0, 0.5 + r, 1.0});
    for (uint32_t f = below(faceCount + 1); f > 0; --f)
      set.faceRegionIndices.push_back(below(count));
  }
  return regions;
}

// Test that laying the arrays out directly gives the very payload the
// builder makes of the same data, on random meshes (lines, points, holes,
// runs, regions, uv sets with gaps); meshes the builder would refuse or
// repair take its way in both calls.
TEST(CoreToExtensionConversion, DirectLayoutEqualsTheBuilder) {
  std::mt19937 random(44);
  int direct = 0;
  for (int round = 0; round < 500; ++round) {
    const util::Mesh mesh = randomMesh(random, round % 3 == 0);
    const std::vector<UVSetTextureRegions> regions = randomRegions(random, static_cast<uint32_t>(mesh.mFaces.size()));
    const std::vector<std::shared_ptr<vrdx::Material>> materials(
        std::max<size_t>(1, mesh.mMaterials.size()), std::make_shared<vrdx::MaterialImpl>(redMaterial(0.5)));
    const util::Vector3<double> offset(1, 2, 3);
    auto convertWith = [&](bool directLayout, std::string& error) -> std::shared_ptr<vrdx::Mesh> {
      try {
        return convertCoreMesh(mesh, offset, &regions, materials, directLayout);
      } catch (const std::exception& e) {
        error = e.what();
        return nullptr;
      }
    };
    std::string builderError, directError;
    const std::shared_ptr<vrdx::Mesh> viaBuilder = convertWith(false, builderError);
    const std::shared_ptr<vrdx::Mesh> laidOut = convertWith(true, directError);
    ASSERT_EQ(builderError, directError) << round;
    if (!viaBuilder)
      continue;
    const vrdx::Mesh::Payload& a = vrdtest::payloadOf(*viaBuilder);
    const vrdx::Mesh::Payload& b = vrdtest::payloadOf(*laidOut);
    direct += typeid(*laidOut) != typeid(*viaBuilder); // the builder's own mesh class otherwise
    ASSERT_EQ(a.mName, b.mName) << round;
    ASSERT_EQ(a.mCoordArrays, b.mCoordArrays) << round;
    ASSERT_EQ(a.mIndexArrays, b.mIndexArrays) << round;
    ASSERT_EQ(a.mCountArrays, b.mCountArrays) << round;
    ASSERT_EQ(a.mOffsetArrays, b.mOffsetArrays) << round;
    ASSERT_EQ(a.mEncirclingFaces, b.mEncirclingFaces) << round;
    ASSERT_EQ(a.mMaterials, b.mMaterials) << round;
    ASSERT_EQ(a.mBoundingBox.getMin(), b.mBoundingBox.getMin()) << round;
    ASSERT_EQ(a.mBoundingBox.getMax(), b.mBoundingBox.getMax()) << round;
  }
  EXPECT_GT(direct, 100);
}

} // namespace
