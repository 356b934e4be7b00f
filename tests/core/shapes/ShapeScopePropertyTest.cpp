//===- tests/core/shapes/ShapeScopePropertyTest.cpp - Geometry stays put --===//
//
// Random shapes through the scope operations that must not move anything:
// the object-space position P·F·G·v of every vertex and the object-space
// corners of every trim plane, before and after, computed by a numpy oracle
// that builds the rotations, translations, scales and the geometry's scope
// transform from the scope model's own definitions.
//
//===----------------------------------------------------------------------===//
#include "core/shapes/Shape.h"

#include "support/MeshFixtures.h"
#include "support/PythonOracle.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Vec = util::Vector3<double>;

// Input per case: "case <operation>", then the state before and after, each
// as the 21 numbers s t r p o z w, the vertex count and coordinates, the
// trim-corner count and coordinates. Output: per case the larger of the
// vertex and trim-corner drifts, relative to the extent of the points (for a
// pivot change the trim corners alone).
const char* const kOracle = R"PY(
import sys
import numpy as np

def rot(a, b, c):
    a, b, c = np.radians([a, b, c])
    rx = np.array([[1, 0, 0, 0], [0, np.cos(a), -np.sin(a), 0], [0, np.sin(a), np.cos(a), 0], [0, 0, 0, 1]])
    ry = np.array([[np.cos(b), 0, np.sin(b), 0], [0, 1, 0, 0], [-np.sin(b), 0, np.cos(b), 0], [0, 0, 0, 1]])
    rz = np.array([[np.cos(c), -np.sin(c), 0, 0], [np.sin(c), np.cos(c), 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]])
    return rz @ ry @ rx

def T(v):
    m = np.eye(4)
    m[:3, 3] = v
    return m

def S(v):
    return np.diag([v[0], v[1], v[2], 1.0])

def clamp(v):
    # Scope sizes closer to 0 than 1e-5 scale by 1e-5 of their sign.
    if 0 <= v < 1e-5:
        return 1e-5
    if -1e-5 < v < 0:
        return -1e-5
    return v

def G(s, z, w, points):
    # The geometry's box stretched onto [0, s], placed by the sub-box
    # (relative size z, offset w); an axis thinner than 4e-4 is flat and
    # keeps its thickness, sitting at the offset.
    lo, hi = points.min(axis=0), points.max(axis=0)
    ext = hi - lo
    default = all(z == 1) and all(w == 0)
    m = np.eye(4)
    for a in range(3):
        if 0 <= ext[a] < 4e-4:
            m[a, a] = 1.0
            m[a, 3] = -lo[a] + (0 if default else w[a] * s[a])
        else:
            zz = 1.0 if default else clamp(z[a])
            ww = 0.0 if default else w[a]
            k = clamp(s[a])
            m[a, a] = k * zz / ext[a]
            m[a, 3] = k * (ww - zz * lo[a] / ext[a])
    return m

def read_state(tokens, at):
    v = [float(x) for x in tokens[at:at + 21]]
    at += 21
    s, t, r, p, o, z, w = [np.array(v[3 * i:3 * i + 3]) for i in range(7)]
    n = int(tokens[at]); at += 1
    pts = np.array([float(x) for x in tokens[at:at + 3 * n]]).reshape(n, 3); at += 3 * n
    m = int(tokens[at]); at += 1
    trims = np.array([float(x) for x in tokens[at:at + 3 * m]]).reshape(m, 3); at += 3 * m
    P = T(p) @ rot(*o)
    F = T(t) @ rot(*r)
    M = P @ F @ G(s, z, w, pts)
    h = np.hstack([pts, np.ones((n, 1))])
    placed = (M @ h.T).T[:, :3]
    ht = np.hstack([trims, np.ones((m, 1))])
    trims_placed = (P @ ht.T).T[:, :3]
    return at, placed, trims_placed

tokens = sys.stdin.read().split()
at = 0
out = []
while at < len(tokens):
    assert tokens[at] == 'case'
    # The geometry follows the pivot: a pivot change keeps the trim planes.
    planes_only = tokens[at + 1] == 'pivotChange'
    at += 2
    at, before, trims_before = read_state(tokens, at)
    at, after, trims_after = read_state(tokens, at)
    assert before.shape == after.shape and trims_before.shape == trims_after.shape
    extent = max(1.0, float(np.ptp(before, axis=0).max()))
    drift = 0.0 if planes_only else float(np.abs(before - after).max()) / extent
    if len(trims_before):
        drift = max(drift, float(np.abs(trims_before - trims_after).max()) / max(1.0, float(np.abs(trims_before).max())))
    out.append(repr(drift))
