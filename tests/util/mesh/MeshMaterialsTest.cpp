//===- tests/util/mesh/MeshMaterialsTest.cpp - Material runs and split ----===//
#include "util/MaterialRuns.h"
#include "util/Mesh.h"

#include "support/MeshChecks.h"
#include "support/Thrown.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

namespace {

using util::IndexList;
using util::kNoIndex;
using util::Material;
using util::Mesh;
using util::MeshFace;
using util::Vector3;
using vrdtest::materialIdentity;
using vrdtest::tintedMaterial;

/// A row of unit quads along x: face i covers [i, i + 1] × [0, 1], each with
/// its own uv coordinates in set 0 (u = the face index) and its own normal.
Mesh quadRow(uint32_t count) {
  std::vector<Vector3<double>> coords;
  std::vector<MeshFace> faces;
  for (uint32_t i = 0; i <= count; ++i) {
    coords.emplace_back(i, 0, 0);
    coords.emplace_back(i, 1, 0);
  }
  Mesh mesh("row", coords, faces);
  for (uint32_t i = 0; i < count; ++i) {
    MeshFace face(IndexList{2 * i, 2 * i + 2, 2 * i + 3, 2 * i + 1});
    mesh.mVertexNormals.emplace_back(0, 0, 1);
    face.mNormalIndices.assign(4, i);
    face.mIndexLayers.addLayer(0, 4);
    for (uint32_t c = 0; c < 4; ++c) {
      mesh.mUVSets[0].emplace_back(i, c);
      face.mIndexLayers.at(0, c) = 4 * i + c;
    }
    mesh.mFaces.push_back(face);
  }
  mesh.updateFaceNormals();
  return mesh;
}

/// The x of the first corner of every face: which quad of the row it is.
std::vector<double> quadPositions(const Mesh& mesh) {
  std::vector<double> xs;
  for (const MeshFace& face : mesh.mFaces)
    xs.push_back(mesh.mVertexCoords[face.mVertexIndices[0]].x);
  return xs;
}

// Test the split of [A, B, A] with starts [0, 2, 5] over 7 faces: two meshes
// in material order, named _1 and _2, holding faces 0, 1, 5, 6 and 2, 3, 4,
// each with only the vertices, normals and uvs it uses.
TEST(SplitByMaterial, MaterialsApartLandInOneMesh) {
  const Material a = tintedMaterial(1.0);
  const Material b = tintedMaterial(2.0);
  Mesh mesh = quadRow(7);
  mesh.setMaterials({a, b, a}, {0, 2, 5});
  const std::string before = vrdtest::renderCorners(mesh);
  std::vector<std::unique_ptr<Mesh>> out;
  mesh.splitByMaterial(out);
  EXPECT_EQ(vrdtest::renderCorners(mesh), before);
  ASSERT_EQ(out.size(), 2u);
  const bool aFirst = a.getValues() < b.getValues();
  const Mesh& meshA = *out[aFirst ? 0 : 1];
  const Mesh& meshB = *out[aFirst ? 1 : 0];
  EXPECT_EQ(out[0]->mName, "row_1");
  EXPECT_EQ(out[1]->mName, "row_2");
  EXPECT_EQ(quadPositions(meshA), (std::vector<double>{0, 1, 5, 6}));
  EXPECT_EQ(quadPositions(meshB), (std::vector<double>{2, 3, 4}));
  EXPECT_EQ(materialIdentity(meshA.mMaterial), materialIdentity(a));
  EXPECT_EQ(materialIdentity(meshB.mMaterial), materialIdentity(b));
  for (const Mesh* part : {&meshA, &meshB}) {
    EXPECT_TRUE(vrdtest::checkMeshInvariants(*part));
    EXPECT_TRUE(part->mMaterials.empty());
    const size_t faces = part->mFaces.size();
    EXPECT_EQ(part->mVertexNormals.size(), faces);
    EXPECT_EQ(part->mUVSets[0].size(), 4 * faces);
  }
  EXPECT_EQ(meshA.mVertexCoords.size(), 12u); // two pairs of neighbours: 6 + 6
  EXPECT_EQ(meshB.mVertexCoords.size(), 8u);
  // Appended behind existing meshes, numbers continue from the vector's size.
  mesh.splitByMaterial(out);
  EXPECT_EQ(out[2]->mName, "row_3");
  EXPECT_EQ(out[3]->mName, "row_4");
}

// Test that materials with equivalent own values share one mesh, which
// keeps the source's name.
TEST(SplitByMaterial, EquivalentMaterialsGiveOneMesh) {
  Mesh mesh = quadRow(3);
  mesh.setMaterials({tintedMaterial(1.0), tintedMaterial(1.0)}, {0, 1});
  ASSERT_EQ(mesh.mMaterials.size(), 2u);
  std::vector<std::unique_ptr<Mesh>> out;
  mesh.splitByMaterial(out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0]->mName, "row");
  EXPECT_EQ(out[0]->mFaces.size(), 3u);
  EXPECT_EQ(out[0]->mVertexCoords.size(), 8u);
}

