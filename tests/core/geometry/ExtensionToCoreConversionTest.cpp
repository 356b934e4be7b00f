//===- tests/core/geometry/ExtensionToCoreConversionTest.cpp - Meshes into the core ===//
#include "core/geometry/GeometryConversion.h"

#include "ConversionTestSupport.h"
#include "core/materials/MaterialImpl.h"
#include "core/materials/MaterialObjectSupport.h"
#include "core/meshes/MeshTestSupport.h"
#include "support/Thrown.h"
#include "util/SimpleTexture.h"
#include "util/Texture.h"
#include "util/TextureInfoHeader.h"
#include "vrdx/MeshBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

using vrdtest::Coords;
using vrdtest::redMaterial;
using vrdtest::textsAt;
using Indices = std::vector<uint32_t>;
using MeshList = std::vector<std::shared_ptr<vrdx::Mesh>>;

const auto* const gExtensionToCoreEnvironment =
    ::testing::AddGlobalTestEnvironment(new vrdtest::BuiltinShaderEnvironment);

std::shared_ptr<vrdx::Material> wrap(const util::Material& material) {
  return std::make_shared<vrdx::MaterialImpl>(material);
}

const util::Mesh& onlyMesh(const GeometryAssetProxyRef& proxy) {
  EXPECT_EQ(1u, proxy->mMeshes.size());
  return *proxy->mMeshes.at(0);
}

Indices indices(const util::IndexList& list) {
  return Indices(list.begin(), list.end());
}

Indices layer(const util::MeshFace& face, uint32_t k) {
  Indices values;
  for (uint32_t i = 0; i < face.mIndexLayers.mCount && face.mIndexLayers.hasLayer(k); ++i)
    values.push_back(face.mIndexLayers.at(k, i));
  return values;
}

// Two squares side by side in the plane y = 0 sharing an edge, facing up.
void addTwoSquares(vrdx::MeshBuilder& builder) {
  builder.addVertexCoords({0, 0, 0, 0, 0, 1, 1, 0, 1, 1, 0, 0, 2, 0, 1, 2, 0, 0});
}

// Test that a face without normal indices in a mesh with normals gets one
// new normal of its own, a face without uvs of a set gets one shared (0, 0),
// and each repair is reported once, normals first.
TEST(ExtensionToCoreConversion, MissingNormalsAndTextureCoordinates) {
  vrdx::MeshBuilder builder;
  builder.setName(L"m");
  addTwoSquares(builder);
  builder.addVertexCoords({5, 0, 0, 5, 0, 1, 6, 0, 1});
  builder.addNormalCoords({0, 1, 0});
  builder.addUVCoords(0, {0, 0, 0, 1, 1, 1, 1, 0});
  builder.addFace({0, 1, 2, 3}, {}, 0, {0, 0, 0, 0}, {{0, 1, 2, 3}});
  builder.addFace({3, 2, 4, 5}, {}, 0, {}, {});
  builder.addFace({6, 7, 8}, {}, 0, {}, {});
  std::wstring messages;
  const GeometryAssetProxyRef proxy =
      convertMeshesToCoreGeometry(L"g", {builder.createSharedAndReset()}, nullptr, &messages, nullptr, true);

  EXPECT_EQ(L"Missing vertex normals were set to face normal.\nMissing texture coordinates were set to (0,0).\n",
            messages);
  const util::Mesh& mesh = onlyMesh(proxy);
  ASSERT_EQ(3u, mesh.mVertexNormals.size());
  EXPECT_EQ((Indices{1, 1, 1, 1}), indices(mesh.mFaces[1].mNormalIndices));
  EXPECT_EQ((Indices{2, 2, 2}), indices(mesh.mFaces[2].mNormalIndices));
  EXPECT_DOUBLE_EQ(1.0, std::fabs(mesh.mVertexNormals[2].y));
  ASSERT_EQ(5u, mesh.mUVSets[0].size());
  EXPECT_EQ(0.0, mesh.mUVSets[0][4].x);
  EXPECT_EQ(0.0, mesh.mUVSets[0][4].y);
  EXPECT_EQ((Indices{4, 4, 4, 4}), layer(mesh.mFaces[1], 0));
  EXPECT_EQ((Indices{4, 4, 4}), layer(mesh.mFaces[2], 0));
  EXPECT_EQ((Indices{0, 1, 2, 3}), layer(mesh.mFaces[0], 0));
}

