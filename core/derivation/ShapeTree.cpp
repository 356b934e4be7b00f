//===- core/derivation/ShapeTree.cpp - The shapes of one derivation -------===//
#include "core/derivation/ShapeTree.h"

#include "core/derivation/DerivationContext.h"
#include "core/derivation/SRData.h"
#include "core/shapes/Shape.h"
#include "util/GeometryUtils.h"
#include "util/RuntimeErrorST.h"
#include "vrdx/SRLError.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>
#include <unordered_set>

namespace {

// Small trees are common; one early reservation saves the first regrowths.
constexpr size_t kInitialIdTableCapacity = 128;

/// The root of a tree of \p context: a copy of the context's own root record,
/// borrowing the parts they share. The tree holds the context, and the
/// context that record, while any record of the tree is read.
Shape* copyOfContextRoot(DerivationContext& context) {
  auto* root = new Shape(*context.mRootShape, false);
  root->borrowSharedParts(*context.mRootShape);
  return root;
}

} // namespace

// The context is copied, not moved, into the first argument: argument order is not fixed, so a
// move could empty the pointer before copyOfContextRoot dereferences it.
ShapeTree::ShapeTree(std::shared_ptr<DerivationContext> context) : ShapeTree(context, copyOfContextRoot(*context)) {}

ShapeTree::ShapeTree(std::shared_ptr<DerivationContext> context, Shape* startShape) : mContext(std::move(context)) {
  mRoot = startShape;
  try {
    addShape(nullptr, mRoot);
  } catch (...) {
    // No destructor runs for an object whose constructor throws, so the id table would not free
    // the root. The tree owns the start shape even when entering it fails.
    delete mRoot;
    throw;
  }
  addPending(mRoot);
}

ShapeTree::~ShapeTree() {
  // The id table is what owns the shapes, occluders included; slots of deleted shapes are null,
  // which delete ignores. The shapes go before the context because the root may borrow parts of
  // the context's root record.
  for (Shape* shape : mIdTable)
    delete shape;
  mContext.reset();
}

std::vector<Shape*> ShapeTree::takeShapes() {
  // Ownership of the shapes passes to the caller, who gets the table indexed by id, with null for
  // deleted ones. The lists that merely point to shapes are emptied too, while mNextId goes on, so
  // ids are not handed out twice.
  mEnteredBreadthFirst = false;
  std::vector<Shape*> shapes;
  shapes.swap(mIdTable);
  mRoot = nullptr;
  mPending.clear();
  mLeaves.clear();
  mOccluderShapes.clear();
  return shapes;
}

// Gives the shape an id and a table slot but leaves its parent, depth and the per-depth counts
// alone. Occluders come in this way and so do not count towards the tree's width.
void ShapeTree::setIdAndAddToMap(Shape* shape) {
  // The shape is no node entered by addShape.
  mEnteredBreadthFirst = false;
  enterWithNextId(shape);
}

void ShapeTree::enterWithNextId(Shape* shape) {
  const int32_t id = mNextId;
  // The largest int32_t is never used as an id, so id + 1 below cannot overflow.
  if (id == std::numeric_limits<int32_t>::max())
    throw util::RuntimeErrorST("ShapeTree::setIdAndAddToMap() : ran out of ids!");
  const size_t size = static_cast<size_t>(id) + 1;
  if (mIdTable.capacity() < size && size < kInitialIdTableCapacity)
    mIdTable.reserve(kInitialIdTableCapacity);
  // Growing the table may throw, so it comes before the shape's id and mNextId change.
  mIdTable.resize(size, nullptr);
  mIdTable[static_cast<size_t>(id)] = shape;
  shape->mId = id;
  mNextId = id + 1;
}

void ShapeTree::addShape(Shape* parent, Shape* shape) {
  enterWithNextId(shape);
  if (parent != nullptr) {
    // Breadth-first entry means that parent ids never fall from one call to the next. Adding a
    // child to shape 1 after one to shape 2 breaks this and clears the flag.
    if (parent->mId < mLastParentId)
      mEnteredBreadthFirst = false;
    mLastParentId = parent->mId;
    shape->mParent = parent;
    parent->mChildren.push_back(shape);
    shape->mDepth = parent->mDepth + 1;
  } else {
    // Only the first shape, the root, is entered without a parent in a tree
    // entered breadth first.
    if (!mShapesPerDepth.empty())
      mEnteredBreadthFirst = false;
    mLastParentId = shape->mId;
    shape->mDepth = 0;
  }
  const size_t depth = static_cast<size_t>(shape->mDepth);
  // A child lies one level below its parent, so a depth not yet counted is the next index: with
  // depths 0 and 1 present, depth 2 is appended.
  if (depth == mShapesPerDepth.size())
    mShapesPerDepth.push_back(1);
  else
    ++mShapesPerDepth[depth];
  // This is a peak: removeShapes lowers the counts per depth but leaves the maximum width.
  mMaxWidth = std::max(mMaxWidth, mShapesPerDepth[depth]);
}

