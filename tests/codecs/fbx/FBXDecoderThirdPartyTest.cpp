//===- tests/codecs/fbx/FBXDecoderThirdPartyTest.cpp - Foreign FBX assets --===//
//
// Every FBX file of assimp-testmodels decoded and compared with libassimp's
// pre-transformed reading, which keeps the file's units and axes: those are
// converted here with the GlobalSettings libassimp reports in its metadata.
//
//===----------------------------------------------------------------------===//
#include "codecs/fbx/FBXDecoder.h"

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

using Point = std::array<double, 3>;

/// Files whose positions legitimately differ (see the fbxio scene tests):
/// libassimp misreads numbers in them.
const std::map<std::string, std::string> DIFFERING = {
    {"cubes_with_outofrange_float.fbx", "a 75-digit coordinate libassimp misreads"},
    {"box.FBX", "libassimp drops a model's Lcl Translation"},
};
constexpr const char* REFUSED = "transparentTest.fbx";

int metaInt(const aiScene& scene, const char* key, int fallback) {
  int32_t value = fallback;
  if (scene.mMetaData == nullptr || !scene.mMetaData->Get(key, value))
    return fallback;
  return value;
}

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
  const int up = metaInt(scene, "UpAxis", 1), upSign = metaInt(scene, "UpAxisSign", 1);
  const int front = metaInt(scene, "FrontAxis", 2), frontSign = metaInt(scene, "FrontAxisSign", 1);
  const int coord = metaInt(scene, "CoordAxis", 0), coordSign = metaInt(scene, "CoordAxisSign", 1);
  const double factor = metaDouble(scene, "UnitScaleFactor", 1.0) / 100.0;
  std::vector<Point> corners;
  faces = 0;
  for (unsigned m = 0; m < scene.mNumMeshes; ++m)
    for (unsigned f = 0; f < scene.mMeshes[m]->mNumFaces; ++f) {
      const aiFace& face = scene.mMeshes[m]->mFaces[f];
      if (face.mNumIndices < 3)
        continue;
      ++faces;
      for (unsigned k = 0; k < face.mNumIndices; ++k) {
        const aiVector3D& v = scene.mMeshes[m]->mVertices[face.mIndices[k]];
        const double p[3] = {v.x, v.y, v.z};
        corners.push_back({coordSign * p[coord] * factor, upSign * p[up] * factor, frontSign * p[front] * factor});
      }
    }
  return corners;
}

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

size_t unmatched(std::vector<Point> ours, std::vector<Point> theirs, double tolerance) {
  double scale = 1e-30;
  for (const Point& p : theirs)
    for (double c : p)
      scale = std::max(scale, std::abs(c));
  const double eps = tolerance * scale;
  std::sort(theirs.begin(), theirs.end());
  std::vector<bool> used(theirs.size(), false);
  size_t missing = 0;
  for (const Point& p : ours) {
    bool found = false;
    for (auto it = std::lower_bound(theirs.begin(), theirs.end(), Point{p[0] - eps, -1e300, -1e300});
         it != theirs.end() && (*it)[0] <= p[0] + eps && !found; ++it) {
      const size_t k = static_cast<size_t>(it - theirs.begin());
      if (!used[k] && std::abs((*it)[1] - p[1]) <= eps && std::abs((*it)[2] - p[2]) <= eps)
        used[k] = found = true;
    }
    missing += found ? 0 : 1;
  }
  return missing;
}

// Test that every foreign FBX file decodes to libassimp's corners, converted
// to metres and Y up, and its face counts, with the unit factor attribute.
TEST(FBXDecoderThirdParty, EveryFileMatchesLibassimp) {
  const std::filesystem::path root = "/usr/share/assimp/models/FBX";
  if (!std::filesystem::exists(root)) {
    if (vrdtest::isCI())
      FAIL() << "assimp-testmodels is missing";
    GTEST_SKIP() << "assimp-testmodels is missing";
  }
  size_t compared = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    std::string ext = entry.path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext != ".fbx" || entry.path().filename() == REFUSED)
      continue;
    SCOPED_TRACE(entry.path().string());
    std::ifstream in(entry.path(), std::ios::binary);
    std::vector<std::shared_ptr<vrdx::Content>> results;
    std::wstring warnings;
    fbx::FBXDecoder().decode(results, in, nullptr, L"file:" + entry.path().wstring(), nullptr, warnings);
    ASSERT_EQ(results.size(), 1u);
    const auto& geometry = dynamic_cast<const vrdx::Geometry&>(*results[0]);
    Assimp::Importer importer;
    importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, false);
    importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_READ_ANIMATIONS, false);
    const aiScene* scene = importer.ReadFile(entry.path().string(), aiProcess_PreTransformVertices);
    ASSERT_NE(scene, nullptr) << importer.GetErrorString();
    EXPECT_DOUBLE_EQ(geometry.getFloat(L"/scale/appliedUnitToMeter"),
                     metaDouble(*scene, "UnitScaleFactor", 1.0) / 100.0);
    size_t ourFaces = 0, theirFaces = 0;
    const std::vector<Point> ours = ourCorners(geometry, ourFaces);
    const std::vector<Point> theirs = assimpCorners(*scene, theirFaces);
    EXPECT_EQ(ourFaces, theirFaces);
    if (DIFFERING.count(entry.path().filename().string()) == 0) {
      ASSERT_EQ(ours.size(), theirs.size());
      EXPECT_EQ(unmatched(ours, theirs, 1e-5), 0u);
    }
    ++compared;
  }
  EXPECT_GE(compared, 18u);
}

} // namespace
