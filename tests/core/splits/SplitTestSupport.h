//===- tests/core/splits/SplitTestSupport.h - Splits run on a shape -------===//
//
// A processor with one shape on its stack, sized patterns written down as
// lists, and the children of a split recorded as their successor sees
// them: scope, numbering, seed and the placed pieces with the measures the
// tests compare (box, volume by the divergence theorem, closedness).
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_CORE_SPLITS_SPLITTESTSUPPORT_H
#define VRD_TESTS_CORE_SPLITS_SPLITTESTSUPPORT_H

#include "core/splits/SplitNode.h"
#include "core/splits/SplitPieces.h"

#include "core/processor/Processor.h"
#include "core/processor/ProcessorFixtures.h"
#include "core/shapes/Shape.h"
#include "support/ShapeOpsFixture.h"

#include "util/GeometryUtils.h"
#include "util/Mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace splittest {

using Vec = util::Vector3<double>;

/// A processor whose current shape is the unit cube in a unit scope.
class SplitFixture {
public:
  explicit SplitFixture(const EnvironmentSettings& settings = {})
      : mProcessor(vrdproc::makeContext(nullptr, settings), nullptr) {
    mProcessor.mShapeStack.push(std::make_unique<Shape>());
  }
  Processor& processor() { return mProcessor; }
  Shape& shape() { return *mProcessor.mShapeStack.top(false); }
  /// Warning texts without the prefix naming method and builtin.
  std::vector<std::wstring> messages() const { return vrdtest::messageTexts(mProcessor); }

private:
  vrdproc::TestProcessor mProcessor;
};

struct PartSpec {
  int32_t mScale;
  double mValue;
  bool mRepeatGroup = false;
  std::vector<PartSpec> mChildren;
};
/// ABS \p v.
inline PartSpec fixed(double v) {
  return {GC::SCALE_ABS, v, false, {}};
}
/// FLT \p v.
inline PartSpec floating(double v) {
  return {GC::SCALE_FLT, v, false, {}};
}
/// An open repeat group of \p children.
inline PartSpec repeated(std::vector<PartSpec> children) {
  return {GC::SCALE_RATIO, 1.0, true, std::move(children)};
}

inline std::shared_ptr<GC::SSplitNode> buildNode(const PartSpec& spec, int32_t& opSeq) {
  std::shared_ptr<GC::SSplitNode> node;
  if (spec.mRepeatGroup) {
    node = std::make_shared<GC::SSplitNode>();
    node->mRepeat = true;
    for (const PartSpec& child : spec.mChildren)
      node->addChild(buildNode(child, opSeq));
  } else {
    node = std::make_shared<GC::SNLeaf>();
    node->mOpSeq = opSeq++;
  }
  node->mConstraint = spec.mScale;
  node->mValueConstant = spec.mValue;
  return node;
}

/// A root over \p parts; leaf k runs operation sequence k.
inline std::shared_ptr<GC::SSplitNode> sized(const std::vector<PartSpec>& parts, bool repeatRoot = false) {
  auto root = std::make_shared<GC::SSplitNode>();
  root->mRepeat = repeatRoot;
  int32_t opSeq = 0;
  for (const PartSpec& part : parts)
    root->addChild(buildNode(part, opSeq));
  return root;
}
/// A repeating root over \p parts.
inline std::shared_ptr<GC::SSplitNode> repeat(const std::vector<PartSpec>& parts) {
  return sized(parts, true);
}

/// A pattern that fills \p extent (at least 1): up to three fixed parts
/// taking at most half of it, floating parts and maybe an open repeat of
/// floating parts; no part comes near the size limit.
inline std::shared_ptr<GC::SSplitNode> randomFillingPattern(std::mt19937& random, double extent) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<PartSpec> parts;
  double taken = 0.0;
  const int n = 1 + static_cast<int>(random() % 4);
  for (int i = 0; i < n; ++i) {
    const int kind = static_cast<int>(random() % 3);
    if (kind == 0 && taken < 0.4 * extent) {
      const double v = (0.05 + 0.1 * unit(random)) * extent;
      taken += v;
      parts.push_back(fixed(v));
    } else if (kind == 1) {
      parts.push_back(repeated({floating(0.3 + unit(random)), floating(0.3 + unit(random))}));
    } else {
      parts.push_back(floating(0.5 + unit(random)));
    }
  }
  parts.push_back(floating(1.0));
  std::shuffle(parts.begin(), parts.end(), random);
  return sized(parts);
}

/// The placed meshes of \p shape: geometry under its tracking transform.
inline std::vector<util::Mesh> placedMeshes(const Shape& shape) {
  const util::Matrix<double> placement = shape.computeTrackingTransform();
  std::vector<util::Mesh> out;
  for (const util::Mesh* mesh : shape.mGeometry->mMeshes)
    if (mesh != nullptr)
      out.emplace_back(*mesh, placement);
  return out;
}