// Test holes: a hole of the same material stays in its outer face's group,
// one of another material becomes an ordinary face of that material's mesh,
// and an outer face whose holes all lie elsewhere keeps an empty group.
TEST(SplitByMaterial, HolesTravelWithTheirMaterial) {
  const Material a = tintedMaterial(1.0);
  const Material b = tintedMaterial(2.0);
  // Faces: 0 outer (A), 1 plain (A), 2 outer (A), 3 hole of 0 (A), 4 hole of 0 (B), 5 hole of 2 (B).
  Mesh mesh = quadRow(6);
  mesh.mHoles = {0, 3, 4, kNoIndex, 2, 5, kNoIndex};
  mesh.setMaterials({a, b}, {0, 4});
  std::vector<std::unique_ptr<Mesh>> out;
  mesh.splitByMaterial(out);
  ASSERT_EQ(out.size(), 2u);
  const bool aFirst = a.getValues() < b.getValues();
  const Mesh& meshA = *out[aFirst ? 0 : 1];
  const Mesh& meshB = *out[aFirst ? 1 : 0];
  EXPECT_EQ(meshA.mHoles, (IndexList{0, 3, kNoIndex, 2, kNoIndex}));
  EXPECT_TRUE(meshB.mHoles.empty());
  EXPECT_EQ(quadPositions(meshB), (std::vector<double>{4, 5}));
  EXPECT_TRUE(vrdtest::checkMeshInvariants(meshA));
}

// Test that the tag-set table travels with the faces that index it.
TEST(SplitByMaterial, TaggedFacesKeepTheirTags) {
  Mesh mesh = quadRow(4);
  for (uint32_t i = 0; i < 4; ++i)
    mesh.mFaces[i].mTagSet = mesh.mTagSets.addTag(kNoIndex, {10 + i});
  mesh.setMaterials({tintedMaterial(1.0), tintedMaterial(2.0)}, {0, 2});
  std::vector<std::unique_ptr<Mesh>> out;
  mesh.splitByMaterial(out);
  ASSERT_EQ(out.size(), 2u);
  for (const auto& part : out) {
    EXPECT_TRUE(vrdtest::checkMeshInvariants(*part));
    for (const MeshFace& face : part->mFaces) {
      const uint32_t quad = static_cast<uint32_t>(part->mVertexCoords[face.mVertexIndices[0]].x);
      EXPECT_EQ(part->mTagSets[face.mTagSet], util::TagSet{util::Tag{10 + quad}});
    }
  }
}

/// The per-face search of the hole list as it reads: each copied face looks
/// for its group from the list's start, each hole is searched again.
IndexList literalSplitHoles(const Mesh& mesh, const std::vector<std::pair<uint64_t, uint64_t>>& ranges) {
  auto newIndex = [&](uint32_t f) -> uint32_t {
    uint64_t before = 0;
    for (const auto& r : ranges) {
      if (f >= r.first && f < r.second)
        return static_cast<uint32_t>(before + f - r.first);
      before += r.second - r.first;
    }
    return kNoIndex;
  };
  IndexList out;
  for (const auto& r : ranges) {
    for (uint64_t f = r.first; f < r.second; ++f) {
      for (size_t k = 0; k < mesh.mHoles.size();) {
        size_t j = k + 1;
        while (j < mesh.mHoles.size() && mesh.mHoles[j] != kNoIndex)
          ++j;
        if (mesh.mHoles[k] == f) {
          if (j > k + 1) {
            out.push_back(newIndex(static_cast<uint32_t>(f)));
            for (size_t h = k + 1; h < j; ++h)
              if (newIndex(mesh.mHoles[h]) != kNoIndex)
                out.push_back(newIndex(mesh.mHoles[h]));
            out.push_back(kNoIndex);
          }
          break;
        }
        k = j + 1;
      }
    }
  }
  return out;
}

/// The literal forms of the corner count with holes (a scan per hole) and of
/// the material of a face (a scan of the starts from the front).
uint32_t literalCornerCountWithHoles(const Mesh& mesh, uint32_t face) {
  uint32_t count = mesh.mFaces[face].getCornerCount();
  for (uint32_t m = 0; m < mesh.getHoleCount(face); ++m) {
    for (size_t k = 0; k < mesh.mHoles.size();) {
      size_t j = k + 1;
      while (j < mesh.mHoles.size() && mesh.mHoles[j] != kNoIndex)
        ++j;
      if (mesh.mHoles[k] == face) {
        count += mesh.mFaces[mesh.mHoles[k + 1 + m]].getCornerCount();
        break;
      }
      k = j + 1;
    }
  }
  return count;
}

