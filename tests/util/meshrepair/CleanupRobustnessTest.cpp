//===- tests/util/meshrepair/CleanupRobustnessTest.cpp - Random dirty meshes through the clean-up ===//
//
// Random grids with planted faults (repeated corners, spikes, bumps of 1e-4,
// tiny and duplicate faces, holes, a few NaN or infinite coordinates) go
// through the content model's clean-up sequence. Nothing may crash or hang,
// the mesh invariants must hold, and finite meshes must end without short
// edges or zero angles.
//
//===----------------------------------------------------------------------===//
#include "util/Mesh.h"

#include "support/CleanupSequence.h"
#include "support/MeshChecks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

using util::IndexList;
using util::kNoIndex;
using util::Mesh;
using util::MeshFace;
using V = util::Vector3<double>;

// Builds seeded random grid meshes with planted faults, cleans each one and checks what is left.
// DirtyMeshMaker gathers vertices, normals, faces and hole lists in its members, and make() turns
// them into a Mesh at the end. All random choices draw from one generator, so adding or reordering
// a draw changes the meshes of every seed. Area and finiteness are measured before the clean-up
// because it changes the mesh in place.
struct Faults {
  bool mSmallFeatures; // bumps of 1e-4, faces of 1e-5, thin spikes
  bool mNonFinite;     // about 1 % NaN or infinite coordinates
};

class DirtyMeshMaker {
public:
  DirtyMeshMaker(uint32_t seed, const Faults& faults) : mRandom(seed), mFaults(faults) {}

  // Call it once per maker: the members are not cleared, and the cell indices below assume that
  // the grid vertices start at index 0.
  Mesh make(uint32_t n) {
    std::uniform_real_distribution<double> jitter(-0.2, 0.2);
    for (uint32_t i = 0; i <= n; ++i)
      for (uint32_t j = 0; j <= n; ++j) {
        // Border vertices stay on whole numbers, so the outline remains an exact n by n square.
        const bool inside = i > 0 && j > 0 && i < n && j < n;
        addVertex(V(i + (inside ? jitter(mRandom) : 0), j + (inside ? jitter(mRandom) : 0), 0));
      }
    for (uint32_t i = 0; i < n; ++i)
      for (uint32_t j = 0; j < n; ++j) {
        // With n = 6, cell (1, 2) has a = 9 and b = 16, and its corners 9, 16, 17, 10 run
        // counterclockwise seen from +z.
        const uint32_t a = i * (n + 1) + j, b = a + n + 1;
        IndexList corners{a, b, b + 1, a + 1};
        if (chance(8)) {
          mFaces.push_back(MeshFace(IndexList{a, b, b + 1}));
          mFaces.push_back(MeshFace(IndexList{a, b + 1, a + 1}));
          continue;
        }
        dirty(corners);
        // Taken before the push, so a hole belongs to this face even when a duplicate follows it.
        const uint32_t outer = static_cast<uint32_t>(mFaces.size());
        mFaces.push_back(MeshFace(corners));
        if (chance(10))
          mFaces.push_back(MeshFace(corners)); // duplicate
        if (chance(8))
          addHole(outer, i + 0.5, j + 0.5);
        if (mFaults.mSmallFeatures && chance(15)) {
          const uint32_t p = addVertex(V(i + 0.3, j + 0.3, 0));
          const uint32_t q = addVertex(V(i + 0.3 + 1e-5, j + 0.3, 0));
          const uint32_t r = addVertex(V(i + 0.3, j + 0.3 + 1e-5, 0));
          mFaces.push_back(MeshFace(IndexList{p, q, r}));
        }
      }
    // Runs after all vertices are placed, since dirty() derives new positions from existing ones
    // and would spread a NaN.
    if (mFaults.mNonFinite)
      for (V& p : mCoords)
        if (chance(100))
          p[mRandom() % 3] =
              chance(2) ? std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::infinity();
    // Valid because addVertex() appends one normal with each coordinate.
    for (MeshFace& face : mFaces)
      face.mNormalIndices = face.mVertexIndices; // one normal per vertex
    Mesh mesh("dirty", mCoords, mNormals, mFaces);
    if (!mHoles.empty())
      mesh.mHoles = mHoles;
    mesh.updateFaceNormals();
    return mesh;
  }

private:
  bool chance(uint32_t oneIn) { return mRandom() % oneIn == 0; }

  uint32_t addVertex(const V& p) {
    mCoords.push_back(p);
    // About one normal in 50 has zero length.
    mNormals.push_back(chance(50) ? V(0, 0, 0) : V(0, 0, 1));
    return static_cast<uint32_t>(mCoords.size() - 1);
  }

