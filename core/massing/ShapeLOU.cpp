//===- core/massing/ShapeLOU.cpp - L, U and O bands of a footprint -------===//
#include "core/massing/ShapeLOU.h"

#include "core/components/ComponentData.h"
#include "core/components/ComponentGeometry.h"
#include "core/components/SetbackGeometry.h"
#include "core/massing/SetbackFace.h"
#include "core/massing/SetbackOperation.h"
#include "core/processor/Processor.h"
#include "core/processor/SRTracker.h"
#include "core/shapes/Shape.h"
#include "core/splits/SplitNode.h"
#include "core/tracking/GTNode.h"

#include "util/Mesh.h"
#include "util/Triangulator.h"

namespace massing {

namespace {

/// The ShapeLUO values of the pattern entries.
constexpr int32_t kShapeEntry = 0, kRemainderEntry = 1;

// Children that are not split nodes are passed over by the cast. Null means the pattern has no
// entry for the selector, and shapeLOU then leaves out that part. The pointer belongs to the
// pattern.
const GC::CSplitNode* firstEntry(const GC::CSplitNode& pattern, int32_t selector) {
  for (const GC::SplitNodePtr& child : pattern.mChildren)
    if (const auto* node = dynamic_cast<const GC::CSplitNode*>(child.get()); node && node->mSelector == selector)
      return node;
  return nullptr;
}

/// Opens a tracker node on construction and goes back up on destruction.
class TrackerScope {
public:
  // The tracker may be null; then neither end of the scope does anything.
  explicit TrackerScope(SRTracker* tracker) : mTracker(tracker) {
    if (mTracker != nullptr)
      mTracker->pushNode(SRTracker::KIND_OPERATION);
  }
  ~TrackerScope() {
    if (mTracker != nullptr)
      mTracker->popNode();
  }
  // A copy would pop the same node a second time.
  TrackerScope(const TrackerScope&) = delete;
  TrackerScope& operator=(const TrackerScope&) = delete;

private:
  SRTracker* mTracker;
};

} // namespace

// Collects the band and remainder meshes of the faces first and derives the entries afterwards.
// Widths must be at least as long as sides, since both are indexed by the side number j.
void shapeLOU(Processor& processor, const std::vector<double>& widths, const std::vector<int32_t>& sides,
              const GC::CSplitNode& pattern) {
  if (pattern.mChildren.empty())
    return;
  const GC::CSplitNode* shapeEntry = firstEntry(pattern, kShapeEntry);
  const GC::CSplitNode* remainderEntry = firstEntry(pattern, kRemainderEntry);

  SRTracker* tracker = processor.mSRTracker.get();
  // Stays open until the function returns, so the nodes opened per entry below nest inside this
  // one.
  const TrackerScope operation(tracker);
  Shape& shape = *processor.mShapeStack.top(true);
  const std::shared_ptr<GTNode> tracking = shape.addGTNode();
  if (tracking != nullptr)
    processor.reportWarning(
        L"shapeLOU operation not supported with geometry tracking yet, result will be simply appended.");

  auto data = std::make_shared<ComponentData>();
  applyComponentGeometry(shape, data->mSources);
  // Fills the edge list whose size the distances below are sized by, so it has to come first.
  SetbackGeometry::collectFaces(data->mSources, 0, data->mEdges);

  // One distance per global edge: the width of the side that took it.
  SetbackParams params;
  // Zero lies under the 0.0008 limit, so an edge no side selects is not set back.
  params.mDistances.assign(data->mEdges.size(), 0.0);
  std::vector<std::unique_ptr<util::Mesh>> bands, remainders;
  const size_t sourceCount = data->mSources.size();
  forEachSetbackFace(*data, sides.size(), processor.mRunCache->getOrCreateTriangulator(),
                     [&](std::unique_ptr<SetbackFace> face, size_t source) {
                       for (size_t j = 0; j < sides.size(); ++j) {
                         face->selectEdges(processor, j, sides[j], 0.0, data, nullptr, -1.0);
                         // Group edges are numbered within the face, the distances across all
                         // faces: with mFirstEdge 8, edge 2 writes entry 10. An edge in two groups
                         // keeps the width of the later side.
                         for (uint32_t e : face->mGroupEdges[j])
                           params.mDistances[static_cast<size_t>(face->mFirstEdge) + e] = widths[j];
                       }
                       // Reads the widths written above, so it follows the loop over the sides.
                       face->computeDistances(params, 0.0);
                       face->computeStrips(false);

                       // Made once and lent to both meshes below; null when the face has no
                       // remainder.
                       const std::unique_ptr<util::Mesh> remainderPolygon =
                           face->mRemainder ? face->polygonSetToMesh(*face->mRemainder) : nullptr;
                       const ActiveEdges active = face->activeEdges(-1);
                       if (shapeEntry != nullptr) {
                         std::unique_ptr<util::Mesh> band = face->groupMesh(-1, remainderPolygon.get());
                         if (band) {
                           face->finish(band, active, false);
                           addEntryMesh(bands, std::move(band), *shapeEntry, source, sourceCount);
                         }
                       }
                       if (remainderEntry != nullptr) {
                         std::unique_ptr<util::Mesh> rest = face->remainderMesh(remainderPolygon.get());
                         if (rest) {
                           face->finish(rest, active, true);
                           addEntryMesh(remainders, std::move(rest), *remainderEntry, source, sourceCount);
                         }
                       }
                     });

  // Fixes the order: the shape entry is derived before the remainder, however the pattern lists
  // them.
  const std::pair<const GC::CSplitNode*, std::vector<std::unique_ptr<util::Mesh>>*> outputs[] = {
      {shapeEntry, &bands}, {remainderEntry, &remainders}};
  for (const auto& [entry, meshes] : outputs) {
    if (entry == nullptr)
      continue;
    // Closed at the end of each pass, so the two entries become siblings in the tracker.
    const TrackerScope entryNode(tracker);
    deriveEntry(processor, *entry, *meshes, tracking);
  }
}

} // namespace massing