/// |Sum of the signed tetrahedra of every face fan| (divergence theorem).
inline double volumeOf(const std::vector<util::Mesh>& meshes) {
  double sum = 0.0;
  for (const util::Mesh& mesh : meshes)
    for (const util::MeshFace& face : mesh.mFaces) {
      const std::vector<Vec>& c = mesh.mVertexCoords;
      for (std::size_t k = 1; k + 1 < face.mVertexIndices.size(); ++k) {
        const Vec& a = c[face.mVertexIndices[0]];
        const Vec& b = c[face.mVertexIndices[k]];
        const Vec& d = c[face.mVertexIndices[k + 1]];
        sum += a.dot(Vec(b.y * d.z - b.z * d.y, b.z * d.x - b.x * d.z, b.x * d.y - b.y * d.x)) / 6.0;
      }
    }
  return std::abs(sum);
}

inline double placedVolume(const Shape& shape) {
  return volumeOf(placedMeshes(shape));
}

/// One child as its successor saw it.
struct Child {
  Vec mScopeSize, mScopePosition, mScopeRotation;
  util::Matrix<double> mScopeFrame;
  int32_t mSplitIndex = -1, mSplitTotal = -1, mOpSeq = -1;
  uint32_t mSeed = 0;
  std::vector<util::Mesh> mPlaced;
  std::string mProxyName;

  util::BoundingBox placedBox() const {
    util::BoundingBox box{1e300, 1e300, 1e300, -1e300, -1e300, -1e300};
    for (const util::Mesh& mesh : mPlaced)
      for (const Vec& v : mesh.mVertexCoords)
        for (std::size_t k = 0; k < 3; ++k) {
          box[k] = std::min(box[k], v[k]);
          box[k + 3] = std::max(box[k + 3], v[k]);
        }
    return box;
  }
  double volume() const { return volumeOf(mPlaced); }
  /// Every edge, by welded end positions, used by exactly two faces.
  bool isClosed() const {
    const auto key = [](const Vec& v) {
      return std::make_tuple(std::llround(v.x * 1e6), std::llround(v.y * 1e6), std::llround(v.z * 1e6));
    };
    using Key = decltype(key(Vec()));
    std::map<std::pair<Key, Key>, int> edges;
    for (const util::Mesh& mesh : mPlaced)
      for (const util::MeshFace& face : mesh.mFaces) {
        const std::size_t n = face.mVertexIndices.size();
        for (std::size_t k = 0; k < n; ++k) {
          Key a = key(mesh.mVertexCoords[face.mVertexIndices[k]]);
          Key b = key(mesh.mVertexCoords[face.mVertexIndices[(k + 1) % n]]);
          if (a == b)
            continue;
          if (b < a)
            std::swap(a, b);
          ++edges[{a, b}];
        }
      }
    for (const auto& [edge, count] : edges)
      if (count != 2)
        return false;
    return !edges.empty();
  }
  /// The distance of the scope origin from \p origin along the axis of a
  /// scope rotated by \p rotation.
  double alongAxis(const Vec& origin, const Vec& rotation, int axis) const {
    util::Matrix<double> r;
    util::rotationMatrixXYZ(r, rotation.x, rotation.y, rotation.z);
    const Vec d = mScopePosition - origin;
    Vec column(r.at(0, static_cast<std::size_t>(axis)), r.at(1, static_cast<std::size_t>(axis)),
               r.at(2, static_cast<std::size_t>(axis)));
    return std::abs(d.dot(column));
  }
};

/// Records every child handed to the successor.
inline splits::ChildDeriver recorder(std::vector<Child>& children) {
  return [&children](Shape& shape, int32_t opSeq) {
    Child child;
    child.mScopeSize = shape.mScopeSize;
    child.mScopePosition = shape.mScopePosition;
    child.mScopeRotation = shape.mScopeRotation;
    child.mScopeFrame = shape.getPivotMatrix();
    util::translateMatrix4(child.mScopeFrame, shape.mScopePosition);
    util::rotateMatrix4XYZ(child.mScopeFrame, shape.mScopeRotation);
    child.mSplitIndex = shape.mSplitIndex;
    child.mSplitTotal = shape.mSplitTotal;
    child.mOpSeq = opSeq;
    child.mSeed = shape.mRandom.mSeed;
    child.mPlaced = placedMeshes(shape);
    child.mProxyName = shape.mGeometry->mName;
    children.push_back(std::move(child));
  };
}

/// The child's placed geometry seen from its scope frame spans exactly
/// [0, size] on every axis (mirrored: [size, 0]).
inline void expectScopeIsBox(const Child& child, double tolerance) {
  const util::Matrix<double> inverse = child.mScopeFrame.invert();
  Vec low(1e300, 1e300, 1e300), high(-1e300, -1e300, -1e300);
  for (const util::Mesh& mesh : child.mPlaced)
    for (const Vec& v : mesh.mVertexCoords) {
      Vec p;
      inverse.transformPoint(p, v);
      for (std::size_t k = 0; k < 3; ++k) {
        low[k] = std::min(low[k], p[k]);
        high[k] = std::max(high[k], p[k]);
      }
    }
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_NEAR(low[k], std::min(0.0, child.mScopeSize[k]), tolerance) << k;
    EXPECT_NEAR(high[k], std::max(0.0, child.mScopeSize[k]), tolerance) << k;
  }
}

} // namespace splittest

#endif // VRD_TESTS_CORE_SPLITS_SPLITTESTSUPPORT_H
