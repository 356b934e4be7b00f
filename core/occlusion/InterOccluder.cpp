//===- core/occlusion/InterOccluder.cpp - Shapes of other initial shapes --===//
#include "core/occlusion/InterOccluder.h"

#include "core/occlusion/OccluderQueries.h"
#include "core/xml/XMLWriter.h"

#include "util/StringConversion.h"
#include "vrdx/LogFwd.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <ostream>
#include <stdexcept>

namespace {

// Shared by every occluder of the process: a handle names one tree for ever.
std::atomic<uint64_t> gNextHandle{1};

// A box holds its minima at 0 to 2 and its maxima at 3 to 5, so a + 3 is the upper end of axis a.
// Uniting the x ranges 0 to 2 and 5 to 6 gives 0 to 6.
void unite(util::BoundingBox& box, const util::BoundingBox& other) {
  for (size_t a = 0; a < 3; ++a) {
    box[a] = std::min(box[a], other[a]);
    box[a + 3] = std::max(box[a + 3], other[a + 3]);
  }
}

// The world box of a shape: its meshes' own vertices (not the triangle
// meshes') under its transform, plus the origin.
util::BoundingBox worldBox(const std::vector<const util::Mesh*>& meshes, const util::Matrix<double>& transform,
                           const util::Vector3<double>& origin) {
  // A shape whose meshes are null or have no vertices answers the empty box unchanged. A NaN
  // coordinate fails both comparisons and leaves the box as it was.
  util::BoundingBox box = occluder_queries::emptyBox();
  for (const util::Mesh* mesh : meshes) {
    if (!mesh)
      continue;
    for (const util::Vector3<double>& p : mesh->mVertexCoords) {
      util::Vector3<double> placed;
      transform.transformPoint(placed, p);
      for (size_t a = 0; a < 3; ++a) {
        box[a] = std::min(box[a], placed[a] + origin[a]);
        box[a + 3] = std::max(box[a + 3], placed[a] + origin[a]);
      }
    }
  }
  return box;
}

} // namespace

// The index cube sits on the centre of the box with a half size of 0.55 times the longest side, a
// tenth more than half: a longest side of 10 gives 5.5, which leaves half a unit of room at either
// end.
InterOccluder::ShapeTreeEntry::ShapeTreeEntry(uint32_t depth, const util::BoundingBox& box)
    // A tree whose shapes have no vertices starts its index empty at the
    // origin; the index then grows around what it holds.
    : mBoundingBox(box),
      mShapeIndex(depth, occluder_queries::hasExtent(box) ? occluder_queries::boxCentre(box) : util::Vector3<double>(),
                  occluder_queries::hasExtent(box) ? 0.55 * occluder_queries::largestExtent(box) : 0.0) {}

// The tree index begins as a cube of half size 1 around the world origin; addShapeTree widens it
// with ensureContains before a tree goes in.
InterOccluder::InterOccluder(TriangleMeshCache::Triangulate triangulate)
    : mTreeIndex(kOctreeDepth, util::Vector3<double>(0.0, 0.0, 0.0), 1.0),
      mTriangleMeshCache(TriangleMeshCache::kInterKind, std::move(triangulate)) {}

InterOccluder::~InterOccluder() = default;

// A full octree of d levels has (8 to the power d, minus 1) / 7 nodes, so this finds the fewest
// levels with at least one node per shape. 9 shapes give 64, cube root 4, depth 2; 10 shapes give
// 71, about 2.05 levels, depth 3. The clamp lifts 0 shapes to one level and stops at four, which
// 74 shapes already reach.
uint32_t InterOccluder::shapeIndexDepth(size_t shapeCount) {
  // log(cbrt(7n + 1)) / log 2 is an integer exactly when 7n + 1 is a power
  // of 8; there a rounding error upwards must not add a level.
  const double levels = std::log(std::cbrt(7.0 * static_cast<double>(shapeCount) + 1.0)) / std::log(2.0);
  const double nearest = std::nearbyint(levels);
  const double depth = std::fabs(levels - nearest) < 1e-9 ? nearest : std::ceil(levels);
  return static_cast<uint32_t>(std::min(std::max(depth, 1.0), 4.0));
}