print(' '.join(out))
)PY";

enum Operation { FIT, FIT_FLIPPED, MIRROR_SCOPE, ROTATE_SCOPE, PIVOT_CHANGE, kOperationCount };

const char* const kOperationNames[] = {"fit", "fitFlipped", "mirrorScope", "rotateScope", "pivotChange"};

class RandomShapes {
public:
  explicit RandomShapes(uint32_t seed) : mRandom(seed) {}

  double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(mRandom); }
  bool chance(double p) { return std::bernoulli_distribution(p)(mRandom); }

  /// Angles, often exact multiples of 90 degrees, sometimes all 0.
  Vec angles() {
    if (chance(0.15))
      return Vec(0, 0, 0);
    const double quarters[] = {0, 90, -90, 180, 270};
    Vec a;
    for (int i = 0; i < 3; ++i)
      a[i] = chance(0.4) ? quarters[std::uniform_int_distribution<int>(0, 4)(mRandom)] : uniform(-180, 180);
    return a;
  }

  /// Sizes with negative and sub-1e-5 components.
  Vec size() {
    Vec s;
    for (int i = 0; i < 3; ++i) {
      const double pick = uniform(0, 1);
      s[i] = pick < 0.55 ? uniform(0.5, 5) : pick < 0.85 ? -uniform(0.5, 5) : (chance(0.5) ? 3e-6 : -4e-6);
    }
    return s;
  }

  /// Vertices spread over every axis (a flat axis of the geometry is no
  /// case here: its thickness is kept, not scaled).
  std::vector<Vec> cloud(size_t n) {
    const Vec lo(uniform(-3, 3), uniform(-3, 3), uniform(-3, 3));
    const Vec hi = lo + Vec(uniform(0.5, 4), uniform(0.5, 4), uniform(0.5, 4));
    std::vector<Vec> points{lo, hi};
    while (points.size() < n)
      points.emplace_back(uniform(lo.x, hi.x), uniform(lo.y, hi.y), uniform(lo.z, hi.z));
    return points;
  }

  util::Mesh* mesh() {
    const int kind = std::uniform_int_distribution<int>(0, 2)(mRandom);
    if (kind == 0) {
      const std::vector<Vec> corners = cloud(2);
      return new util::Mesh(vrdtest::boxMesh(corners[0], corners[1]));
    }
    auto* mesh = new util::Mesh("random");
    mesh->mVertexCoords = cloud(6);
    for (uint32_t i = 0; i < 6; ++i) {
      if (kind == 1 && i % 2 == 0)
        mesh->mLines.emplace_back(i, i + 1, Vec(0, 1, 0));
      else if (kind == 2)
        mesh->mPoints.emplace_back(i, Vec(0, 1, 0));
    }
    return mesh;
  }

  std::unique_ptr<Shape> shape() {
    auto shape = std::make_unique<Shape>();
    shape->mScopeSize = size();
    shape->mScopePosition = Vec(uniform(-5, 5), uniform(-5, 5), uniform(-5, 5));
    shape->mScopeRotation = angles();
    shape->mPivotPosition = Vec(uniform(-5, 5), uniform(-5, 5), uniform(-5, 5));
    shape->mPivotOrientation = angles();
    std::vector<util::Mesh*> meshes{mesh()};
    if (chance(0.4))
      meshes.push_back(mesh());
    auto* proxy = new GeometryAssetProxy("random", meshes);
    if (chance(0.5)) {
      proxy->mFrameScale = Vec(uniform(0.3, 1.5), uniform(0.3, 1.5), uniform(0.3, 1.5));
      proxy->mFrameOffset = Vec(uniform(-0.5, 0.5), uniform(-0.5, 0.5), uniform(-0.5, 0.5));
    }
    shape->setGeometryProxy(GeometryAssetProxyRef(proxy));
    const int planes = std::uniform_int_distribution<int>(0, 2)(mRandom);
    for (int k = 0; k < planes; ++k) {
      const std::vector<Vec> c = cloud(4);
      shape->mTrimPlanes.push_back(
          std::make_shared<const util::TrimPlane>("trim", c, util::MeshFace(util::IndexList{0, 1, 2, 3}), c[0], c[1]));
    }
    return shape;
  }

private:
  std::mt19937 mRandom;
};