// Test the normal a two-corner face gets: from its vertex normals when it
// has them, else perpendicular to the line towards up (x for vertical
// lines), and up for lines too short to have a direction.
TEST(ExtensionToCoreConversion, LineNormals) {
  struct Case {
    const char* what;
    std::vector<double> end;
    bool withNormals;
    util::Vector3<double> expected;
  };
  const double h = std::sqrt(0.5);
  const Case cases[] = {
      {"along y", {0, 2, 0}, false, {1, 0, 0}},
      {"along x", {3, 0, 0}, false, {0, 1, 0}},
      {"diagonal", {1, 1, 0}, false, {-h, h, 0}},
      {"shorter than 0.0008", {0.0005, 0, 0.0005}, false, {0, 1, 0}},
      {"with vertex normals", {3, 0, 0}, true, {h, h, 0}},
  };
  for (const Case& c : cases) {
    vrdx::MeshBuilder builder;
    builder.addVertexCoords({0, 0, 0});
    builder.addVertexCoords(c.end);
    std::vector<uint32_t> normals;
    if (c.withNormals) {
      builder.addNormalCoords({1, 0, 0, 0, 1, 0});
      normals = {0, 1};
    }
    builder.addFace({0, 1}, {}, 0, normals, {});
    const GeometryAssetProxyRef proxy =
        convertMeshesToCoreGeometry(L"g", {builder.createSharedAndReset()}, nullptr, nullptr, nullptr, false);
    const util::Mesh& mesh = onlyMesh(proxy);
    ASSERT_EQ(1u, mesh.mLines.size()) << c.what;
    EXPECT_NEAR(c.expected.x, mesh.mLines[0].mNormal.x, 1e-12) << c.what;
    EXPECT_NEAR(c.expected.y, mesh.mLines[0].mNormal.y, 1e-12) << c.what;
    EXPECT_NEAR(c.expected.z, mesh.mLines[0].mNormal.z, 1e-12) << c.what;
  }
}

// Test which records a mesh of mixed corner counts keeps: lines alone make a
// line mesh without normals and uvs, lines with points are refused, and
// polygons with lines keep only the polygons.
TEST(ExtensionToCoreConversion, LinesPointsAndPolygons) {
  vrdx::MeshBuilder lines;
  lines.setName(L"m");
  lines.addVertexCoords({0, 0, 0, 1, 0, 0, 1, 1, 0});
  lines.addNormalCoords({0, 1, 0});
  lines.addUVCoords(0, {0, 0});
  lines.addFace({0, 1}, {}, 0, {0, 0}, {{0, 0}});
  lines.addFace({1, 2}, {}, 0, {0, 0}, {{0, 0}});
  vrdx::MeshBuilder mixed(lines);
  mixed.addFace({2}, {}, 0, {}, {});

  const GeometryAssetProxyRef lineProxy =
      convertMeshesToCoreGeometry(L"g", {lines.createSharedAndReset()}, nullptr, nullptr, nullptr, true);
  const util::Mesh& lineMesh = onlyMesh(lineProxy);
  EXPECT_EQ(2u, lineMesh.mLines.size());
  EXPECT_TRUE(lineMesh.mFaces.empty());
  EXPECT_TRUE(lineMesh.mVertexNormals.empty());
  EXPECT_TRUE(lineMesh.mUVSets[0].empty());
  EXPECT_TRUE(lineMesh.mLines[0].mNormalIndices.empty());

  const MeshList mixedMeshes = {mixed.createSharedAndReset()};
  EXPECT_EQ("Mesh m contains mixed components (0 faces, 2 lines, 1 points), not supported.",
            vrdtest::thrownText<std::runtime_error>(
                [&] { convertMeshesToCoreGeometry(L"g", mixedMeshes, nullptr, nullptr, nullptr, true); }));

  vrdx::MeshBuilder polygons;
  polygons.setName(L"m");
  for (uint32_t i = 0; i < 5; ++i) {
    polygons.addVertexCoords({2.0 * i, 0, 0, 2.0 * i, 0, 1, 2.0 * i + 1, 0, 1});
    polygons.addFace({3 * i, 3 * i + 1, 3 * i + 2}, {}, 0, {}, {});
  }
  polygons.addFace({0, 4}, {}, 0, {}, {});
  std::wstring messages;
  const GeometryAssetProxyRef proxy =
      convertMeshesToCoreGeometry(L"g", {polygons.createSharedAndReset()}, nullptr, &messages, nullptr, true);
  const std::wstring contained = L"mesh 'm': contained 5 faces, 1 lines and 0 points - only faces are kept.\n";
  EXPECT_EQ(contained, messages.substr(0, contained.size()));
  EXPECT_EQ(5u, onlyMesh(proxy).mFaces.size());
  EXPECT_TRUE(onlyMesh(proxy).mLines.empty());
}

