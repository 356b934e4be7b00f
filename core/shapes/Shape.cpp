//===- core/shapes/Shape.cpp - The rule engine's record of one shape ------===//
#include "core/shapes/Shape.h"

#include "core/shapes/RecordRecycler.h"

#include "core/assets/BuiltinAssets.h"
#include "core/tracking/GTNode.h"

#include "util/Shader.h"
#include "util/mesh/MeshTolerances.h"

#include <algorithm>
#include <cfloat>
#include <cstddef>
#include <new>

namespace {

#if defined(__SANITIZE_ADDRESS__)
// A recycled record would hide a use after release from the sanitizer.
constexpr bool kRecycleRecords = false;
#else
constexpr bool kRecycleRecords = true;
#endif

// Ties the recycler to records of exactly one size, which is why operator new and operator delete
// below test the size before they use it.
struct ShapeRecordTraits {
  static constexpr std::size_t kBlockSize = sizeof(Shape);
  // A thread's own list grows to 128 released records; then 64 of them move to the shared store
  // under one lock and 64 stay for the thread's next allocations.
  static constexpr std::size_t kBatchSize = 64;
  // About 32 MiB of released records: the largest tree that is made again
  // without new memory has some 70,000 shapes.
  static constexpr std::size_t kMaxStoredBlocks = (std::size_t{32} << 20) / sizeof(Shape);
};

using ShapeRecords = RecordRecycler<ShapeRecordTraits>;

} // namespace

// The recycler hands out only blocks of sizeof(Shape) bytes, so a request of another size, such as
// one for a derived class, has to go to the global operator new.
void* Shape::operator new(std::size_t size) {
  if (!kRecycleRecords || size != sizeof(Shape))
    return ::operator new(size);
  return ShapeRecords::allocate();
}

// Makes the same choice as operator new: a smaller block put on the recycled list would later be
// handed out as a full record and overrun.
void Shape::operator delete(void* record, std::size_t size) noexcept {
  if (!kRecycleRecords || size != sizeof(Shape))
    ::operator delete(record);
  else
    ShapeRecords::release(record);
}

Shape::Shape()
    : mGeometry(vrdx::BuiltinAssets::createUnitCube()), mMaterial(util::Shader::getDefaultShader()),
      mAttrIndexSet(std::make_shared<AttributeStore::AttrIndexSet>()) {}

// The source is not const because childSeed() advances its generator. sameCounting() keeps a
// borrowed part borrowed in the copy, so copies of a borrowing root write no shared count either.
// Members not listed here take their defaults from the class.
Shape::Shape(Shape& source, bool asChild)
    : mRuleOwnerIndex(source.mRuleOwnerIndex), mRuleOwner(source.mRuleOwner), mScopeSize(source.mScopeSize),
      mScopePosition(source.mScopePosition), mScopeRotation(source.mScopeRotation),
      mPivotPosition(source.mPivotPosition), mPivotOrientation(source.mPivotOrientation),
      mProjections(source.mProjections), mGeometry(source.mGeometry.sameCounting()),
      mMaterial(source.mMaterial.sameCounting()), mTrimPlanes(source.mTrimPlanes),
      mTrimHorizontal(source.mTrimHorizontal), mTrimVertical(source.mTrimVertical), mCompSel(source.mCompSel),
      mCompIndex(source.mCompIndex), mCompTotal(source.mCompTotal), mSplitIndex(source.mSplitIndex),
      mSplitTotal(source.mSplitTotal), mAttrIndexSet(source.mAttrIndexSet), mRule(source.mRule),
      mRuleAssigned(source.mRuleAssigned) {
  // A successor's seed depends only on its parent's seed and on how many
  // successors came before it, because every rule run restarts the parent's
  // state at its seed.
  mRandom.seed(asChild ? source.mRandom.childSeed() : source.mRandom.mSeed);
}

Shape::~Shape() = default;

util::Matrix<double> Shape::getPivotMatrix() const {
  util::Matrix<double> m;
  util::translateMatrix4(m, mPivotPosition);
  util::rotateMatrix4XYZ(m, mPivotOrientation);
  return m;
}

