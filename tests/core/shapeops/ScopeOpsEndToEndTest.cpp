//===- tests/core/shapeops/ScopeOpsEndToEndTest.cpp - Scope operations through vrd::generate ===//
//
// The rule of tests/data/srb/ScopeOps.java moves, turns, sizes and mirrors a
// 4 x 6 footprint; the OBJ encoder of the codecs plug-in writes the leaf and
// libassimp reads the file back. A numpy script follows the same operations
// from the scope model's formulas: scope = the footprint's box, identity
// pivot.
//
//===----------------------------------------------------------------------===//
#include "FootprintGeneration.h"

#include "support/BuildTree.h"
#include "support/PythonOracle.h"
#include "support/TestFiles.h"

#include "util/StringConversion.h"

#include "vrd/Init.h"
#include "vrdx/VRDUtils.h"

#include <assimp/Importer.hpp>
#include <assimp/mesh.h>
#include <assimp/scene.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

template <typename T> using Owned = vrdx::VRDUtils::ObjectPtr<T>;

// The footprint's corners in face order, then the face normal, after
//   t(ABS, 1, ABS, 0, ABS, 2) r(scopeCenter, 0, 30, 0) s(REL, 0.5, ABS, 0, FLT, 4)
//   mirror(true, false, false) rotateScope(0, 45, 0) mirrorScope(false, false, true)
// in world coordinates.
const char* const kOracle = R"PY(
import numpy as np

def rot(a, b, c):
    a, b, c = np.radians([a, b, c])
    rx = np.array([[1, 0, 0], [0, np.cos(a), -np.sin(a)], [0, np.sin(a), np.cos(a)]])
    ry = np.array([[np.cos(b), 0, np.sin(b)], [0, 1, 0], [-np.sin(b), 0, np.cos(b)]])
    rz = np.array([[np.cos(c), -np.sin(c), 0], [np.sin(c), np.cos(c), 0], [0, 0, 1]])
    return rz @ ry @ rx

def clamp(v):
    return np.array([1e-5 if 0 <= x < 1e-5 else (-1e-5 if -1e-5 < x < 0 else x) for x in v])

def box(pts):
    lo, hi = pts.min(axis=0), pts.max(axis=0)
    hi = np.where(hi - lo < 4e-4, lo, hi)  # thinner than 4e-4: flat
    return lo, hi

def G(s, pts):
    # The box stretched onto [0, s]; a flat axis keeps its thickness.
    lo, hi = box(pts)
    ext = hi - lo
    k = clamp(s)
    return np.array([[(p[a] - lo[a]) if ext[a] == 0 else k[a] * (p[a] - lo[a]) / ext[a] for a in range(3)]
                     for p in pts])

pts = np.array([[0, 0, 0], [0, 0, 6], [4, 0, 6], [4, 0, 0]], dtype=float)
face = [0, 1, 2, 3]
lo, hi = box(pts)
s, t, r = hi - lo, lo.copy(), np.zeros(3)          # the footprint's box, identity pivot

t = t + np.array([1, 0, 2])                        # t: r is 0, the move is added as it is
c = t + rot(*r) @ (clamp(s) * 0.5)                 # r(scopeCenter, ...): about the centre
t = c + rot(0, 30, 0) @ (t - c)
r = r + np.array([0, 30, 0])                       # angles added
n = np.rint(abs(s[2]) / 4)                         # s: REL 0.5, ABS 0, FLT 4
s = np.array([0.5 * s[0], 0.0, abs(s[2]) / n if n >= 1 else abs(s[2])])
lo, hi = box(pts)                                  # mirror(true, false, false)
pts[:, 0] = hi[0] - pts[:, 0]
face = [face[1], face[0], face[3], face[2]]        # one flag: faces reversed
placed = (rot(*r) @ G(s, pts).T).T + t             # rotateScope(0, 45, 0): bake, then fit
r = r + np.array([0, 45, 0])
pts = (rot(*r).T @ placed.T).T
lo, hi = box(pts)
s, t = hi - lo, rot(*r) @ lo
t = np.where(abs(t) < 1e-14, 0.0, t)
d = np.array([0, 0, s[2]])                         # mirrorScope(false, false, true)
s[2] = -s[2]
t = t + rot(*r) @ d
lo, hi = box(pts)
pts[:, 2] = hi[2] - pts[:, 2]
world = (rot(*r) @ G(s, pts).T).T + t
corners = world[face]
normal = np.cross(corners[1] - corners[0], corners[2] - corners[0])
normal = normal / np.linalg.norm(normal)
print(' '.join(repr(float(x)) for x in list(corners.flatten()) + list(normal)))
)PY";

