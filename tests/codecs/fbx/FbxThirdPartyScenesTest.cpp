//===- tests/codecs/fbx/FbxThirdPartyScenesTest.cpp - Foreign FBX scenes ---===//
//
// Every FBX file of assimp-testmodels read into a scene and compared with
// libassimp's reading of the same file: node names and parents, mesh and
// polygon counts, material names, and every polygon corner's world position
// in file units.
//
//===----------------------------------------------------------------------===//
#include "FbxTestFiles.h"

#include "codecs/fbx/fbxio/DocumentReader.h"
#include "codecs/fbx/fbxio/Scene.h"
#include "codecs/fbx/fbxio/SceneReader.h"

#include "support/TestLocales.h"

#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace {

/// The file our detection refuses: its binary magic has blanks where the
/// NULs belong (libassimp fails on it with "block offset is out of range").
constexpr std::string_view REFUSED_FILE = "transparentTest.fbx";

/// Files whose world positions legitimately differ, with the reason; all
/// else is compared.
const std::map<std::string, std::string>& differingPositions() {
  static const std::map<std::string, std::string> files = {
      {"cubes_with_outofrange_float.fbx",
       "its first vertex has a 75-digit coordinate, which libassimp's number parser misreads; we read -0.49999997"},
      {"box.FBX", "libassimp drops Box001's Lcl Translation (0.000114, 0, 0); we apply it"},
  };
  return files;
}

struct Reading {
  std::set<std::pair<std::string, std::string>> nodes; // (name, parent name)
  size_t meshes = 0;
  size_t polygons = 0;
  size_t corners = 0;
  std::set<std::string> materials;
  std::vector<fbxio::Vec3> positions;
};

Reading ours(const fbxio::Scene& scene) {
  Reading r;
  std::vector<const fbxio::Model*> work(scene.root().children.begin(), scene.root().children.end());
  std::set<const fbxio::Model*> seen;
  while (!work.empty()) {
    const fbxio::Model* model = work.back();
    work.pop_back();
    if (!seen.insert(model).second)
      continue;
    r.nodes.emplace(model->name, model->parent == &scene.root() ? "RootNode" : model->parent->name);
    work.insert(work.end(), model->children.begin(), model->children.end());
    for (const auto& [type, id] : model->attributes) {
      if (type != fbxio::AttributeType::Mesh)
        continue;
      const fbxio::Mesh* mesh = scene.mesh(id);
      const fbxio::Matrix toWorld = scene.geometryToWorld(*model);
      for (size_t p = 0; p < mesh->polygonCount(); ++p) {
        if (mesh->polygonSize(p) < 3)
          continue;
        ++r.polygons;
        for (size_t k = mesh->polygonStarts[p]; k < mesh->polygonStarts[p + 1]; ++k) {
          ++r.corners;
          r.positions.push_back(
              toWorld.transformPoint(mesh->controlPoints.at(static_cast<size_t>(mesh->polygonVertices[k]))));
        }
      }
      ++r.meshes;
      break;
    }
    for (const fbxio::Material* material : model->materials)
      r.materials.insert(material->name);
  }
  return r;
}