uint64_t InterOccluder::addShapeTree(const MeshLists& meshes, const Transforms& transforms,
                                     const Transforms& boxTransforms, const std::vector<double>& areas,
                                     const std::vector<Label>& labels, const util::Vector3<double>& origin,
                                     const std::string& name) {
  const size_t count = meshes.size();
  if (transforms.size() != count || boxTransforms.size() != count || areas.size() != count || labels.size() != count)
    throw std::invalid_argument("InterOccluder::addShapeTree: the shape lists differ in length");
  if (count == 0)
    return 0;

  // Measured before the lock is taken, since this reads only the arguments: walking large meshes
  // here does not hold up queries.
  std::vector<util::BoundingBox> boxes;
  boxes.reserve(count);
  util::BoundingBox treeBox = occluder_queries::emptyBox();
  for (size_t k = 0; k < count; ++k) {
    boxes.push_back(worldBox(meshes[k], transforms[k], origin));
    unite(treeBox, boxes.back());
  }

  // The exclusive lock covers the building as well as the publishing, because makeMeshPair works
  // through mTriangleMeshCache, which all registrations of this occluder share.
  std::unique_lock<std::shared_mutex> lock(mMutex);
  // A number drawn for a registration that then fails is not given out again, so handles rise but
  // may have gaps. Counting from 1 keeps 0 free to mean no tree.
  const uint64_t handle = gNextHandle.fetch_add(1);
  // The tree is made completely before it enters the map and the index: a
  // failure part-way (the triangulator's, memory) must not leave a half tree
  // that answers queries for ever without a handle to dispose of it.
  auto tree = std::make_unique<ShapeTreeEntry>(shapeIndexDepth(count), treeBox);
  tree->mOrigin = origin;
  tree->mHandle = handle;
  tree->mName = name;
  for (size_t k = 0; k < count; ++k) {
    auto shape = std::make_unique<ShapeEntry>();
    shape->mTransform = transforms[k];
    shape->mBoxTransform = boxTransforms[k];
    shape->mArea = areas[k];
    shape->mLabel = labels[k] ? labels[k] : emptyLabel();
    const util::Vector3<double> scale = transforms[k].getAxisScales();
    for (const util::Mesh* mesh : meshes[k])
      if (mesh)
        shape->mMeshes.push_back(makeMeshPair(mTriangleMeshCache, *mesh, scale));
    // The index keeps a raw pointer. It stays valid when the unique_ptr moves into mShapes,
    // because the entry itself does not move. The index is widened first so that it covers the box
    // being added.
    tree->mShapeIndex.ensureContains(boxes[k]);
    tree->mShapeIndex.add(boxes[k], shape.get());
    tree->mShapes.push_back(std::move(shape));
  }
  // Taken before the move, after which tree is null. The handle is new, so the emplace below does
  // insert.
  ShapeTreeEntry* stored = tree.get();
  auto slot = mShapeTrees.emplace(handle, std::move(tree)).first;
  try {
    mTreeIndex.ensureContains(treeBox);
    mTreeIndex.add(treeBox, stored);
  } catch (...) {
    // Takes the publication back in reverse: the index lets go of the pointer while the tree still
    // lives, then the map destroys it. The caller sees the original exception.
    mTreeIndex.remove(treeBox, stored);
    mShapeTrees.erase(slot);
    throw;
  }
  return handle;
}

// Handles are treated one by one. One that is listed twice is removed the first time and reported
// as illegal the second, and an illegal one does not stop the rest.
void InterOccluder::dispose(const std::vector<uint64_t>& handles) {
  std::vector<uint64_t> illegal;
  {
    std::unique_lock<std::shared_mutex> lock(mMutex);
    bool removed = false;
    for (const uint64_t handle : handles) {
      if (handle == 0)
        continue;
      const auto found = mShapeTrees.find(handle);
      if (found == mShapeTrees.end()) {
        illegal.push_back(handle);
        continue;
      }
      // The index has to let go before the map does, since erase destroys the entry it points to.
      // mBoundingBox is the same box the tree was added with.
      mTreeIndex.remove(found->second->mBoundingBox, found->second.get());
      mShapeTrees.erase(found);
      removed = true;
    }
    // Run once after the loop, when the removed entries have already given up their triangle
    // meshes.
    if (removed)
      mTriangleMeshCache.collectGarbage();
    if (mShapeTrees.empty())
      mTreeIndex.refit();
  }
  // Log handlers are host code: no lock of ours is held while they run.
  for (const uint64_t handle : illegal)
    vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>("InterOccluder::dispose() : illegal handle %u!") % handle;
}

