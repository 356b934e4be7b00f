//===- core/occlusion/IntraOccluder.cpp - Shapes of the derivation itself -===//
#include "core/occlusion/IntraOccluder.h"

#include "core/occlusion/OccluderQueries.h"

#include <algorithm>
#include <cmath>

// A root box without extent (a root without geometry, a NaN) starts the
// index empty at the origin; it then grows around its entries.
IntraOccluder::IntraOccluder(const util::BoundingBox& rootBox)
    : mShapeIndex(kOctreeDepth,
                  occluder_queries::hasExtent(rootBox) ? occluder_queries::boxCentre(rootBox) : util::Vector3<double>(),
                  occluder_queries::hasExtent(rootBox) ? 0.55 * occluder_queries::largestExtent(rootBox) : 0.0) {}

IntraOccluder::~IntraOccluder() = default;

// Only records the ids; no entry is switched here. Entries disabled under an earlier list have to
// be enabled before that list is replaced, because setEnabled knows just the current one.
void IntraOccluder::setExclusions(int64_t askerId, std::vector<int64_t> shapeIds) {
  if (shapeIds.empty())
    mExclusions.erase(askerId);
  else
    mExclusions[askerId] = std::move(shapeIds);
}

// The flag sits on the entry, not on the pair of asker and entry, so a disabled shape is hidden
// from the mesh queries of every asker until it is enabled again.
void IntraOccluder::setEnabled(int64_t askerId, bool enabled) {
  const auto list = mExclusions.find(askerId);
  if (list == mExclusions.end())
    return;
  // Ids without an entry are passed over, so a list may name shapes that were not added.
  for (const int64_t id : list->second) {
    const auto entry = mShapes.find(id);
    if (entry != mShapes.end())
      entry->second->mEnabled = enabled;
  }
}

// An unknown id answers false, just like a disabled entry.
bool IntraOccluder::isEnabled(int64_t shapeId) const {
  const auto entry = mShapes.find(shapeId);
  return entry != mShapes.end() && entry->second->mEnabled;
}

// Adding an id again replaces its entry, and the enabled flag of the old one is not carried over.
// The index box comes from the positions of the triangle meshes under transform, without an
// origin, whereas InterOccluder measures the meshes' own vertices and adds one.
void IntraOccluder::addShape(int64_t shapeId, const std::vector<const util::Mesh*>& meshes,
                             const util::Matrix<double>& transform, const util::Matrix<double>& boxTransform,
                             double area, const Label& label) {
  if (meshes.empty())
    return;
  // Made completely first: a triangulation failure leaves nothing behind.
  auto entry = std::make_unique<ShapeEntry>();
  entry->mTransform = transform;
  entry->mBoxTransform = boxTransform;
  entry->mArea = area;
  entry->mLabel = label ? label : emptyLabel();
  const util::Vector3<double> scale = transform.getAxisScales();
  util::BoundingBox box = occluder_queries::emptyBox();
  for (const util::Mesh* mesh : meshes) {
    if (!mesh)
      continue;
    util::TriangleMeshWithOffsets pair = makeMeshPair(mTriangleMeshCache, *mesh, scale);
    const std::shared_ptr<const util::TriangleMesh>& triangles = pair.first;
    // A mesh without triangle positions adds nothing to the box, but its pair is still stored
    // below.
    if (triangles && triangles->mPositions)
      for (const util::Vector3<double>& p : *triangles->mPositions) {
        util::Vector3<double> placed;
        transform.transformPoint(placed, p);
        for (size_t a = 0; a < 3; ++a) {
          box[a] = std::min(box[a], placed[a]);
          box[a + 3] = std::max(box[a + 3], placed[a]);
        }
      }
    entry->mMeshes.push_back(std::move(pair));
  }
  // Taken while entry still owns the object; the move into mShapes leaves entry null.
  ShapeEntry* stored = entry.get();
  const auto previous = mShapes.find(shapeId);
  if (previous != mShapes.end()) {
    // Removal uses the box the old entry was added with, which is why mIndexBoxes keeps it. The
    // index goes first, since erasing from mShapes destroys the entry it points to.
    mShapeIndex.remove(mIndexBoxes[shapeId], previous->second.get());
    mShapes.erase(previous);
  }
  mShapes[shapeId] = std::move(entry);
  mIndexBoxes[shapeId] = box;
  // Widened before the add, so that the index covers a shape lying outside the root box it was
  // built from.
  mShapeIndex.ensureContains(box);
  mShapeIndex.add(box, stored);
}

// The pointer leads into mIndexBoxes and stays owned by it; adding the same id again changes the
// box behind it. Null means the id was never added.
const util::BoundingBox* IntraOccluder::findIndexBox(int64_t shapeId) const {
  const auto found = mIndexBoxes.find(shapeId);
  return found == mIndexBoxes.end() ? nullptr : &found->second;
}

// The queries ignore the origin and the own handle: every entry lies in the
// asking initial shape's frame, and that shape has no registered tree here.