util::Matrix<double> Shape::getScopeMatrixScaled() const {
  util::Matrix<double> m;
  util::translateMatrix4(m, mScopePosition);
  util::rotateMatrix4XYZ(m, mScopeRotation);
  // Scaling column by column multiplies the scale on from the right, so points are scaled before
  // they are rotated and moved. A size of (2, 0, -3) scales the columns by 2, 1e-5 and -3; the
  // clamp keeps a flat scope from making the matrix singular.
  for (size_t axis = 0; axis < 3; ++axis) {
    const double s = util::clampScopeScale(mScopeSize[axis]);
    for (size_t row = 0; row < 4; ++row)
      m[4 * axis + row] *= s;
  }
  return m;
}

util::Matrix<double> Shape::getBoxScale() const {
  util::Matrix<double> m;
  // Indices 0, 5 and 10 are the diagonal entries of the three axes.
  for (size_t axis = 0; axis < 3; ++axis)
    m[5 * axis] = util::clampScopeScale(mScopeSize[axis]);
  return m;
}

util::Matrix<double>& Shape::getPivotScopeMatrixScaled(util::Matrix<double>& out) const {
  return util::multiplyMatrix4(out, getPivotMatrix(), getScopeMatrixScaled());
}

util::BoundingBox Shape::computeWorldBoundingBox(const util::Matrix<double>& transform) const {
  // The inverted start lets the first mesh box replace every bound; x ranges [0, 2] and [-1, 1]
  // then give [-1, 2].
  util::BoundingBox box{DBL_MAX, DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX, -DBL_MAX};
  for (const util::Mesh* mesh : mGeometry->mMeshes) {
    if (mesh == nullptr)
      continue;
    const util::BoundingBox meshBox = mesh->getBoundingBoxInFrame(transform);
    for (size_t a = 0; a < 3; ++a) {
      box[a] = std::min(box[a], meshBox[a]);
      box[a + 3] = std::max(box[a + 3], meshBox[a + 3]);
    }
  }
  return box;
}

bool Shape::isGeometryEmpty() const {
  return std::all_of(mGeometry->mMeshes.begin(), mGeometry->mMeshes.end(),
                     [](const util::Mesh* mesh) { return mesh == nullptr || mesh->isEmpty(); });
}

// Only parts that are still the same object as the keeper's are borrowed; one replaced in the
// meantime keeps its own counted reference. The keeper must outlive this record and its copies.
void Shape::borrowSharedParts(const Shape& keeper) {
  if (mGeometry.get() == keeper.mGeometry.get())
    mGeometry.borrow(keeper.mGeometry);
  mMaterial.borrowShared(keeper.mMaterial);
  // Aliasing an empty pointer yields one that points to the set but has no control block, so
  // copying or destroying it touches no count.
  if (mAttrIndexSet == keeper.mAttrIndexSet && mAttrIndexSet != nullptr)
    mAttrIndexSet = AttributeStore::AttrIndexSetPtr(AttributeStore::AttrIndexSetPtr(), keeper.mAttrIndexSet.get());
}

// The proxy must not be null, since other methods dereference mGeometry without a test.
void Shape::setGeometryProxy(GeometryAssetProxyRef proxy) {
  mGeometry = std::move(proxy);
}

// The flag is set for a null rule too, which tells a shape given no successor rule from one whose
// rule was never assigned.
void Shape::setRule(std::shared_ptr<Object> owner, const SRB::Method* rule) {
  mRuleOwner = std::move(owner);
  mRule = rule;
  mRuleAssigned = true;
}

util::Matrix<double> Shape::computeTrackingTransform() const {
  return computeTrackingTransform(mGeometry->computeScopeTransform(mScopeSize));
}

// The scope size is not multiplied in here, because the scope transform already stretches the
// geometry to it; using getScopeMatrixScaled() would apply it twice.
util::Matrix<double> Shape::computeTrackingTransform(const util::Matrix<double>& scopeTransform) const {
  util::Matrix<double> m = getPivotMatrix();
  util::translateMatrix4(m, mScopePosition);
  util::rotateMatrix4XYZ(m, mScopeRotation);
  return util::multiplyMatrix4InPlace(m, scopeTransform);
}

void Shape::computeTransformation(util::Matrix<double>& matrix) const {
  computeTransformation(matrix, mGeometry->computeScopeTransform(mScopeSize));
}

void Shape::computeTransformation(util::Matrix<double>& matrix, const util::Matrix<double>& scopeTransform) const {
  const util::Matrix<double> placement = computeTrackingTransform(scopeTransform);
  // The caller's matrix is an operand as well as the result, so the product is built apart and
  // copied back afterwards.
  util::Matrix<double> product;
  util::multiplyMatrix4(product, placement, matrix);
  matrix = product;
}
