//===- util/boolean/Classification.cpp - Inside, outside or coplanar ------===//
#include "util/boolean/MeshBoolean.h"

#include "util/Mesh.h"
#include "util/boolean/BooleanTolerances.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace util {

namespace {

bool isCoplanarLabel(int32_t label) {
  return label == kLabelCoplanarSame || label == kLabelCoplanarOpposite;
}

bool isSideLabel(int32_t label) {
  return label == kLabelInside || label == kLabelOutside;
}

/// +1 when \p face runs from \p b to \p a (b then a as consecutive corners).
int32_t orientationAlong(const BoolMesh::Face& face, uint32_t a, uint32_t b) {
  const size_t n = face.mCorners.size();
  for (size_t k = 0; k < n; ++k)
    if (face.mCorners[k] == b && face.mCorners[(k + 1) % n] == a)
      return 1;
  // Also the answer when a and b are not neighbouring corners, so callers should pass only faces
  // that use the edge between them.
  return -1;
}

} // namespace

// The angles alpha, beta and gamma of the spherical triangle seen from p come from the cosine
// rule, and their sum minus pi is its area. Corners one unit along the three axes from p give
// three right angles, so 3/2 pi - pi = pi/2, an eighth of the full 4 pi. The sign follows triple:
// positive when p is behind the triangle.
double solidAngle(const Vector3<double>& p, const Vector3<double>& a, const Vector3<double>& b,
                  const Vector3<double>& c, double& triple) {
  const Vector3<double> u = a - p, v = b - p, w = c - p;
  // Six times the signed volume of the tetrahedron from p. It is set before the early returns
  // because windingLabel adds it up for every triangle, including those that contribute no angle.
  triple = u.dot(v.cross(w));
  const double lu = u.length(), lv = v.length(), lw = w.length();
  if (lu <= kDegenerateLength || lv <= kDegenerateLength || lw <= kDegenerateLength || triple == 0.0)
    return 0.0;
  const Vector3<double> un = u * (1.0 / lu), vn = v * (1.0 / lv), wn = w * (1.0 / lw);
  const double cab = un.dot(vn), cbc = vn.dot(wn), cac = un.dot(wn);
  const auto sine = [](double cosine) {
    // Rounding can bring a cosine slightly above 1 and this difference below 0, where the square
    // root would give NaN. The clamp before acos guards the same way.
    const double s = 1.0 - cosine * cosine;
    return s <= 0.0 ? 0.0 : std::sqrt(s);
  };
  const double sab = sine(cab), sbc = sine(cbc), sac = sine(cac);
  const auto angle = [](double numerator, double denominator) {
    return std::acos(std::clamp(numerator / denominator, -1.0, 1.0));
  };
  if (std::fabs(sab * sbc) < kDegenerateLength)
    return 0.0;
  const double beta = angle(cac - cab * cbc, sab * sbc);
  if (std::fabs(sab * sac) < kDegenerateLength)
    return 0.0;
  const double alpha = angle(cbc - cab * cac, sab * sac);
  if (std::fabs(sbc * sac) < kDegenerateLength)
    return 0.0;
  const double gamma = angle(cab - cbc * cac, sbc * sac);
  const double excess = alpha + beta + gamma - M_PI;
  return triple > 0.0 ? excess : -excess;
}

// The precedence rules are applied only to the starting face; the flood then overwrites whatever
// labels it meets. Starting with the label the face already has returns at once and leaves its
// partner tag set alone.
bool BoolMesh::labelRegion(uint32_t face, int32_t label, int32_t partner, bool flatMode) {
  const int32_t old = mFaces[face].mLabel;
  if (old == label)
    return true;
  if (old != kLabelNone) {
    if (isSideLabel(label) && isSideLabel(old))
      label = kLabelOutside;
    else if (isSideLabel(label) && isCoplanarLabel(old) && flatMode)
      return true;
    else if (isCoplanarLabel(label) && !flatMode)
      return true;
  }
  mFaces[face].mLabel = label;
  mFaces[face].mPartnerTagSet = partner;
  std::deque<uint32_t> queue{face};
  while (!queue.empty()) {
    const uint32_t g = queue.front();
    queue.pop_front();
    for (uint32_t e : mFaces[g].mEdges) {
      if (mEdges[e].mOnIntersection)
        continue;
      for (uint32_t h : mEdges[e].mFaces)
        if (mFaces[h].mLabel != label) {
          mFaces[h].mLabel = label;
          mFaces[h].mPartnerTagSet = partner;
          queue.push_back(h);
        }
    }
  }
  return true;
}

