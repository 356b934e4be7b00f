//===- core/shapes/ShapeScope.cpp - Scope matrices, fitting and mirroring -===//
//
// The scope model every shape operation works on. An operation that
// rewrites geometry bakes it into scope coordinates first and ends with
// fitScopeToGeometry; mirroring and turning the scope keep the geometry
// where it is in pivot coordinates.
//
//===----------------------------------------------------------------------===//
#include "core/shapes/Shape.h"

#include <cmath>
#include <memory>

namespace {

/// Scope positions closer to 0 than this are written as exactly 0, so that
/// rounding noise of a refit does not show in the scope readers.
constexpr double kPositionSnap = 1e-14;
/// A scope size below this counts as missing when an asset completes it.
constexpr double kMissingSize = 1e-4;
/// Asset sizes below this give no usable ratio.
constexpr double kSmallestAssetSize = 1e-8;

// Compares exactly, without a tolerance: in translateScopeLocal even a tiny rotation then takes
// the path through the matrix.
bool isZero(const util::Vector3<double>& v) {
  return v.x == 0.0 && v.y == 0.0 && v.z == 0.0;
}

util::Matrix<double> rotationOf(const util::Vector3<double>& angles) {
  util::Matrix<double> rotation;
  util::rotateMatrix4XYZ(rotation, angles);
  return rotation;
}

} // namespace

// The rotation acts on a point first and the position is added after it. translateScopeLocal and
// rotateScope rely on this order.
util::Matrix<double> Shape::getScopeMatrix() const {
  util::Matrix<double> m;
  util::translateMatrix4(m, mScopePosition);
  util::rotateMatrix4XYZ(m, mScopeRotation);
  return m;
}

// The shift is given along the scope's own axes, while the position is kept in pivot coordinates,
// so it has to be turned first. After a quarter turn about z, a shift of (2, 0, 0) moves the
// position along y, not x.
void Shape::translateScopeLocal(const util::Vector3<double>& d) {
  if (isZero(mScopeRotation)) {
    mScopePosition += d;
    return;
  }
  util::Vector3<double> turned;
  rotationOf(mScopeRotation).transformDirection(turned, d);
  mScopePosition += turned;
}

// Expects geometry already baked into scope coordinates, with the old rotation still in place. The
// size becomes the box extent and the origin moves to the box minimum, so the geometry stays where
// it is. With flipMirrored, an axis whose size was negative stays negative; without it the new
// sizes are not negative.
void Shape::fitScopeToGeometry(bool flipMirrored) {
  const util::BoundingBox box = mGeometry->getBoundingBox();
  util::Vector3<double> minimum(box[0], box[1], box[2]);
  util::Vector3<double> extent(box[3] - box[0], box[4] - box[1], box[5] - box[2]);
  const bool noVertices = box[0] > box[3] || box[1] > box[4] || box[2] > box[5];
  if (noVertices) {
    // The empty box spans -DBL_MAX: its extent would make the size -inf and
    // its minimum move the origin by DBL_MAX. Nothing to fit, nothing seen.
    mScopeSize = util::Vector3<double>(0.0, 0.0, 0.0);
  } else {
    // Reads the signs of the old size, so it has to run before the extent is stored below.
    if (flipMirrored && (mScopeSize.x < 0.0 || mScopeSize.y < 0.0 || mScopeSize.z < 0.0)) {
      util::Matrix<double> mirror;
      for (size_t a = 0; a < 3; ++a) {
        if (mScopeSize[a] >= 0.0)
          continue;
        mirror[5 * a] = -1.0;
        // The origin goes to the far end of a mirrored axis. A box from 2 to 5 with a negative old
        // size gives minimum 5 and extent -3, which still covers 2 to 5; the vertices are mirrored
        // to match, or the negative size would turn the geometry round.
        minimum[a] += extent[a];
        extent[a] = -extent[a];
      }
      GeometryAssetProxy::detach(mGeometry);
      for (util::Mesh* mesh : mGeometry->mMeshes)
        if (mesh != nullptr)
          mesh->transform(mirror);
    }
    mScopeSize = extent;
    translateScopeLocal(minimum);
    for (size_t a = 0; a < 3; ++a)
      if (std::fabs(mScopePosition[a]) < kPositionSnap)
        mScopePosition[a] = 0.0;
  }
  // The geometry now fills its whole scope, so an older sub-box placement must not be applied
  // again. The test spares a shared proxy the detach when there is nothing to reset.
  if (!mGeometry->hasDefaultFrame()) {
    GeometryAssetProxy::detach(mGeometry);
    mGeometry->mFrameScale = util::Vector3<double>(1.0, 1.0, 1.0);
    mGeometry->mFrameOffset = util::Vector3<double>(0.0, 0.0, 0.0);
  }
}