// Test the linear forms against the scans as written, on random small
// meshes: corner counts with holes, the hole groups of the split, and the
// material runs handed over by face origins.
TEST(MeshMaterials, LinearFormsMatchTheLiteralScans) {
  std::mt19937 random(42);
  const Material materials[] = {tintedMaterial(1.0), tintedMaterial(2.0), tintedMaterial(3.0)};
  for (int round = 0; round < 200; ++round) {
    const uint32_t faceCount = 2 + random() % 10;
    Mesh mesh = quadRow(faceCount);
    // Random groups, some outer faces named twice, some groups empty.
    for (int g = random() % 4; g > 0; --g) {
      mesh.mHoles.push_back(random() % faceCount);
      for (int h = random() % 3; h > 0; --h)
        mesh.mHoles.push_back(random() % faceCount);
      mesh.mHoles.push_back(kNoIndex);
    }
    std::vector<Material> list;
    IndexList starts;
    for (uint32_t f = 0; f < faceCount; f += 1 + random() % 3) {
      list.push_back(materials[random() % 3]);
      starts.push_back(f);
    }
    mesh.mMaterials = list;
    mesh.mMaterialStarts = starts;
    SCOPED_TRACE(round);

    for (uint32_t f = 0; f < faceCount; ++f)
      EXPECT_EQ(mesh.getCornerCountWithHoles(f), literalCornerCountWithHoles(mesh, f));

    std::vector<std::unique_ptr<Mesh>> out;
    mesh.splitByMaterial(out);
    size_t index = 0;
    std::map<std::string, std::vector<std::pair<uint64_t, uint64_t>>> byIdentity;
    std::vector<std::string> order;
    for (size_t k = 0; k < list.size(); ++k) {
      const uint64_t end = k + 1 < list.size() ? starts[k + 1] : faceCount;
      const std::string id = materialIdentity(list[k]);
      if (byIdentity.count(id) == 0)
        order.push_back(id);
      byIdentity[id].emplace_back(starts[k], end);
    }
    ASSERT_EQ(out.size(), byIdentity.size());
    for (const auto& part : out) {
      const auto& ranges = byIdentity[materialIdentity(part->mMaterial)];
      EXPECT_EQ(part->mHoles, literalSplitHoles(mesh, ranges)) << index++;
    }

    IndexList origins;
    for (int j = random() % 12; j > 0; --j)
      origins.push_back(random() % (faceCount + 2));
    Mesh target = quadRow(static_cast<uint32_t>(origins.size()));
    mesh.transferFaceMaterials(target, origins);
    IndexList literal;
    for (uint32_t s : origins)
      literal.push_back(mesh.faceMaterialIndex(s));
    std::vector<Material> expected;
    IndexList expectedStarts;
    util::buildMaterialRuns(list, literal, expected, expectedStarts);
    if (expected.size() == 1) {
      EXPECT_TRUE(target.mMaterials.empty());
      EXPECT_EQ(materialIdentity(target.mMaterial), materialIdentity(expected[0]));
    } else {
      EXPECT_EQ(target.mMaterialStarts, expectedStarts);
      ASSERT_EQ(target.mMaterials.size(), expected.size());
      for (size_t k = 0; k < expected.size(); ++k)
        EXPECT_EQ(materialIdentity(target.mMaterials[k]), materialIdentity(expected[k]));
    }
  }
}

// Test the run rule: a face opens a run only when its material index differs
// from the face at the last start and its own values differ from the last
// run's material.
TEST(MeshMaterials, BuildMaterialRuns) {
  const Material a = tintedMaterial(1.0);
  const Material b = tintedMaterial(2.0);
  const Material alsoA = tintedMaterial(1.0);
  const std::vector<Material> materials{a, b, alsoA};
  struct Row {
    IndexList faces;
    std::vector<std::string> materials;
    IndexList starts;
  };
  const Row rows[] = {
      {{}, {}, {}},
      {{0, 0, 0}, {materialIdentity(a)}, {0}},
      {{0, 1, 1, 0}, {materialIdentity(a), materialIdentity(b), materialIdentity(a)}, {0, 1, 3}},
      {{0, 2, 0, 1}, {materialIdentity(a), materialIdentity(b)}, {0, 3}},
      {{1, 0, 2}, {materialIdentity(b), materialIdentity(a)}, {0, 1}},
  };
  for (const Row& row : rows) {
    std::vector<Material> out{b};
    IndexList starts{9};
    util::buildMaterialRuns(materials, row.faces, out, starts);
    std::vector<std::string> ids;
    for (const Material& m : out)
      ids.push_back(materialIdentity(m));
    EXPECT_EQ(ids, row.materials);
    EXPECT_EQ(starts, row.starts);
  }
}

} // namespace