// Gathers the faces of both operands around one segment, operand 0's first. An operand without an
// edge between the two points adds nothing, so the fan can be empty or one-sided.
void MeshBoolean::collectFan(const IntersectionSegment& segment, Fan& fan) const {
  fan.clear();
  for (uint32_t operand = 0; operand < 2; ++operand) {
    const BoolMesh& mesh = *mBoolMeshes[operand];
    const uint32_t a = mPoints[segment.mPointA].mElement[operand];
    const uint32_t b = mPoints[segment.mPointB].mElement[operand];
    const int64_t edge = mesh.findEdge(a, b);
    if (edge < 0)
      continue;
    for (uint32_t f : mesh.mEdges[static_cast<uint32_t>(edge)].mFaces) {
      FanEntry entry;
      entry.mOperand = static_cast<int32_t>(operand);
      entry.mFace = f;
      entry.mOrientation = orientationAlong(mesh.mFaces[f], a, b);
      fan.push_back(entry);
    }
  }
}

// Sorts the faces by falling angle around the segment, measured from the first one. The normal
// times the orientation, turned by 90 degrees about d, points from the segment into the face, so
// these signed normals stand at the same angles to each other as the faces. Faces at 0, 60, -60
// and 150 degrees come out as 60, 0, -60, 150.
void MeshBoolean::sortFan(const IntersectionSegment& segment, Fan& fan) const {
  if (fan.empty())
    return;
  const auto normalOf = [&](const FanEntry& entry) {
    return mBoolMeshes[entry.mOperand]->mFaces[entry.mFace].mNormal * double(entry.mOrientation);
  };
  const Vector3<double> r = normalOf(fan.front());
  // Not normalised: the length scales every sine alike and changes no sign in the comparison.
  const Vector3<double> d = mPoints[segment.mPointB].mPosition - mPoints[segment.mPointA].mPosition;
  const Vector3<double> dr = d.cross(r);
  for (FanEntry& entry : fan) {
    const Vector3<double> m = normalOf(entry);
    entry.mCosine = m.dot(r);
    entry.mSine = m.dot(dr);
    // Quadrants in the order of falling angle: (90, 0], (0, -90], ...
    if (entry.mSine >= 0.0)
      entry.mQuadrant = entry.mCosine >= 0.0 ? 0 : 3;
    else
      entry.mQuadrant = entry.mCosine >= 0.0 ? 1 : 2;
  }
  std::sort(fan.begin(), fan.end(), [](const FanEntry& x, const FanEntry& y) {
    if (x.mQuadrant != y.mQuadrant)
      return x.mQuadrant < y.mQuadrant;
    // The sign of sin(x - y), so within a quadrant the larger angle comes first.
    return x.mSine * y.mCosine - x.mCosine * y.mSine > 0.0;
  });
}

// Matches only faces that lie on the same side of the segment. Two faces that continue flat across
// it have opposite orientations but parallel normals and fail the test. The entries are written
// only on success, each receiving the other's tag set.
bool MeshBoolean::markCoplanarPair(FanEntry& x, FanEntry& y) const {
  const BoolMesh::Face& fx = mBoolMeshes[x.mOperand]->mFaces[x.mFace];
  const BoolMesh::Face& fy = mBoolMeshes[y.mOperand]->mFaces[y.mFace];
  const double c = fx.mNormal.dot(fy.mNormal);
  uint32_t label = 0;
  if (x.mOrientation == y.mOrientation) {
    if (!(c > kBooleanCoplanarCosine))
      return false;
    label = kLabelCoplanarSame;
  } else {
    if (!(c < -kBooleanCoplanarCosine))
      return false;
    label = kLabelCoplanarOpposite;
  }
  x.mLabel = y.mLabel = label;
  x.mPartnerTagSet = fy.mTagSet;
  y.mPartnerTagSet = fx.mTagSet;
  return true;
}

// False means that neighbours of one operand coincide, and classify then takes no labels from this
// segment. A fan of one face is compared with itself and ends the same way.
bool MeshBoolean::labelFan(Fan& fan) const {
  const size_t n = fan.size();
  for (size_t i = 0; i < n; ++i) {
    FanEntry& x = fan[i];
    FanEntry& y = fan[(i + 1) % n];
    if (markCoplanarPair(x, y) && x.mOperand == y.mOperand)
      return false;
  }
  if (n == 3) {
    for (size_t i = 0; i < n; ++i) {
      FanEntry& entry = fan[i];
      if (isCoplanarLabel(int32_t(entry.mLabel)))
        continue;
      // Orientation 1 picks the next entry and -1 the previous one: for i = 0 and -1 this is (0 +
      // 2) % 3 = 2.
      const FanEntry& j = fan[(i + size_t(entry.mOrientation + 3)) % 3];
      entry.mLabel =
          (j.mOrientation != entry.mOrientation || j.mLabel == kLabelCoplanarOpposite) ? kLabelOutside : kLabelInside;
    }
    return true;
  }
  for (size_t i = 0; i < n; ++i) {
    FanEntry& entry = fan[i];
    if (isCoplanarLabel(int32_t(entry.mLabel)))
      continue;
    size_t j = i;
    for (size_t step = 1; step < n; ++step) {
      // Steps round the fan on the side the face's normal points to, up to the first face of the
      // other operand. One with the same orientation is met from behind, so this face is inside;
      // otherwise it is met from the front and this face is outside. The added n keeps the
      // unsigned sum from going below zero.
      j = (j + n + size_t(int64_t(n) + entry.mOrientation)) % n;
      if (fan[j].mOperand != entry.mOperand)
        break;
    }
    entry.mLabel = fan[j].mOrientation == entry.mOrientation ? kLabelInside : kLabelOutside;
  }
  return true;
}