// Test that a hole of another material is kept, with the warning logged and
// appended.
TEST(ExtensionToCoreConversion, HoleOfAnotherMaterial) {
  vrdx::MeshBuilder builder;
  builder.setName(L"m");
  builder.addVertexCoords({0, 0, 0, 0, 0, 4, 4, 0, 4, 4, 0, 0, 1, 0, 1, 3, 0, 1, 3, 0, 3, 1, 0, 3});
  builder.addMaterials({wrap(redMaterial(0.1)), wrap(redMaterial(0.2))});
  builder.addFace({0, 1, 2, 3}, {1}, 0, {}, {});
  builder.addFace({4, 5, 6, 7}, {}, 1, {}, {});
  vrdtest::RecordingLogHandler handler;
  std::wstring messages;
  GeometryAssetProxyRef proxy;
  {
    vrdtest::ScopedLogHandler scope(handler);
    proxy = convertMeshesToCoreGeometry(L"g", {builder.createSharedAndReset()}, nullptr, &messages, nullptr, true);
  }
  const std::wstring warning = L"mesh 'm': face 0 has a hole 1 but materials differ. Can lead to incorrect hole "
                               L"handling.\n";
  EXPECT_EQ(std::vector<std::wstring>{warning}, textsAt(handler, vrd::LOG_WARNING));
  EXPECT_EQ(warning, messages);
  EXPECT_EQ((Indices{0, 1, util::kNoIndex}), indices(onlyMesh(proxy).mHoles));
  EXPECT_EQ(2u, onlyMesh(proxy).mMaterials.size());
}

// A storage object with a header of any pixel format.
class FormatTexture : public util::Texture {
public:
  explicit FormatTexture(int32_t format) : Texture(L"odd", true, makeHeader(format)) {}
  std::shared_ptr<const util::Datablock> getData() const override { return {}; }

private:
  static std::shared_ptr<const util::Datablock> makeHeader(int32_t format) {
    std::unique_ptr<uint8_t[]> header = util::TextureInfoHeader::createDefault();
    util::TextureInfoHeader::writeI32(header.get(), util::TextureInfoHeader::FORMAT, format);
    return std::make_shared<util::UInt8ArrayDatablock>(header.release(), util::TextureInfoHeader::SIZE);
  }
};

std::shared_ptr<const util::Texture> pixelTexture(const std::wstring& name, int32_t format) {
  const size_t bytes = format == 5 ? 4 : format == 4 ? 4 : format == 3 ? 3 : format;
  return std::make_shared<util::SimpleTexture>(name, 1, 1, format, new uint8_t[bytes]());
}

// Test which colour maps also become the opacity map: those with alpha, not
// over a valid opacity map of the material's own; an unknown pixel format is
// refused.
TEST(ExtensionToCoreConversion, ColourMapsWithAlphaBecomeOpacityMaps) {
  const uint64_t diffuseKey = util::BuiltinShaderKeyIds[util::ROW_DIFFUSEMAP];
  const uint64_t opacityKey = util::BuiltinShaderKeyIds[util::ROW_OPACITYMAP];
  const std::shared_ptr<const util::Texture> ownOpacity = pixelTexture(L"own.png", 1);
  struct Case {
    const char* what;
    std::shared_ptr<const util::Texture> diffuse;
    bool withOpacity;
    bool becomesOpacity;
  };
  const Case cases[] = {
      {"GREY8", pixelTexture(L"d.png", 1), false, false},
      {"GREY16", pixelTexture(L"d.png", 2), false, false},
      {"RGB8", pixelTexture(L"d.png", 3), false, false},
      {"RGBA8", pixelTexture(L"d.png", 4), false, true},
      {"FLOAT32", pixelTexture(L"d.png", 5), false, true},
      {"RGBA8 over own", pixelTexture(L"d.png", 4), true, false},
      {"unknown format", std::make_shared<FormatTexture>(9), false, false},
  };
  for (const Case& c : cases) {
    util::Material material(util::Shader::getDefaultShader());
    material.setTextureArrayItem(diffuseKey, 0, c.diffuse, L"textures/d.png");
    if (c.withOpacity)
      material.setTextureArrayItem(opacityKey, 0, ownOpacity, L"own.png");
    vrdx::MeshBuilder builder;
    addTwoSquares(builder);
    builder.addMaterial(wrap(material));
    builder.addFace({0, 1, 2, 3}, {}, 0, {}, {});
    const MeshList meshes = {builder.createSharedAndReset()};
    if (std::string(c.what) == "unknown format") {
      EXPECT_EQ("invalid pixel format", vrdtest::thrownText<std::invalid_argument>([&] {
                  convertMeshesToCoreGeometry(L"g", meshes, nullptr, nullptr, nullptr, true);
                }));
      continue;
    }
    const GeometryAssetProxyRef proxy = convertMeshesToCoreGeometry(L"g", meshes, nullptr, nullptr, nullptr, true);
    const util::Material& result = onlyMesh(proxy).mMaterial;
    uint64_t count = 0;
    const std::shared_ptr<const util::Texture>* opacity = result.findTextures(opacityKey, &count);
    ASSERT_NE(nullptr, opacity) << c.what;
    const std::shared_ptr<const util::Texture> expected = c.becomesOpacity ? c.diffuse
                                                          : c.withOpacity  ? ownOpacity
                                                                           : nullptr;
    if (expected) {
      EXPECT_EQ(expected, opacity[0]) << c.what;
      EXPECT_EQ(c.becomesOpacity ? L"textures/d.png" : L"own.png", result.findStrings(opacityKey)[0]) << c.what;
    } else {
      EXPECT_TRUE(!opacity[0] || !opacity[0]->isValid()) << c.what;
    }
  }
}