// Fills in the missing scope sizes in the proportions of the asset and moves the scope along the
// axes it completed. Size (4, 0, 0) with asset size (2, 3, 5) has the ratio 2 and becomes (4, 6,
// 10). A size with no missing axis is left as it is.
void Shape::completeScopeFromAsset(const util::Vector3<double>& assetSize, const util::Vector3<double>* offset) {
  util::Vector3<double>& s = mScopeSize;
  const util::Vector3<double>& a = assetSize;
  // Taken before any size is written: s refers to mScopeSize itself, so a later test would see the
  // completed values.
  const bool zero[3] = {std::fabs(s.x) < kMissingSize, std::fabs(s.y) < kMissingSize, std::fabs(s.z) < kMissingSize};
  auto ratio = [&](size_t i) { return std::fabs(a[i]) > kSmallestAssetSize ? s[i] / a[i] : 1.0; };
  bool moved[3] = {false, false, false};
  const int zeroCount = int(zero[0]) + int(zero[1]) + int(zero[2]);
  if (zeroCount == 3) {
    s = a;
    moved[0] = moved[1] = moved[2] = true;
  } else if (zeroCount == 2) {
    // The one given axis sets the scale of the two missing ones.
    const size_t given = !zero[0] ? 0 : (!zero[1] ? 1 : 2);
    const double f = ratio(given);
    for (size_t i = 0; i < 3; ++i)
      if (i != given) {
        s[i] = f * a[i];
        moved[i] = true;
      }
  } else if (zeroCount == 1) {
    const size_t missing = zero[0] ? 0 : (zero[1] ? 1 : 2);
    const size_t first = missing == 2 ? 1 : 2;
    const size_t second = missing == 0 ? 1 : 0;
    // The mean ratio of the two given axes scales the missing one: size (4, 6, 0) with asset size
    // (2, 2, 5) has the ratios 2 and 3, so z becomes 5 * 2.5 = 12.5. The axis is not marked as
    // moved, so the origin stays.
    s[missing] = a[missing] * (ratio(first) + ratio(second)) / 2.0;
  }
  if (!moved[0] && !moved[1] && !moved[2])
    return;
  const util::Matrix<double> unitTransform = mGeometry->computeScopeTransform(util::Vector3<double>(1.0, 1.0, 1.0));
  const util::Vector3<double> lengths = unitTransform.getAxisScales();
  const bool withOffset = offset != nullptr && !isZero(*offset);
  util::Vector3<double> shift;
  for (size_t i = 0; i < 3; ++i) {
    if (!moved[i])
      continue;
    const double origin = unitTransform[12 + i];
    // For the unit scope the translation tells where the asset's own origin lies, and the
    // completed size scales that up. An asset from -1 to 1 in a default frame has 0.5, so with
    // size 2 the scope moves back by 1 and the asset's origin lands on the old scope origin. An
    // offset of 1 gives (0.5 - 0.5) * 2 = 0 instead.
    shift[i] = (withOffset ? origin - lengths[i] * (*offset)[i] : origin) * s[i];
  }
  translateScopeLocal(-shift);
}

// Turns the selected axes round without moving the geometry: the origin goes to the opposite end,
// the size changes sign and the vertices are mirrored. An axis from 0 with size 4 becomes origin 4
// with size -4, which covers the same stretch.
void Shape::mirrorScope(bool x, bool y, bool z) {
  const bool withFrame = !mGeometry->hasDefaultFrame();
  util::Vector3<double> frameScale = mGeometry->mFrameScale;
  util::Vector3<double> frameOffset = mGeometry->mFrameOffset;
  const bool selected[3] = {x, y, z};
  util::Vector3<double> d;
  for (size_t i = 0; i < 3; ++i) {
    if (!selected[i])
      continue;
    // Keep the old size before its sign changes; it is the way to the opposite end.
    d[i] = mScopeSize[i];
    mScopeSize[i] = -mScopeSize[i];
    // The sub-box is now measured from the other end: offset 0.1 with scale 0.3 covers 0.1 to 0.4
    // and becomes offset 0.6.
    if (withFrame)
      frameOffset[i] = 1.0 - frameOffset[i] - frameScale[i];
  }
  translateScopeLocal(d);
  GeometryAssetProxy::mirrorVertices(mGeometry, x, y, z);
  if (!withFrame)
    return;
  const GeometryAssetProxy& held = *mGeometry;
  // Detach only when the frame really differs, so that a proxy which already holds these values
  // can stay shared.
  const bool same = held.mFrameScale.x == frameScale.x && held.mFrameScale.y == frameScale.y &&
                    held.mFrameScale.z == frameScale.z && held.mFrameOffset.x == frameOffset.x &&
                    held.mFrameOffset.y == frameOffset.y && held.mFrameOffset.z == frameOffset.z;
  if (same)
    return;
  GeometryAssetProxy::detach(mGeometry);
  mGeometry->mFrameScale = frameScale;
  mGeometry->mFrameOffset = frameOffset;
}