void InterOccluder::writeXML(std::ostream& os) const {
  // Shared: a host writing a set's XML while another thread registers or
  // disposes of trees must not walk a changing map and index.
  std::shared_lock<std::shared_mutex> lock(mMutex);
  writeXMLAttributeInt(os, L"entriesCount", static_cast<int32_t>(mShapeTrees.size()));
  std::vector<ShapeTreeEntry*> trees;
  mTreeIndex.collectAll(trees);
  for (const ShapeTreeEntry* tree : trees) {
    os << "\n<entry>";
    writeXMLAttributeString(os, L"name", util::toUTF16FromOSNarrow(tree->mName).c_str());
    writeXMLAttributeHandle(os, static_cast<int64_t>(tree->mHandle));
    os << "\n</entry>";
  }
}

// Takes no lock; the caller must hold mMutex. An ownHandle of 0 skips no tree.
template <typename Visit> void InterOccluder::forEachShape(uint64_t ownHandle, const Label& label, Visit visit) const {
  for (const auto& tree : mShapeTrees) {
    if (ownHandle != 0 && tree.first == ownHandle)
      continue;
    for (const auto& shape : tree.second->mShapes)
      if (occluder_queries::labelMatches(shape->mLabel, label))
        visit(*tree.second, *shape);
  }
}

// Narrows step by step: the tree index, the shape index of each tree found, the label, and only
// then the costly mesh test, whose first success ends the search. Both indexes hold world boxes,
// so box must be in world coordinates. The caller must hold mMutex.
template <typename Test>
bool InterOccluder::anyCandidate(const util::BoundingBox& box, uint64_t ownHandle, const Label& label,
                                 Test test) const {
  std::vector<ShapeTreeEntry*> trees;
  mTreeIndex.query(box, trees);
  std::vector<ShapeEntry*> shapes;
  for (const ShapeTreeEntry* tree : trees) {
    if (ownHandle != 0 && tree->mHandle == ownHandle)
      continue;
    // Each tree starts with an empty list, so that no shape is tested together with another tree's
    // origin.
    shapes.clear();
    tree->mShapeIndex.query(box, shapes);
    for (const ShapeEntry* shape : shapes)
      if (occluder_queries::labelMatches(shape->mLabel, label) && test(*tree, *shape))
        return true;
  }
  return false;
}

// A tree's shapes are moved by (its origin - the query origin) into the
// asking initial shape's frame.
static util::Matrix<double> placedInQueryFrame(const InterOccluder::ShapeTreeEntry& tree,
                                               const util::Vector3<double>& origin,
                                               const util::Matrix<double>& transform) {
  // A tree at x 10 asked from an origin at x 4 is shifted by 6, which is where its shapes lie as
  // seen from the asker.
  return occluder_queries::translatedBy(tree.mOrigin - origin, transform);
}

bool InterOccluder::inside(const util::TriangleMesh& query, const util::Vector3<double>& origin, double tolerance,
                           uint64_t ownHandle, const Label& label) const {
  std::shared_lock<std::shared_mutex> lock(mMutex);
  // Two frames are in play: the search box is moved by origin into the world, while the mesh test
  // leaves the query in place and brings each stored shape to it. The margin is the tolerance plus
  // 1e-6, so that a shape just within tolerance is not lost to rounding.
  const util::BoundingBox box = occluder_queries::queryBox(query, origin, tolerance + 1e-6);
  return anyCandidate(box, ownHandle, label, [&](const ShapeTreeEntry& tree, const ShapeEntry& shape) {
    return occluder_queries::shapeHolds(query, shape.mMeshes, placedInQueryFrame(tree, origin, shape.mTransform),
                                        tolerance);
  });
}