// Test that faces naming different materials with equal own values share a
// run even when the materials' defaults differ, and that a new value starts
// a run.
TEST(ExtensionToCoreConversion, RunsCompareOwnValuesOnly) {
  const util::Material before = redMaterial(0.1);
  const util::detail::MaterialHandle saved = util::detail::getDefaultValueSet();
  util::Material otherDefaults(util::Shader::getDefaultShader());
  otherDefaults.setFloat(util::BuiltinShaderKeyIds[util::ROW_OPACITY], 0.5);
  util::detail::installDefaultValueSet(otherDefaults.getValuesHandle());
  const util::Material after = redMaterial(0.1);
  util::detail::installDefaultValueSet(saved);
  ASSERT_FALSE(before == after);

  vrdx::MeshBuilder builder;
  for (uint32_t i = 0; i < 3; ++i)
    builder.addVertexCoords({2.0 * i, 0, 0, 2.0 * i, 0, 1, 2.0 * i + 1, 0, 1});
  builder.addMaterials({wrap(before), wrap(after), wrap(redMaterial(0.7))});
  builder.addFace({0, 1, 2}, {}, 0, {}, {});
  builder.addFace({3, 4, 5}, {}, 1, {}, {});
  builder.addFace({6, 7, 8}, {}, 2, {}, {});
  const GeometryAssetProxyRef proxy =
      convertMeshesToCoreGeometry(L"g", {builder.createSharedAndReset()}, nullptr, nullptr, nullptr, true);
  const util::Mesh& mesh = onlyMesh(proxy);
  ASSERT_EQ(2u, mesh.mMaterials.size());
  EXPECT_EQ((Indices{0, 2}), indices(mesh.mMaterialStarts));
  EXPECT_TRUE(mesh.mMaterials[0] == before);
  EXPECT_TRUE(mesh.mMaterials[1].getValuesHandle() == redMaterial(0.7).getValuesHandle());
}

// Test the centroid: the mean vertex, subtracted from every vertex.
TEST(ExtensionToCoreConversion, Centroid) {
  vrdx::MeshBuilder builder;
  builder.setName(L"cube");
  builder.addVertexCoords({0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 1, 0, 1, 1, 1, 0, 1, 1});
  const std::vector<Indices> faces = {{0, 1, 2, 3}, {4, 7, 6, 5}, {0, 4, 5, 1},
                                      {1, 5, 6, 2}, {2, 6, 7, 3}, {3, 7, 4, 0}};
  for (const Indices& face : faces)
    builder.addFace(face, {}, 0, {}, {});
  double centroid[3] = {-1, -1, -1};
  const GeometryAssetProxyRef proxy =
      convertMeshesToCoreGeometry(L"g", {builder.createSharedAndReset()}, centroid, nullptr, nullptr, true);
  EXPECT_EQ(0.5, centroid[0]);
  EXPECT_EQ(0.5, centroid[1]);
  EXPECT_EQ(0.5, centroid[2]);
  const util::BoundingBox box = proxy->getBoundingBox();
  EXPECT_EQ((util::BoundingBox{-0.5, -0.5, -0.5, 0.5, 0.5, 0.5}), box);
  EXPECT_EQ(6u, onlyMesh(proxy).mFaces.size());
}