/// Nodes and materials from a plain import, corners from a pre-transformed
/// one (which folds the node tree away).
Reading assimps(const aiScene& plain, const aiScene& scene) {
  Reading r;
  std::vector<const aiNode*> work;
  for (unsigned i = 0; i < plain.mRootNode->mNumChildren; ++i)
    work.push_back(plain.mRootNode->mChildren[i]);
  while (!work.empty()) {
    const aiNode* node = work.back();
    work.pop_back();
    r.nodes.emplace(node->mName.C_Str(), node->mParent == plain.mRootNode ? "RootNode" : node->mParent->mName.C_Str());
    for (unsigned i = 0; i < node->mNumChildren; ++i)
      work.push_back(node->mChildren[i]);
  }
  for (unsigned m = 0; m < scene.mNumMeshes; ++m) {
    const aiMesh* mesh = scene.mMeshes[m];
    for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
      if (mesh->mFaces[f].mNumIndices < 3)
        continue;
      ++r.polygons;
      for (unsigned k = 0; k < mesh->mFaces[f].mNumIndices; ++k) {
        const aiVector3D& v = mesh->mVertices[mesh->mFaces[f].mIndices[k]];
        ++r.corners;
        r.positions.push_back({v.x, v.y, v.z});
      }
    }
  }
  r.meshes = scene.mNumMeshes;
  for (unsigned m = 0; m < plain.mNumMaterials; ++m) {
    aiString name;
    plain.mMaterials[m]->Get(AI_MATKEY_NAME, name);
    // assimp's stand-in for meshes without a material.
    if (std::string(name.C_Str()) != AI_DEFAULT_MATERIAL_NAME)
      r.materials.insert(name.C_Str());
  }
  return r;
}

/// Both lists hold the same points, each matched once within the tolerance
/// (relative to the largest coordinate): a sorted walk would pair wrongly
/// where coordinates differ in the last digits.
void expectSamePositions(std::vector<fbxio::Vec3> a, std::vector<fbxio::Vec3> b, double tolerance) {
  ASSERT_EQ(a.size(), b.size());
  double scale = 1e-30;
  for (const fbxio::Vec3& v : b)
    for (double c : v)
      scale = std::max(scale, std::abs(c));
  const double eps = tolerance * scale;
  std::sort(b.begin(), b.end());
  std::vector<bool> used(b.size(), false);
  size_t unmatched = 0;
  for (const fbxio::Vec3& p : a) {
    auto first = std::lower_bound(b.begin(), b.end(), fbxio::Vec3{p[0] - eps, -1e300, -1e300});
    bool found = false;
    for (auto it = first; it != b.end() && (*it)[0] <= p[0] + eps; ++it) {
      const size_t k = static_cast<size_t>(it - b.begin());
      if (!used[k] && std::abs((*it)[1] - p[1]) <= eps && std::abs((*it)[2] - p[2]) <= eps) {
        used[k] = found = true;
        break;
      }
    }
    if (!found && unmatched++ < 3)
      ADD_FAILURE() << "no match for (" << p[0] << ", " << p[1] << ", " << p[2] << ")";
  }
  EXPECT_EQ(unmatched, 0u);
}

// Test that every foreign FBX file reads to assimp's nodes, counts,
// materials and world positions.
TEST(FbxThirdPartyScenes, EveryFileMatchesLibassimp) {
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
    if (ext != ".fbx" || entry.path().filename() == REFUSED_FILE)
      continue;
    SCOPED_TRACE(entry.path().string());
    fbxio::Scene scene;
    fbxio::readScene(fbxio::readDocument(fbxtest::readFile(entry.path())), scene);
    Assimp::Importer importer;
    importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, false);
    importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_READ_ANIMATIONS, false);
    Assimp::Importer flattening;
    flattening.SetPropertyBool(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, false);
    flattening.SetPropertyBool(AI_CONFIG_IMPORT_FBX_READ_ANIMATIONS, false);
    const aiScene* plain = importer.ReadFile(entry.path().string(), 0);
    const aiScene* flat = flattening.ReadFile(entry.path().string(), aiProcess_PreTransformVertices);
    ASSERT_NE(plain, nullptr) << importer.GetErrorString();
    ASSERT_NE(flat, nullptr) << flattening.GetErrorString();
    const Reading a = ours(scene), b = assimps(*plain, *flat);
    EXPECT_EQ(a.nodes, b.nodes);
    EXPECT_EQ(a.polygons, b.polygons);
    EXPECT_EQ(a.corners, b.corners);
    EXPECT_EQ(a.materials, b.materials);
    if (differingPositions().count(entry.path().filename().string()) == 0)
      expectSamePositions(a.positions, b.positions, 1e-5);
    ++compared;
  }
  EXPECT_GE(compared, 15u);
}

} // namespace