bool InterOccluder::overlaps(const util::TriangleMesh& query, bool queryClosed, const util::Vector3<double>& origin,
                             double tolerance, uint64_t ownHandle, const Label& label) const {
  std::shared_lock<std::shared_mutex> lock(mMutex);
  // No margin here, unlike inside and touches: the tolerance goes to shapeOverlaps alone and does
  // not widen the search.
  const util::BoundingBox box = occluder_queries::queryBox(query, origin, 0.0);
  return anyCandidate(box, ownHandle, label, [&](const ShapeTreeEntry& tree, const ShapeEntry& shape) {
    return occluder_queries::shapeOverlaps(query, queryClosed, shape.mMeshes,
                                           placedInQueryFrame(tree, origin, shape.mTransform), tolerance);
  });
}

bool InterOccluder::touches(const util::TriangleMesh& query, const util::Vector3<double>& origin, double tolerance,
                            uint64_t ownHandle, const Label& label) const {
  // Decided before the lock is taken, as it depends on the query alone.
  if (!occluder_queries::queryCanTouch(query))
    return false;
  std::shared_lock<std::shared_mutex> lock(mMutex);
  const util::BoundingBox box = occluder_queries::queryBox(query, origin, tolerance + 1e-6);
  return anyCandidate(box, ownHandle, label, [&](const ShapeTreeEntry& tree, const ShapeEntry& shape) {
    return occluder_queries::shapeTouches(query, shape.mMeshes, placedInQueryFrame(tree, origin, shape.mTransform),
                                          tolerance);
  });
}

double InterOccluder::minimumDistance(const util::Matrix<double>& boxTransform, const util::Vector3<double>& origin,
                                      uint64_t ownHandle, const Label& label) const {
  std::shared_lock<std::shared_mutex> lock(mMutex);
  // Visits each matching shape instead of asking the index, because the nearest may lie anywhere.
  // Only the boxes are compared, not the meshes. Without a match the result stays kNoDistance.
  const util::OBB<double> asking(boxTransform);
  double result = occluder_queries::kNoDistance;
  forEachShape(ownHandle, label, [&](const ShapeTreeEntry& tree, const ShapeEntry& shape) {
    result =
        std::min(result, occluder_queries::boxDistance(asking, placedInQueryFrame(tree, origin, shape.mBoxTransform)));
  });
  return result;
}

// Appends one area per matching shape, equal values included, and does not clear the list first.
void InterOccluder::collectContextShapes(std::vector<double>& areas, uint64_t ownHandle, const Label& label) const {
  std::shared_lock<std::shared_mutex> lock(mMutex);
  forEachShape(ownHandle, label, [&](const ShapeTreeEntry&, const ShapeEntry& shape) { areas.push_back(shape.mArea); });
}

// Reads the world boxes held in the shape indexes and subtracts origin to get the asker's
// coordinates: a box from 12 to 15 on x with an origin at x 10 gives 2, or 5 with useMaximum.
// Within a tree the values follow the index nodes, not the registration order.
void InterOccluder::getContextValues(std::vector<double>& values, int32_t axis, bool useMaximum,
                                     const util::Vector3<double>& origin, uint64_t ownHandle,
                                     const Label& label) const {
  // An axis of 3 would read the x maximum as a minimum and, with useMaximum, position 6 of a box
  // that ends at 5.
  if (axis < 0 || axis > 2)
    return;
  std::shared_lock<std::shared_mutex> lock(mMutex);
  std::vector<uint64_t> nodes;
  for (const auto& tree : mShapeTrees) {
    if (ownHandle != 0 && tree.first == ownHandle)
      continue;
    const util::BBoxOctree<ShapeEntry*>& index = tree.second->mShapeIndex;
    nodes.clear();
    index.collectNonEmptyNodes(nodes);
    for (const uint64_t node : nodes)
      for (const auto& e : index.findNode(node)->mEntries)
        if (occluder_queries::labelMatches(e.mValue->mLabel, label))
          values.push_back(e.mBox[useMaximum ? axis + 3 : axis] - origin[axis]);
  }
}

// Counts shapes, not trees: two foreign trees with 3 and 4 matching shapes give 7.
int64_t InterOccluder::contextCount(uint64_t ownHandle, const Label& label) const {
  std::shared_lock<std::shared_mutex> lock(mMutex);
  int64_t count = 0;
  forEachShape(ownHandle, label, [&](const ShapeTreeEntry&, const ShapeEntry&) { ++count; });
  return count;
}