// Sums the solid angles of the other operand's triangles seen from the face's first corner: about
// 4 pi within a closed outward surface and about 0 beyond it. Only three corners per face are
// read, so the other operand must be triangulated.
int32_t MeshBoolean::windingLabel(uint32_t face, uint32_t operand) const {
  const BoolMesh& own = *mBoolMeshes[operand];
  const BoolMesh& other = *mBoolMeshes[operand ^ 1];
  const Vector3<double>& p = own.mVertices[own.mFaces[face].mCorners[0]].mPosition;
  double sum = 0.0, triples = 0.0;
  for (const BoolMesh::Face& f : other.mFaces) {
    double triple = 0.0;
    sum += solidAngle(p, other.mVertices[f.mCorners[0]].mPosition, other.mVertices[f.mCorners[1]].mPosition,
                      other.mVertices[f.mCorners[2]].mPosition, triple);
    triples += triple;
  }
  if (sum > kBooleanInsideWinding)
    return kLabelInside;
  // A closed surface with negative volume is inverted, so the space around it counts as its
  // inside.
  if (std::fabs(sum) < kBooleanOutsideWinding && mOperands[operand ^ 1]->isClosedSurface() && triples / 6.0 < 0.0)
    return kLabelInside;
  return kLabelOutside;
}

// Labels the faces along the segments first and lets labelRegion spread those labels, then settles
// the regions no segment reached. False only when a triangulation fails.
bool MeshBoolean::classify(bool flatMode, bool unifyMode) {
  if (unifyMode && mSegments.empty()) {
    for (auto& mesh : mBoolMeshes)
      for (BoolMesh::Face& face : mesh->mFaces)
        face.mLabel = kLabelOutside;
    return true;
  }
  Fan fan;
  for (const IntersectionSegment& segment : mSegments) {
    collectFan(segment, fan);
    sortFan(segment, fan);
    if (fan.size() == 2) {
      FanEntry& first = fan[0];
      FanEntry& second = fan[1];
      if (!markCoplanarPair(first, second)) {
        if (first.mOrientation != second.mOrientation) {
          first.mLabel = second.mLabel = kLabelOutside;
        } else {
          // Proportional to the sine of the angle from the second face to the first. With
          // orientation 1 and faces at 60 and 0 degrees it is positive: the second lies less than
          // 180 degrees ahead on the first's normal side, so the first is inside.
          const double kappa = second.mCosine * first.mSine - first.mCosine * second.mSine;
          const bool firstInside = (kappa < 0.0) == (first.mOrientation != 1);
          first.mLabel = firstInside ? kLabelInside : kLabelOutside;
          second.mLabel = firstInside ? kLabelOutside : kLabelInside;
        }
      }
    } else if (!labelFan(fan)) {
      continue;
    }
    for (const FanEntry& entry : fan)
      mBoolMeshes[entry.mOperand]->labelRegion(entry.mFace, int32_t(entry.mLabel), entry.mPartnerTagSet, flatMode);
  }
  for (uint32_t operand = 0; operand < 2; ++operand) {
    BoolMesh& mesh = *mBoolMeshes[operand];
    bool otherTriangulated = false;
    // One winding test settles a whole region, because the flood labels its other faces before the
    // loop gets to them. Triangulating adds faces only to the other operand, so this loop's range
    // stays fixed.
    for (uint32_t f = 0; f < mesh.mFaces.size(); ++f) {
      if (mesh.mFaces[f].mLabel != kLabelNone)
        continue;
      if (flatMode || unifyMode) {
        mesh.labelRegion(f, kLabelOutside, -1, flatMode);
        continue;
      }
      if (!otherTriangulated) {
        // The winding sum runs over triangles.
        if (!mBoolMeshes[operand ^ 1]->triangulateFaces(true, false))
          return false;
        otherTriangulated = true;
      }
      mesh.labelRegion(f, windingLabel(f, operand), -1, false);
    }
  }
  return true;
}

} // namespace util