// Test that meshes the clean-up empties are dropped with both warnings, and
// that no mesh left is an error after the texts.
TEST(ExtensionToCoreConversion, MeshesEmptiedByTheCleanup) {
  MeshList meshes;
  for (const wchar_t* name : {L"a", L"b"}) {
    vrdx::MeshBuilder builder;
    builder.setName(name);
    builder.addVertexCoords({1, 2, 3});
    builder.addFace({0, 0, 0}, {}, 0, {}, {});
    meshes.push_back(builder.createSharedAndReset());
  }
  vrdtest::RecordingLogHandler handler;
  std::wstring messages;
  {
    vrdtest::ScopedLogHandler scope(handler);
    EXPECT_EQ("no valid meshes remain in geometry after cleanup", vrdtest::thrownText<std::runtime_error>([&] {
                convertMeshesToCoreGeometry(L"g", meshes, nullptr, &messages, nullptr, true);
              }));
  }
  std::vector<std::wstring> warnings, texts;
  for (const wchar_t* name : {L"a", L"b"}) {
    const std::wstring mesh = std::wstring(L"mesh '") + name + L"' does not contain any ";
    warnings.push_back(mesh + L"vertices after cleanup, it is ignored");
    warnings.push_back(mesh + L"faces, lines or points after cleanup, it is ignored");
  }
  EXPECT_EQ(warnings, textsAt(handler, vrd::LOG_WARNING));
  for (const std::wstring& warning : warnings)
    EXPECT_NE(std::wstring::npos, messages.find(L"\n" + warning)) << warning;
  EXPECT_LT(messages.find(L"\nmesh 'a' does not contain any faces"), messages.find(L"\nmesh 'b'"));
}

// A mesh over a copy of another's arrays, so a test can put in what the
// builder would have repaired.
struct RawMesh : vrdx::Mesh {
  explicit RawMesh(const Payload* payload) : Mesh(payload) {}
};

std::shared_ptr<vrdx::Mesh> withNormalCoords(const vrdx::Mesh& mesh, const std::vector<double>& normals) {
  auto* payload = new vrdx::Mesh::Payload(vrdtest::payloadOf(mesh));
  payload->mCoordArrays[1] = normals;
  return std::make_shared<RawMesh>(payload);
}

// Every input corner's position after the shift by the centroid, numbered
// over all faces of all meshes in order.
std::vector<util::Vector3<double>> inputCorners(const MeshList& meshes, const double* centroid) {
  std::vector<util::Vector3<double>> corners;
  for (const auto& mesh : meshes)
    for (uint32_t f = 0; f < mesh->getFaceCount(); ++f)
      for (uint32_t c = 0; c < mesh->getFaceVertexCount(f); ++c) {
        const uint32_t v = mesh->getFaceVertexIndices(f)[c];
        const std::vector<double>& xyz = mesh->getVertexCoords();
        corners.emplace_back(xyz[3 * v] - centroid[0], xyz[3 * v + 1] - centroid[1], xyz[3 * v + 2] - centroid[2]);
      }
  return corners;
}

std::vector<util::Vector3<double>> resultCorners(const GeometryAssetProxyRef& proxy) {
  std::vector<util::Vector3<double>> corners;
  for (const util::Mesh* mesh : proxy->mMeshes)
    for (const util::MeshFace& face : mesh->mFaces)
      for (uint32_t v : face.mVertexIndices)
        corners.push_back(mesh->mVertexCoords[v]);
  return corners;
}

void expectCornerRecordsCleared(const GeometryAssetProxyRef& proxy) {
  for (const util::Mesh* mesh : proxy->mMeshes)
    for (const util::MeshFace& face : mesh->mFaces) {
      EXPECT_TRUE(face.mNormalIndices.empty());
      EXPECT_EQ(0, face.mNormalsPerEdge);
    }
}

