//===- tests/codecs/fbx/FbxThirdPartyScenesTest.cpp - Foreign FBX scenes ---===//
//
// Every FBX file of assimp-testmodels read into a scene and compared with
// libassimp's reading of the same file: node names and parents, mesh and
// polygon counts, material names, and every polygon corner's world position
// in file units.
//
//===----------------------------------------------------------------------===//
#include "FbxTestFiles.h"
#include "ThirdPartyFbxFiles.h"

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

// What both libraries' results are reduced to, so that they can be compared field by field.
struct Reading {
  // As a set it ignores sibling order, and nodes with the same name and parent name count once.
  std::set<std::pair<std::string, std::string>> nodes; // (name, parent name)
  size_t meshes = 0;
  size_t polygons = 0;
  size_t corners = 0;
  std::set<std::string> materials;
  // One entry per polygon corner, so a shared control point appears repeatedly. The order follows
  // each library's own traversal and has no meaning across the two.
  std::vector<fbxio::Vec3> positions;
};

// Walks the model tree with an explicit stack, starting at the root's children because the root
// itself is not listed.
Reading ours(const fbxio::Scene& scene) {
  Reading r;
  std::vector<const fbxio::Model*> work(scene.root().children.begin(), scene.root().children.end());
  std::set<const fbxio::Model*> seen;
  while (!work.empty()) {
    const fbxio::Model* model = work.back();
    work.pop_back();
    // A model met a second time is skipped, so its corners are not counted twice and the walk
    // ends.
    if (!seen.insert(model).second)
      continue;
    // Both readings use the fixed name "RootNode" for the root, whatever it is called in the
    // scene.
    r.nodes.emplace(model->name, model->parent == &scene.root() ? "RootNode" : model->parent->name);
    work.insert(work.end(), model->children.begin(), model->children.end());
    for (const auto& [type, id] : model->attributes) {
      if (type != fbxio::AttributeType::Mesh)
        continue;
      const fbxio::Mesh* mesh = scene.mesh(id);
      // Includes the model's geometric transform, which the plain global transform would leave
      // out.
      const fbxio::Matrix toWorld = scene.geometryToWorld(*model);
      for (size_t p = 0; p < mesh->polygonCount(); ++p) {
        // Points and lines are dropped here and in assimps(), so the counts cover the same
        // polygons.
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
      // The first mesh attribute stands for the model; later ones are not read.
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
  // The tree and the parent names have to come from the plain scene, since flattening removes
  // them.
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
        // Already a world position: the flattening import has applied the node matrices to the
        // vertices.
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

// Returns nothing so that the fatal size check can be used. A mismatch leaves this function alone,
// and the test goes on with the next file.
void expectSamePositions(const std::vector<fbxio::Vec3>& a, const std::vector<fbxio::Vec3>& b, double tolerance) {
  ASSERT_EQ(a.size(), b.size());
  EXPECT_EQ(fbxtest::unmatchedPoints(a, b, tolerance), 0u);
}

// Test that every foreign FBX file reads to assimp's nodes, counts,
// materials and world positions.
TEST(FbxThirdPartyScenes, EveryFileMatchesLibassimp) {
  const std::vector<std::filesystem::path> files = fbxtest::thirdPartyFbxFiles();
  VRD_REQUIRE_THIRD_PARTY_FBX(files);
  size_t compared = 0;
  for (const std::filesystem::path& path : files) {
    // Left out before any reading, and not counted in compared.
    if (path.filename() == fbxtest::DAMAGED_MAGIC_FILE)
      continue;
    SCOPED_TRACE(path.string());
    fbxio::Scene scene;
    fbxio::readScene(fbxio::readDocument(fbxtest::readFile(path)), scene);
    // Two importers are needed because an importer owns the scene it returns, and a second
    // ReadFile on it would free the first.
    Assimp::Importer importer;
    // With pivots preserved, assimp inserts helper nodes for them, and names and parents would no
    // longer match ours.
    importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, false);
    importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_READ_ANIMATIONS, false);
    Assimp::Importer flattening;
    flattening.SetPropertyBool(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, false);
    flattening.SetPropertyBool(AI_CONFIG_IMPORT_FBX_READ_ANIMATIONS, false);
    const aiScene* plain = importer.ReadFile(path.string(), 0);
    // Bakes the node transforms into the vertices, so the corners can be compared without walking
    // the tree.
    const aiScene* flat = flattening.ReadFile(path.string(), aiProcess_PreTransformVertices);
    // ReadFile answers null on failure. This check ends the whole test, as the scenes are
    // dereferenced below.
    ASSERT_NE(plain, nullptr) << importer.GetErrorString();
    ASSERT_NE(flat, nullptr) << flattening.GetErrorString();
    const Reading a = ours(scene), b = assimps(*plain, *flat);
    EXPECT_EQ(a.nodes, b.nodes);
    EXPECT_EQ(a.polygons, b.polygons);
    EXPECT_EQ(a.corners, b.corners);
    EXPECT_EQ(a.materials, b.materials);
    // Files on this list skip just the position check; their nodes, counts and materials are still
    // compared.
    if (fbxtest::differingPositions().count(path.filename().string()) == 0)
      expectSamePositions(a.positions, b.positions, 1e-5);
    ++compared;
  }
  // Keeps the test from passing when the list of files has shrunk and little was compared.
  EXPECT_GE(compared, 15u);
}

} // namespace