template <typename Test>
static bool anyEnabledCandidate(const util::BBoxOctree<IntraOccluder::ShapeEntry*>& index, const util::BoundingBox& box,
                                const Occluder::Label& label, Test test) {
  // The index gives candidates by box only. The flag and the label are checked before the mesh
  // test because they are cheap, and the first entry that passes all three ends the search.
  std::vector<IntraOccluder::ShapeEntry*> candidates;
  index.query(box, candidates);
  for (const IntraOccluder::ShapeEntry* entry : candidates)
    if (entry->mEnabled && occluder_queries::labelMatches(entry->mLabel, label) && test(*entry))
      return true;
  return false;
}

bool IntraOccluder::inside(const util::TriangleMesh& query, const util::Vector3<double>& /*origin*/, double tolerance,
                           uint64_t /*ownHandle*/, const Label& label) const {
  // The zero origin leaves the query's box in the frame the entries already share. The tolerance
  // plus 1e-6 keeps a shape just within tolerance among the candidates despite rounding.
  const util::BoundingBox box = occluder_queries::queryBox(query, util::Vector3<double>(), tolerance + 1e-6);
  return anyEnabledCandidate(mShapeIndex, box, label, [&](const ShapeEntry& entry) {
    return occluder_queries::shapeHolds(query, entry.mMeshes, entry.mTransform, tolerance);
  });
}

bool IntraOccluder::overlaps(const util::TriangleMesh& query, bool queryClosed, const util::Vector3<double>& /*origin*/,
                             double tolerance, uint64_t /*ownHandle*/, const Label& label) const {
  // The box gets no margin; the tolerance is applied by shapeOverlaps only.
  const util::BoundingBox box = occluder_queries::queryBox(query, util::Vector3<double>(), 0.0);
  return anyEnabledCandidate(mShapeIndex, box, label, [&](const ShapeEntry& entry) {
    return occluder_queries::shapeOverlaps(query, queryClosed, entry.mMeshes, entry.mTransform, tolerance);
  });
}

bool IntraOccluder::touches(const util::TriangleMesh& query, const util::Vector3<double>& /*origin*/, double tolerance,
                            uint64_t /*ownHandle*/, const Label& label) const {
  // Spares the index search for a query that cannot touch anything.
  if (!occluder_queries::queryCanTouch(query))
    return false;
  const util::BoundingBox box = occluder_queries::queryBox(query, util::Vector3<double>(), tolerance + 1e-6);
  return anyEnabledCandidate(mShapeIndex, box, label, [&](const ShapeEntry& entry) {
    return occluder_queries::shapeTouches(query, entry.mMeshes, entry.mTransform, tolerance);
  });
}

// The context queries measure and count disabled entries too: only the mesh
// queries must not find the asker's own earlier geometry.

double IntraOccluder::minimumDistance(const util::Matrix<double>& boxTransform, const util::Vector3<double>& /*origin*/,
                                      uint64_t /*ownHandle*/, const Label& label) const {
  // Goes through all entries, as the nearest may lie outside any search box chosen beforehand. Box
  // transforms are compared without a shift, and kNoDistance remains when no label matches.
  const util::OBB<double> asking(boxTransform);
  double result = occluder_queries::kNoDistance;
  for (const auto& shape : mShapes)
    if (occluder_queries::labelMatches(shape.second->mLabel, label))
      result = std::min(result, occluder_queries::boxDistance(asking, shape.second->mBoxTransform));
  return result;
}

void IntraOccluder::collectContextShapes(std::vector<double>& areas, uint64_t /*ownHandle*/, const Label& label) const {
  for (const auto& shape : mShapes)
    if (occluder_queries::labelMatches(shape.second->mLabel, label))
      areas.push_back(shape.second->mArea);
}

void IntraOccluder::getContextValues(std::vector<double>& values, int32_t axis, bool useMaximum,
                                     const util::Vector3<double>& /*origin*/, uint64_t /*ownHandle*/,
                                     const Label& label) const {
  // Valid axes pick positions 0 to 2 for minima and 3 to 5 for maxima; axis 1 with useMaximum
  // reads position 4.
  if (axis < 0 || axis > 2)
    return;
  std::vector<uint64_t> nodes;
  // Values are appended in the order of the index nodes, not of the shape ids. They are taken as
  // stored, since no origin separates the boxes from the asker.
  mShapeIndex.collectNonEmptyNodes(nodes);
  for (const uint64_t index : nodes)
    for (const auto& e : mShapeIndex.findNode(index)->mEntries)
      if (occluder_queries::labelMatches(e.mValue->mLabel, label))
        values.push_back(e.mBox[useMaximum ? axis + 3 : axis]);
}

// A shape added several times under one id counts once, because addShape replaces the earlier
// entry.
int64_t IntraOccluder::contextCount(uint64_t /*ownHandle*/, const Label& label) const {
  int64_t count = 0;
  for (const auto& shape : mShapes)
    if (occluder_queries::labelMatches(shape.second->mLabel, label))
      ++count;
  return count;
}