void appendState(std::string& out, const Shape& shape) {
  const GeometryAssetProxy& proxy = *shape.mGeometry;
  for (const Vec& v : {shape.mScopeSize, shape.mScopePosition, shape.mScopeRotation, shape.mPivotPosition,
                       shape.mPivotOrientation, proxy.mFrameScale, proxy.mFrameOffset})
    vrdtest::appendOracleNumbers(out, {v.x, v.y, v.z});
  std::vector<double> points;
  for (const util::Mesh* mesh : proxy.mMeshes)
    for (const Vec& v : mesh->mVertexCoords)
      points.insert(points.end(), {v.x, v.y, v.z});
  out += std::to_string(points.size() / 3) + " ";
  vrdtest::appendOracleNumbers(out, points);
  std::vector<double> corners;
  for (const auto& plane : shape.mTrimPlanes)
    for (const Vec& v : plane->mVertexCoords)
      corners.insert(corners.end(), {v.x, v.y, v.z});
  out += std::to_string(corners.size() / 3) + " ";
  vrdtest::appendOracleNumbers(out, corners);
  out += "\n";
}

/// The proxy replaced by its copy in the current scope coordinates, as an
/// operation that rewrites geometry leaves it before it fits the scope.
void bakeIntoScope(Shape& shape) {
  const util::Matrix<double> G = shape.mGeometry->computeScopeTransform(shape.mScopeSize);
  shape.setGeometryProxy(GeometryAssetProxyRef(GeometryAssetProxy::transformedCopy(*shape.mGeometry, G).release()));
}

void apply(Shape& shape, Operation operation, RandomShapes& random) {
  switch (operation) {
  case FIT:
  case FIT_FLIPPED:
    bakeIntoScope(shape);
    shape.fitScopeToGeometry(operation == FIT_FLIPPED);
    break;
  case MIRROR_SCOPE: {
    // An axis of a size below 1e-5 is scaled by 1e-5 but moved by its own
    // size: such axes are left unmirrored here.
    bool flags[3];
    for (int i = 0; i < 3; ++i)
      flags[i] = std::fabs(shape.mScopeSize[i]) >= 1e-5 && random.chance(0.6);
    shape.mirrorScope(flags[0], flags[1], flags[2]);
    break;
  }
  case ROTATE_SCOPE: {
    const Vec turn = random.angles();
    shape.rotateScope(turn.x, turn.y, turn.z);
    break;
  }
  default: {
    const util::Matrix<double> oldPivot = shape.getPivotMatrix();
    shape.mPivotPosition += Vec(random.uniform(-2, 2), random.uniform(-2, 2), random.uniform(-2, 2));
    shape.mPivotOrientation = random.angles();
    EXPECT_EQ(shape.mTrimPlanes.size(), shape.reexpressTrimPlanes(oldPivot));
    break;
  }
  }
}

// Test that fitting (both flags, after baking), mirroring and turning the
// scope keep every vertex, and a pivot change followed by re-expressing keeps
// every trim-plane corner, in object space within 1e-9 of the extent, over
// 400 random shapes (a flipped axis thinner than the flat tolerance within
// that tolerance).
TEST(ShapeScopeProperty, GeometryStaysInObjectSpace) {
  VRD_REQUIRE_PYTHON_MODULE("numpy", "python3-numpy");
  RandomShapes random(20261228);
  std::string input;
  std::vector<std::string> labels;
  std::vector<double> tolerances;
  constexpr int kCases = 400;
  for (int k = 0; k < kCases; ++k) {
    std::unique_ptr<Shape> shape = random.shape();
    const Operation operation = static_cast<Operation>(k % kOperationCount);
    // A mirrored axis of a size below 1e-5 bakes to geometry thinner than
    // the proxy's flat tolerance (4e-4): its box is collapsed, so flipping
    // mirrors it within that thickness.
    bool thinMirrored = false;
    for (int i = 0; i < 3; ++i)
      thinMirrored = thinMirrored || (shape->mScopeSize[i] < 0.0 && shape->mScopeSize[i] > -1e-5);
    tolerances.push_back(operation == FIT_FLIPPED && thinMirrored ? 4e-4 : 1e-9);
    std::string before;
    appendState(before, *shape);
    apply(*shape, operation, random);
    std::string after;
    appendState(after, *shape);
    input += std::string("case ") + kOperationNames[operation] + "\n" + before + after;
    labels.push_back(std::string(kOperationNames[operation]) + " #" + std::to_string(k));
  }
  const std::vector<double> drifts = vrdtest::parseOracleNumbers(vrdtest::runPython(kOracle, input));
  ASSERT_EQ(static_cast<size_t>(kCases), drifts.size());
  for (int k = 0; k < kCases; ++k)
    EXPECT_LE(drifts[k], tolerances[k]) << labels[k];
}

} // namespace