void ShapeTree::addPending(Shape* shape) {
  shape->mState = Shape::STATE_PENDING;
  mPending.push_back(shape);
}

Shape* ShapeTree::popPending() {
  if (mPending.empty())
    return nullptr;
  // Taking from the front while addPending appends at the back handles shapes in the order they
  // were queued.
  Shape* shape = mPending.front();
  mPending.pop_front();
  return shape;
}

void ShapeTree::addLeaf(Shape* shape) {
  shape->finishTracking();
  shape->mState = Shape::STATE_LEAF;
  mLeaves.push_back(shape);
}

void ShapeTree::addOccluderShape(Shape* parent, Shape* shape, const LabelText& label) {
  setIdAndAddToMap(shape);
  // The link goes one way: the occluder knows its parent but is not among the parent's mChildren.
  // It is reached through mOccluderShapes or its id.
  shape->mParent = parent;
  mOccluderShapes.push_back(shape);
  if (label != nullptr && !label->empty())
    mLabels[static_cast<uint32_t>(shape->mId)] = label;
}

Shape* ShapeTree::shapeWithId(int32_t id) const {
  // Ids whose shape was deleted have a null slot and throw like ids out of range, so the setters
  // below cannot store a record for a missing shape.
  if (id < 0 || static_cast<size_t>(id) >= mIdTable.size() || mIdTable[static_cast<size_t>(id)] == nullptr)
    throw std::out_of_range("ShapeTree: no shape with id " + std::to_string(id));
  return mIdTable[static_cast<size_t>(id)];
}

void ShapeTree::setErrors(int32_t id, ErrorList errors) {
  mErrors.set(id, shapeWithId(id), std::move(errors));
}

void ShapeTree::setPrintOutput(int32_t id, std::wstring text) {
  mPrintOutput.set(id, shapeWithId(id), std::move(text));
}

void ShapeTree::setBoolReports(int32_t id, vrdx::BoolReportEntries entries) {
  mBoolReports.set(id, shapeWithId(id), std::move(entries));
}

void ShapeTree::setFloatReports(int32_t id, vrdx::FloatReportEntries entries) {
  mFloatReports.set(id, shapeWithId(id), std::move(entries));
}

void ShapeTree::setStringReports(int32_t id, vrdx::StringReportEntries entries) {
  mStringReports.set(id, shapeWithId(id), std::move(entries));
}

void ShapeTree::setSRData(int32_t id, std::shared_ptr<SRData> data) {
  mSRData.set(id, shapeWithId(id), std::move(data));
}

void ShapeTree::clearRecords(int32_t id) {
  if (id < 0 || static_cast<size_t>(id) >= mIdTable.size())
    return;
  // The record groups key their values by shape pointer, so this must run while the table slot is
  // still filled. With a null slot the id would be dropped but its value would stay in the map.
  const Shape* shape = mIdTable[static_cast<size_t>(id)];
  mBoolReports.erase(id, shape);
  mFloatReports.erase(id, shape);
  mStringReports.erase(id, shape);
  mErrors.erase(id, shape);
  mPrintOutput.erase(id, shape);
  mSRData.erase(id, shape);
}

void ShapeTree::removeOccluderShapesOf(int32_t id) {
  mEnteredBreadthFirst = false;
  auto kept = mOccluderShapes.begin();
  for (Shape* occluder : mOccluderShapes) {
    // Reads the parent's id through the occluder, so the parent must still be alive when this is
    // called.
    if (occluder->mParent != nullptr && occluder->mParent->mId == id) {
      mLabels.erase(static_cast<uint32_t>(occluder->mId));
      mIdTable[static_cast<size_t>(occluder->mId)] = nullptr;
      delete occluder;
    } else {
      *kept++ = occluder;
    }
  }
  mOccluderShapes.erase(kept, mOccluderShapes.end());
  mOcclusionAskers.erase(id);
}

