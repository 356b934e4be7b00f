//===- util/boolean/MeshBoolean.cpp - Booleans of two polygon meshes ------===//
#include "util/boolean/MeshBoolean.h"

#include "util/Mesh.h"
#include "util/Shader.h"
#include "util/boolean/BooleanTolerances.h"

#include <algorithm>
#include <cmath>

namespace util {

namespace {

/// Whether the engine can work on \p mesh at all: faces of three corners or
/// more and finite coordinates. Anything else would leave the exact
/// predicates and the orderings of the analysis without meaning.
bool isProcessable(const Mesh& mesh) {
  for (const MeshFace& face : mesh.mFaces)
    if (face.getCornerCount() < 3)
      return false;
  for (const Vector3<double>& p : mesh.mVertexCoords)
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
      return false;
  return true;
}

} // namespace

bool isNotInvertedSolid(const Mesh& mesh) {
  return !(mesh.isClosedSurface() && mesh.getVolume() <= 0.0);
}

MeshBoolean::MeshBoolean(const Mesh& operand0, const Mesh& operand1) : mOperands{&operand0, &operand1} {}

MeshBoolean::~MeshBoolean() = default;

void MeshBoolean::reset() {
  mPoints.clear();
  mSegments.clear();
  mBoolMeshes[0].reset();
  mBoolMeshes[1].reset();
  mDisjoint = false;
}

void MeshBoolean::buildBoolMeshes() {
  mBoolMeshes[0] = std::make_unique<BoolMesh>(*mOperands[0], 0);
  mBoolMeshes[1] = std::make_unique<BoolMesh>(*mOperands[1], 1);
}

bool MeshBoolean::isFlatInput() const {
  // Requires operand 0 to have a face, which compute checks beforehand.
  const Vector3<double>& n = mOperands[0]->mFaces.front().mNormal;
  double lo = 0.0, hi = 0.0;
  bool first = true;
  for (const Mesh* mesh : {mOperands[1], mOperands[0]})
    for (const Vector3<double>& p : mesh->mVertexCoords) {
      const double d = p.dot(n);
      if (first) {
        lo = hi = d;
        first = false;
      }
      lo = std::min(lo, d);
      hi = std::max(hi, d);
      // Tests the spread between the lowest and highest vertex along the normal, not the distance
      // of each from the face, and stops at the first vertex that makes it too wide.
      if (hi - lo > kBooleanFlatExtent)
        return false;
    }
  return true;
}

// Runs the stages in a fixed order, since each reads what the one before left: working copies,
// points and segments, insertion, then labels. Starting with reset means that an early false
// return also leaves createResult answering null, rather than results of an earlier run.
bool MeshBoolean::compute(bool unifyMode) {
  reset();
  if (mOperands[0]->mFaces.empty() || mOperands[1]->mFaces.empty())
    return false;
  const BoundingBox& a = *mOperands[0]->getBoundingBox();
  const BoundingBox& b = *mOperands[1]->getBoundingBox();
  for (int axis = 0; axis < 3; ++axis) {
    // Both boxes grow on both sides, so operands up to twice the growth apart still go through the
    // full analysis. One axis with a gap is enough to call them disjoint.
    const double aMin = a[axis] - kBooleanBoxGrowth, aMax = a[axis + 3] + kBooleanBoxGrowth;
    const double bMin = b[axis] - kBooleanBoxGrowth, bMax = b[axis + 3] + kBooleanBoxGrowth;
    if (aMin > bMax || bMin > aMax) {
      // Success without working copies: createResult tells this state from a failed run by this
      // flag alone.
      mDisjoint = true;
      return true;
    }
  }
  // After the box test: a unify appends disjoint meshes for two box
  // look-ups, however large its accumulator has grown.
  if (!isProcessable(*mOperands[0]) || !isProcessable(*mOperands[1]))
    return false;
  buildBoolMeshes();
  const bool flat = isFlatInput();
  bool ok = findIntersections(flat);
  // Without points there is nothing to insert, and the faces go to classify as they were built.
  // Both calls share mPoints, each turning its own operand's slots into vertex indices.
  if (ok && !mPoints.empty())
    ok = mBoolMeshes[0]->insertIntersections(mPoints, mSegments) &&
         mBoolMeshes[1]->insertIntersections(mPoints, mSegments);
  if (ok)
    ok = classify(flat, unifyMode);
  if (!ok)
    reset();
  return ok;
}

std::unique_ptr<Mesh> MeshBoolean::createResult(uint32_t n, const Tag* tag) const {
  if (n >= kBooleanOperationCount || (!mBoolMeshes[0] && !mDisjoint))
    return nullptr;
  if (n == kBooleanIntersectionLines) {
    if (!mDisjoint)
      return createIntersectionSegments();
    // Disjoint operands have no curves, so the answer is an empty mesh rather than null.
    return std::make_unique<Mesh>("IntersectionSegments", Material(Shader::getDefaultShader()));
  }
  if (!mDisjoint)
    return buildBooleanResult(*mBoolMeshes[0], *mBoolMeshes[1], *this, n, mPoints, tag);
  return createDisjointResult(n);
}

// Stands in for labelling when the boxes do not meet: all of P is outside Q, or inside it when Q
// is an inverted solid, and likewise for Q against P. Whole meshes are therefore appended or left
// out. For n = 5, P is operand 1, Q is operand 0 and n >> 1 selects the difference.
std::unique_ptr<Mesh> MeshBoolean::createDisjointResult(uint32_t n) const {
  const Mesh& p = *mOperands[n & 1];
  const Mesh& q = *mOperands[(n & 1) ^ 1];
  // Name and material come from P even when none of its faces are kept.
  auto result = std::make_unique<Mesh>(p.mName, p.mMaterial);
  const bool solidP = isNotInvertedSolid(p), solidQ = isNotInvertedSolid(q);
  switch (n >> 1) {
  case 0: // union
    if (solidQ)
      result->append(p, true, false);
    if (solidP)
      result->append(q, true, false);
    break;
  case 1: // intersection
    if (!solidQ)
      result->append(p, true, false);
    if (!solidP)
      result->append(q, true, false);
    break;
  case 2: // difference
    if (solidQ)
      result->append(p, true, false);
    // An inverted P encloses everything around it, Q included, so Q's faces bound the difference
    // and go in reversed.
    if (!solidP)
      result->append(q, true, true);
    break;
  case 3: // P inside Q
    if (!solidQ)
      result->append(p, true, false);
    break;
  case 4: // P outside Q
    if (solidQ)
      result->append(p, true, false);
    break;
  // Disjoint operands share no coplanar faces, so the result stays empty.
  case 5: // coplanar parts
  case 6: break;
  case 7: // P cut
    result->append(p, true, false);
    break;
  case 8: // both cut
    result->append(p, true, false);
    result->append(q, true, false);
    break;
  case 9: // P whole, Q outside P
    result->append(p, true, false);
    if (solidP)
      result->append(q, true, false);
    break;
  default: // P outside Q, Q whole
    // Q is kept in both branches; P is added first, and only when it counts as outside Q.
    if (solidQ) {
      result->append(p, true, false);
      result->append(q, true, false);
    } else {
      result->append(q, true, false);
    }
    break;
  }
  return result;
}

} // namespace util