  void dirty(IndexList& corners) {
    const uint32_t k = mRandom() % corners.size();
    const uint32_t a = corners[k], b = corners[(k + 1) % corners.size()];
    // Copies, not references: addVertex() may reallocate mCoords.
    const V pa = mCoords[a], pb = mCoords[b];
    // Values 4 and 5 leave the face as it is, and so do 2 and 3 without small features.
    switch (mRandom() % 6) {
    case 0: // repeated corner
      corners.insert(corners.begin() + k, a);
      break;
    case 1: { // zero-width spike a, x, a out of the edge a-b
      const uint32_t x = addVertex(pa + (pb - pa) * 0.5 + V(0, 0, 0.3));
      corners.insert(corners.begin() + k + 1, {x, a});
      break;
    }
    case 2:
      if (mFaults.mSmallFeatures) { // bump of 1e-4 off the edge's middle
        const V d = pb - pa;
        // (-d.y, d.x) is d turned left, scaled to length 1e-4. For d = (1, 0, 0) the offset is (0,
        // 1e-4, 0), into the counterclockwise cell.
        const uint32_t x = addVertex(pa + d * 0.5 + V(-d.y, d.x, 0) * (1e-4 / d.length()));
        corners.insert(corners.begin() + k + 1, x);
      }
      break;
    case 3:
      if (mFaults.mSmallFeatures) { // thin spike back along the edge a-b
        const uint32_t x = addVertex(pa + (pb - pa) * 0.4);
        // The outline runs from a to x, back to y about 1.4e-5 from a, then on to b.
        const uint32_t y = addVertex(pa + V(1e-5, 1e-5, 0));
        corners.insert(corners.begin() + k + 1, {x, y});
      }
      break;
    default: break;
    }
  }

  void addHole(uint32_t outer, double x, double y) {
    IndexList corners;
    // Clockwise seen from +z, opposite to the outer face.
    for (const V& p : {V(x - 0.1, y - 0.1, 0), V(x - 0.1, y + 0.1, 0), V(x + 0.1, y + 0.1, 0), V(x + 0.1, y - 0.1, 0)})
      corners.push_back(addVertex(p));
    // One group is the outer face, its hole and a kNoIndex terminator; the hole's index is the
    // current size because it is pushed next.
    mHoles.insert(mHoles.end(), {outer, static_cast<uint32_t>(mFaces.size()), kNoIndex});
    mFaces.push_back(MeshFace(corners));
  }

  std::mt19937 mRandom;
  Faults mFaults;
  std::vector<V> mCoords, mNormals;
  std::vector<MeshFace> mFaces;
  IndexList mHoles;
};

bool allFinite(const Mesh& mesh) {
  for (const V& p : mesh.mVertexCoords)
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
      return false;
  return true;
}

struct RobustnessCase {
  const char* mName;
  Faults mFaults;
};

class CleanupRobustness : public ::testing::TestWithParam<RobustnessCase> {};

TEST_P(CleanupRobustness, RandomDirtyMeshesComeOutValid) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    Mesh mesh = DirtyMeshMaker(seed, GetParam().mFaults).make(6);
    const double area = mesh.getArea();
    const bool finite = allFinite(mesh);
    EXPECT_TRUE(vrdtest::runContentCleanupSequence(mesh));
    // Stops the test on failure, since the loops below index vertices through the faces.
    ASSERT_TRUE(vrdtest::checkMeshInvariants(mesh));
    // Length and angle comparisons mean nothing with NaN or infinity. A nonFinite mesh that
    // happened to get no such coordinate is still checked in full.
    if (!finite)
      continue;
    std::vector<double> angles;
    for (const MeshFace& face : mesh.mFaces) {
      const uint32_t n = face.getCornerCount();
      for (uint32_t k = 0; k < n; ++k) {
        const V& a = mesh.mVertexCoords[face.mVertexIndices[k]];
        const V& b = mesh.mVertexCoords[face.mVertexIndices[(k + 1) % n]];
        EXPECT_GT((b - a).length(), 8e-4);
      }
      face.computeCornerAngles(mesh.mVertexCoords, angles);
      // A zero-width spike left in a face would show up here as a zero angle at its tip.
      for (double angle : angles)
        EXPECT_GT(angle, 0.002);
    }
    // Only the largeFeatures case gets here. The tolerance is relative: an area of 36 may change
    // by 0.0036.
    if (!GetParam().mFaults.mSmallFeatures) {
      EXPECT_NEAR(mesh.getArea(), area, std::fabs(area) * 1e-4);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, CleanupRobustness,
                         ::testing::Values(RobustnessCase{"largeFeatures", {false, false}},
                                           RobustnessCase{"smallFeatures", {true, false}},
                                           RobustnessCase{"nonFinite", {true, true}}),
                         [](const auto& info) { return std::string(info.param.mName); });

} // namespace