// Test the corner-origin list over two meshes, a dropped line, a zero-length
// edge and a zero-length normal (which drops the real normals, never the
// corner numbers). The expected origins are found by position alone: no two
// input corners share one, and only the collapsed edge's two corners lie
// closer than the collapse tolerance, so either of them may survive there.
TEST(ExtensionToCoreConversion, CornerOriginsNameInputCorners) {
  vrdx::MeshBuilder first;
  first.setName(L"m");
  first.addVertexCoords({0, 0, 0, 0, 0, 2, 2, 0, 2, 2, 0, 0.0005, 2, 0, 0});
  first.addVertexCoords({5, 0, 0, 5, 0, 1, 6, 0, 1, 7, 0, 0, 8, 0, 0});
  first.addNormalCoords({0, 1, 0, 0, -1, 0});
  first.addFace({0, 1, 2, 3, 4}, {}, 0, {0, 0, 0, 0, 0}, {});
  first.addFace({5, 6, 7}, {}, 0, {1, 1, 1}, {});
  first.addFace({8, 9}, {}, 0, {0, 0}, {});
  vrdx::MeshBuilder second;
  second.setName(L"n");
  second.addVertexCoords({10, 1, 0, 10, 1, 1, 11, 1, 1});
  second.addFace({0, 1, 2}, {}, 0, {}, {});
  const MeshList meshes = {withNormalCoords(*first.createSharedAndReset(), {0, 1, 0, 0, 0, 0}),
                           second.createSharedAndReset()};

  double centroid[3];
  std::wstring messages;
  std::vector<uint32_t> origins = {99};
  const GeometryAssetProxyRef proxy = convertMeshesToCoreGeometry(L"g", meshes, centroid, &messages, &origins, true);

  const std::vector<util::Vector3<double>> inputs = inputCorners(meshes, centroid);
  const std::vector<util::Vector3<double>> corners = resultCorners(proxy);
  ASSERT_EQ(10u, corners.size());
  ASSERT_EQ(corners.size(), origins.size());
  for (size_t c = 0; c < corners.size(); ++c) {
    std::vector<uint32_t> candidates;
    for (uint32_t i = 0; i < inputs.size(); ++i)
      if ((inputs[i] - corners[c]).length() <= 0.0008)
        candidates.push_back(i);
    const bool collapsed = candidates == std::vector<uint32_t>{3, 4};
    EXPECT_TRUE(collapsed || candidates.size() == 1) << c;
    EXPECT_NE(candidates.end(), std::find(candidates.begin(), candidates.end(), origins[c])) << c;
  }
  EXPECT_EQ((std::vector<uint32_t>{5, 6, 7, 10, 11, 12}), std::vector<uint32_t>(origins.begin() + 4, origins.end()));
  expectCornerRecordsCleared(proxy);
  EXPECT_TRUE(proxy->mMeshes[0]->mVertexNormals.empty());
  EXPECT_NE(std::wstring::npos,
            messages.find(L"Geometry 'g (mesh: m)' contained: 1 0-length edges (removed); 1 0-length vertex normals "
                          L"(all vertex normals removed).\n"))
      << messages;
}

// Test that corner numbers survive the zero-angle repair inserting a corner
// into the neighbour across the spike's long edge: the inserted corner names
// the spike face's corner, every number names an input corner at the
// corner's position.
TEST(ExtensionToCoreConversion, CornerOriginsThroughAZeroAngleRepair) {
  vrdx::MeshBuilder builder;
  builder.setName(L"spike");
  builder.addVertexCoords({0, 0, 0, 2, 0, 0, 1, 0, 1e-7, 0, 0, 1, 1, 0, -1});
  builder.addNormalCoords({0, 1, 0});
  builder.addFace({0, 1, 2, 3}, {}, 0, {0, 0, 0, 0}, {});
  builder.addFace({1, 0, 4}, {}, 0, {0, 0, 0}, {});
  const MeshList meshes = {builder.createSharedAndReset()};
  double centroid[3];
  std::vector<uint32_t> origins;
  const GeometryAssetProxyRef proxy = convertMeshesToCoreGeometry(L"g", meshes, centroid, nullptr, &origins, true);

  const std::vector<util::Vector3<double>> inputs = inputCorners(meshes, centroid);
  const std::vector<util::Vector3<double>> corners = resultCorners(proxy);
  ASSERT_EQ(corners.size(), origins.size());
  EXPECT_EQ(7u, corners.size()); // the spike's tip went, its short end joined the neighbour
  for (size_t i = 0; i < corners.size(); ++i) {
    ASSERT_LT(origins[i], inputs.size());
    EXPECT_LT((inputs[origins[i]] - corners[i]).length(), 1e-12) << i;
  }
  EXPECT_EQ(0, std::count(origins.begin(), origins.end(), 1u)); // the tip
  EXPECT_EQ(2, std::count(origins.begin(), origins.end(), 2u)); // the short end, in both faces
  expectCornerRecordsCleared(proxy);
}

} // namespace