using Point = std::array<double, 3>;

Point cross(const Point& a, const Point& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

Point minus(const Point& a, const Point& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

class ScopeOpsEndToEnd : public ::testing::Test {
protected:
  void SetUp() override {
    const std::wstring dir = util::toUTF16FromOSNarrow(vrdtest::pluginFolder());
    const wchar_t* paths[] = {dir.c_str()};
    vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
    mRuntime = Owned<const vrd::Object>(vrd::init(paths, 1, vrd::LOG_WARNING, &status));
    ASSERT_EQ(vrd::STATUS_OK, status);
    mRule = vrdtest::readFile(std::string(VRD_TEST_SOURCE_DIR) + "/data/srb/ScopeOps.srb");
    ASSERT_FALSE(mRule.empty());
  }

  /// The OBJ file the encoder writes for the 4 x 6 footprint derived by the
  /// ScopeOps rule.
  std::string generateObj() {
    vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
    const auto blocks = vrdtest::generateFootprint(mRule, L"bin/ScopeOps.srb", L"Default$Lot", 0,
                                                   {L"com.ostrell.vrd.codecs.OBJEncoder"}, status);
    EXPECT_EQ(vrd::STATUS_OK, status);
    for (const auto& block : blocks) {
      const std::wstring& name = block.first;
      if (name.size() > 4 && name.compare(name.size() - 4, 4, L".obj") == 0)
        return block.second;
    }
    ADD_FAILURE() << "no .obj block";
    return {};
  }

  Owned<const vrd::Object> mRuntime;
  std::string mRule;
};

// Test the positions libassimp reads from the OBJ file against the oracle's
// within the encoder's precision (three decimals), and the face winding:
// the single mirror flag reversed the face, so it still faces up.
TEST_F(ScopeOpsEndToEnd, ObjMatchesTheScopeModel) {
  VRD_REQUIRE_PYTHON_MODULE("numpy", "python3-numpy");
  const std::vector<double> expected = vrdtest::parseOracleNumbers(vrdtest::runPython(kOracle));
  ASSERT_EQ(15u, expected.size());
  const std::string obj = generateObj();
  ASSERT_FALSE(obj.empty());

  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFileFromMemory(obj.data(), obj.size(), 0, "obj");
  ASSERT_NE(nullptr, scene) << importer.GetErrorString() << "\n" << obj;
  std::vector<std::vector<Point>> faces;
  for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
    const aiMesh& mesh = *scene->mMeshes[m];
    for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
      std::vector<Point> corners;
      for (unsigned k = 0; k < mesh.mFaces[f].mNumIndices; ++k) {
        const aiVector3D& v = mesh.mVertices[mesh.mFaces[f].mIndices[k]];
        corners.push_back({v.x, v.y, v.z});
      }
      faces.push_back(corners);
    }
  }
  ASSERT_EQ(1u, faces.size()) << obj;
  const std::vector<Point>& corners = faces[0];
  ASSERT_EQ(4u, corners.size()) << obj;

  // The same cycle of corners, wherever the file starts it.
  constexpr double kPrecision = 0.0005 + 1e-6;
  size_t start = 4;
  for (size_t s = 0; s < 4 && start == 4; ++s) {
    bool all = true;
    for (size_t k = 0; k < 4; ++k)
      for (size_t a = 0; a < 3; ++a)
        all = all && std::fabs(corners[(s + k) % 4][a] - expected[3 * k + a]) <= kPrecision;
    if (all)
      start = s;
  }
  ASSERT_NE(4u, start) << "corners differ from the oracle's in position or order:\n" << obj;

  const Point normal = cross(minus(corners[1], corners[0]), minus(corners[2], corners[0]));
  const double length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
  for (size_t a = 0; a < 3; ++a)
    EXPECT_NEAR(expected[12 + a], normal[a] / length, 1e-3);
  EXPECT_NEAR(1.0, expected[13], 1e-9); // up
}

} // namespace