// Takes the shape out of its parent's children and the table only. Its records, its own children
// and the pending, leaf and occluder lists are not touched here.
void ShapeTree::deleteShape(Shape* shape) {
  mEnteredBreadthFirst = false;
  if (shape->mParent != nullptr) {
    std::vector<Shape*>& siblings = shape->mParent->mChildren;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), shape), siblings.end());
  }
  mIdTable[static_cast<size_t>(shape->mId)] = nullptr;
  delete shape;
}

void ShapeTree::removeShapes(const std::vector<Shape*>& shapes) {
  // Callers also cut the removed shapes out of their parents' children.
  mEnteredBreadthFirst = false;
  // Pointers are compared while every shape is still alive; deleting comes
  // last.
  const std::unordered_set<const Shape*> removed(shapes.begin(), shapes.end());
  for (Shape* shape : shapes) {
    // Comes before the slot is set to null, because clearRecords looks the shape up there.
    clearRecords(shape->mId);
    --mShapesPerDepth[static_cast<size_t>(shape->mDepth)];
    mIdTable[static_cast<size_t>(shape->mId)] = nullptr;
  }

  auto keptOccluder = mOccluderShapes.begin();
  for (Shape* occluder : mOccluderShapes) {
    // An occluder must go with its parent, or its mParent would dangle.
    if (removed.count(occluder->mParent) != 0) {
      mLabels.erase(static_cast<uint32_t>(occluder->mId));
      mIdTable[static_cast<size_t>(occluder->mId)] = nullptr;
      delete occluder;
    } else {
      *keptOccluder++ = occluder;
    }
  }
  mOccluderShapes.erase(keptOccluder, mOccluderShapes.end());

  auto isRemoved = [&removed](const Shape* shape) { return removed.count(shape) != 0; };
  mLeaves.erase(std::remove_if(mLeaves.begin(), mLeaves.end(), isRemoved), mLeaves.end());
  // A removed shape left in the pending list would be taken up after its
  // deletion.
  mPending.erase(std::remove_if(mPending.begin(), mPending.end(), isRemoved), mPending.end());

  // Each entry is deleted, so a shape may occur only once in the list.
  for (Shape* shape : shapes)
    delete shape;
}

void ShapeTree::computeExportBoundingBox(const Shape& shape, const double* referencePoint, double box[6]) const {
  util::Matrix<double> m;
  // The steps go from the outermost frame inwards: origin, pivot, scope, then the geometry's own
  // scope transform. Rotations and translations do not commute, so their order decides where the
  // box lies.
  util::translateMatrix4XYZ(m, mContext->mOriginPosition[0], mContext->mOriginPosition[1],
                            mContext->mOriginPosition[2]);
  util::rotateMatrix4XYZ(m, util::Vector3<double>(mContext->mOriginOrientation[0], mContext->mOriginOrientation[1],
                                                  mContext->mOriginOrientation[2]));
  util::translateMatrix4(m, shape.mPivotPosition);
  util::rotateMatrix4XYZ(m, shape.mPivotOrientation);
  util::translateMatrix4(m, shape.mScopePosition);
  // Leaves the matrix as it is when all three angles are 0.
  util::rotateMatrix4XYZ(m, shape.mScopeRotation);
  util::multiplyMatrix4InPlace(m, shape.mGeometry->computeScopeTransform(shape.mScopeSize));

  constexpr double kMax = std::numeric_limits<double>::max();
  // Starting low at the largest and high at the smallest value lets the first vertex replace both.
  // Without any vertex the bounds stay inverted, low above high.
  double low[3] = {kMax, kMax, kMax};
  double high[3] = {-kMax, -kMax, -kMax};
  util::Vector3<double> placed;
  for (const util::Mesh* mesh : shape.mGeometry->mMeshes) {
    if (mesh == nullptr)
      continue;
    for (const util::Vector3<double>& vertex : mesh->mVertexCoords) {
      // Every vertex is placed before it is measured; turning a finished box instead could make
      // the result larger than the shape.
      m.transformPoint(placed, vertex);
      const double coords[3] = {placed.x, placed.y, placed.z};
      for (size_t axis = 0; axis < 3; ++axis) {
        low[axis] = std::min(low[axis], coords[axis]);
        high[axis] = std::max(high[axis], coords[axis]);
      }
    }
  }
  for (size_t axis = 0; axis < 3; ++axis) {
    // The low corner fills box[0] to box[2] and the high corner box[3] to box[5], both relative to
    // the reference point. With x from 12 to 15 and a reference x of 10, box[0] is 2 and box[3] is
    // 5.
    box[axis] = low[axis] - referencePoint[axis];
    box[axis + 3] = high[axis] - referencePoint[axis];
  }
}
