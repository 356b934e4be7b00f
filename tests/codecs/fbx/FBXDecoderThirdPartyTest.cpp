//===- tests/codecs/fbx/FBXDecoderThirdPartyTest.cpp - Foreign FBX assets --===//
//
// Every FBX file of assimp-testmodels decoded and compared with libassimp's
// pre-transformed reading, which keeps the file's units and axes: those are
// converted here with the GlobalSettings libassimp reports in its metadata.
//
//===----------------------------------------------------------------------===//
#include "codecs/fbx/FBXDecoder.h"

#include "ThirdPartyFbxFiles.h"

#include "support/TestLocales.h"

#include "vrdx/Geometry.h"
#include "vrdx/Mesh.h"

#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

using fbxtest::Point;

// Gives the fallback when the scene has no metadata, and also when the key is missing or holds
// another type, because aiMetadata::Get then returns false.
int metaInt(const aiScene& scene, const char* key, int fallback) {
  int32_t value = fallback;
  if (scene.mMetaData == nullptr || !scene.mMetaData->Get(key, value))
    return fallback;
  return value;
}

// Tries double first and float second, since aiMetadata::Get succeeds only for the type an entry
// was stored with. An entry of another type, such as an integer, gives the fallback.
double metaDouble(const aiScene& scene, const char* key, double fallback) {
  float f;
  double d;
  if (scene.mMetaData != nullptr && scene.mMetaData->Get(key, d))
    return d;
  if (scene.mMetaData != nullptr && scene.mMetaData->Get(key, f))
    return f;
  return fallback;
}

/// libassimp's corners in metres and Y up: rows right, up, front of the
/// file's axis system, times UnitScaleFactor / 100.
std::vector<Point> assimpCorners(const aiScene& scene, size_t& faces) {
  // The axis values index the array p below, so they must lie in 0 to 2. The fallbacks describe a
  // file with X right, Y up and Z front, for which only the scale changes.
  const int up = metaInt(scene, "UpAxis", 1), upSign = metaInt(scene, "UpAxisSign", 1);
  const int front = metaInt(scene, "FrontAxis", 2), frontSign = metaInt(scene, "FrontAxisSign", 1);
  const int coord = metaInt(scene, "CoordAxis", 0), coordSign = metaInt(scene, "CoordAxisSign", 1);
  // A UnitScaleFactor of 1 means centimetres and gives 0.01; 100 means metres and gives 1.
  const double factor = metaDouble(scene, "UnitScaleFactor", 1.0) / 100.0;
  std::vector<Point> corners;
  faces = 0;
  for (unsigned m = 0; m < scene.mNumMeshes; ++m)
    for (unsigned f = 0; f < scene.mMeshes[m]->mNumFaces; ++f) {
      const aiFace& face = scene.mMeshes[m]->mFaces[f];
      // Points and lines are left out here and in ourCorners alike; otherwise the two face counts
      // could not be compared.
      if (face.mNumIndices < 3)
        continue;
      ++faces;
      for (unsigned k = 0; k < face.mNumIndices; ++k) {
        const aiVector3D& v = scene.mMeshes[m]->mVertices[face.mIndices[k]];
        const double p[3] = {v.x, v.y, v.z};
        // With up 2, front 1, frontSign -1 and factor 0.01, the corner (10, 20, 30) becomes (0.1,
        // 0.3, -0.2).
        corners.push_back({coordSign * p[coord] * factor, upSign * p[up] * factor, frontSign * p[front] * factor});
      }
    }
  return corners;
}

// Collects one point per face corner, not per vertex, so a vertex shared by two faces appears
// twice, just as in assimpCorners. The coordinates are a flat x, y, z array, hence the factor 3 on
// each index.
std::vector<Point> ourCorners(const vrdx::Geometry& geometry, size_t& faces) {
  std::vector<Point> corners;
  faces = 0;
  for (const auto& mesh : geometry.getMeshes()) {
    const std::vector<double>& v = mesh->getVertexCoords();
    for (uint32_t f = 0; f < mesh->getFaceCount(); ++f) {
      if (mesh->getFaceVertexCount(f) < 3)
        continue;
      ++faces;
      const uint32_t* indices = mesh->getFaceVertexIndices(f);
      for (uint32_t k = 0; k < mesh->getFaceVertexCount(f); ++k)
        corners.push_back({v[3 * indices[k]], v[3 * indices[k] + 1], v[3 * indices[k] + 2]});
    }
  }
  return corners;
}

// Test that every foreign FBX file decodes to libassimp's corners, converted
// to metres and Y up, and its face counts, with the unit factor attribute.
TEST(FBXDecoderThirdParty, EveryFileMatchesLibassimp) {
  const std::vector<std::filesystem::path> files = fbxtest::thirdPartyFbxFiles();
  VRD_REQUIRE_THIRD_PARTY_FBX(files);
  size_t compared = 0;
  for (const std::filesystem::path& path : files) {
    if (path.filename() == fbxtest::DAMAGED_MAGIC_FILE)
      continue;
    SCOPED_TRACE(path.string());
    std::ifstream in(path, std::ios::binary);
    std::vector<std::shared_ptr<vrdx::Content>> results;
    std::wstring warnings;
    fbx::FBXDecoder().decode(results, in, nullptr, L"file:" + path.wstring(), nullptr, warnings);
    ASSERT_EQ(results.size(), 1u);
    const auto& geometry = dynamic_cast<const vrdx::Geometry&>(*results[0]);
    // The importer owns the scene, which must not be used after this iteration ends.
    Assimp::Importer importer;
    importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, false);
    importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_READ_ANIMATIONS, false);
    // Pre-transforming bakes the node transformations into the vertices, so assimpCorners need not
    // walk the nodes. Triangulation is not requested, which keeps the polygons whole for the face
    // count.
    const aiScene* scene = importer.ReadFile(path.string(), aiProcess_PreTransformVertices);
    ASSERT_NE(scene, nullptr) << importer.GetErrorString();
    EXPECT_DOUBLE_EQ(geometry.getFloat(L"/scale/appliedUnitToMeter"),
                     metaDouble(*scene, "UnitScaleFactor", 1.0) / 100.0);
    size_t ourFaces = 0, theirFaces = 0;
    const std::vector<Point> ours = ourCorners(geometry, ourFaces);
    const std::vector<Point> theirs = assimpCorners(*scene, theirFaces);
    EXPECT_EQ(ourFaces, theirFaces);
    // Files listed as differing still have their unit factor and face count checked; only the
    // corner comparison is skipped.
    if (fbxtest::differingPositions().count(path.filename().string()) == 0) {
      ASSERT_EQ(ours.size(), theirs.size());
      EXPECT_EQ(fbxtest::unmatchedPoints(ours, theirs, 1e-5), 0u);
    }
    ++compared;
  }
  // Keeps the test from passing when few files were found; skipped files do not count.
  EXPECT_GE(compared, 18u);
}

} // namespace