void Shape::rotateScope(double dx, double dy, double dz) {
  // The full placement has to be taken before the angles change, since the bake below must
  // reproduce the old position.
  util::Matrix<double> placed;
  util::multiplyMatrix4(placed, getScopeMatrix(), mGeometry->computeScopeTransform(mScopeSize));
  // The angles are added one by one, which is not the same as multiplying two rotations. For empty
  // geometry this is the only change.
  mScopeRotation += util::Vector3<double>(dx, dy, dz);
  if (isGeometryEmpty())
    return;
  // The transpose of the new rotation is its inverse: the geometry lands in
  // the turned axes, at its old place in pivot coordinates.
  util::Matrix<double> bake;
  util::multiplyMatrix4(bake, rotationOf(mScopeRotation).transposed(), placed);
  setGeometryProxy(GeometryAssetProxyRef(GeometryAssetProxy::transformedCopy(*mGeometry, bake).release()));
  // The old position is already part of the bake, so keeping it would apply it twice. The fit then
  // sets a new one from the box, and sizes that are not negative, as any mirroring is in the
  // vertices by now.
  mScopePosition = util::Vector3<double>(0.0, 0.0, 0.0);
  fitScopeToGeometry(false);
}

// Call this after the new pivot has been written, with the matrix from before: a plane goes from
// old pivot coordinates to world and back into the new pivot. The planes are shared and const, so
// each is replaced by a changed copy and other shapes keep theirs.
size_t Shape::reexpressTrimPlanes(const util::Matrix<double>& oldPivot) {
  if (mTrimPlanes.empty())
    return 0;
  util::Matrix<double> change;
  util::multiplyMatrix4(change, util::invertMatrix4(getPivotMatrix()), oldPivot);
  for (std::shared_ptr<const util::TrimPlane>& plane : mTrimPlanes)
    plane = std::make_shared<const util::TrimPlane>(*plane, change);
  return mTrimPlanes.size();
}

// Takes over placement, geometry, material, trim and index state. The tracking node, the rule, the
// random generator and the stored arguments of this shape stay its own.
void Shape::assignFrom(const Shape& other) {
  if (&other == this)
    return;
  mScopeSize = other.mScopeSize;
  mScopePosition = other.mScopePosition;
  mScopeRotation = other.mScopeRotation;
  mPivotPosition = other.mPivotPosition;
  mPivotOrientation = other.mPivotOrientation;
  mProjections = other.mProjections;
  mGeometry = other.mGeometry;
  mMaterial = other.mMaterial;
  mTrimPlanes = other.mTrimPlanes;
  mTrimHorizontal = other.mTrimHorizontal;
  mTrimVertical = other.mTrimVertical;
  mCompSel = other.mCompSel;
  mCompIndex = other.mCompIndex;
  mCompTotal = other.mCompTotal;
  mSplitIndex = other.mSplitIndex;
  mSplitTotal = other.mSplitTotal;
  mAttrIndexSet = other.mAttrIndexSet;
}

void Shape::takeArguments(OperandStack& stack, size_t n) {
  stack.splitOffTop(mStoredArguments, n);
}

// Gives -1 when no rule was assigned and 0 for an assigned null rule. Otherwise the file number
// fills the upper 16 bits and the rule index the lower ones: file 2, index 5 gives 131077.
int32_t Shape::getRuleCode() const {
  if (!mRuleAssigned)
    return -1;
  if (mRule == nullptr)
    return 0;
  const int32_t fileNumber = mRule->mOwner != nullptr ? mRule->mOwner->mLoadId : 0;
  return static_cast<int32_t>((static_cast<uint32_t>(fileNumber) << 16) | static_cast<uint32_t>(mRule->mIndex));
}

bool Shape::hasFaces() const {
  for (const util::Mesh* mesh : mGeometry->mMeshes)
    if (mesh != nullptr && !mesh->mFaces.empty())
      return true;
  return false;
}

// Mesh coordinates go through scope transform, scope and pivot before the projection is applied,
// so the uvs follow the shape's present placement. A uv set without a stored projection is given a
// default matrix, which stays stored.
void Shape::applyProjection(size_t uvSet) {
  if (mProjections.size() <= uvSet)
    mProjections.resize(uvSet + 1);
  util::Matrix<double> placement = getPivotMatrix();
  util::multiplyMatrix4InPlace(placement, getScopeMatrix());
  util::multiplyMatrix4InPlace(placement, mGeometry->computeScopeTransform(mScopeSize));
  util::Matrix<double> projection;
  util::multiplyMatrix4(projection, mProjections[uvSet], placement);
  GeometryAssetProxy::detach(mGeometry);
  for (util::Mesh* mesh : mGeometry->mMeshes)
    if (mesh != nullptr)
      mesh->projectUVs(static_cast<uint32_t>(uvSet), projection);
}
