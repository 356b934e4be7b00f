//===- core/massing/PerimeterSetback.cpp - Parts set back along perimeters ===//
#include "core/massing/PerimeterSetback.h"

#include "core/components/ComponentData.h"
#include "core/components/ComponentGeometry.h"
#include "core/components/ComponentSource.h"
#include "core/components/SetbackGeometry.h"
#include "core/massing/SetbackFace.h"
#include "core/processor/Processor.h"
#include "core/processor/SRTracker.h"
#include "core/shapes/Shape.h"
#include "core/splits/SplitNode.h"
#include "core/splits/SplitPieces.h"
#include "core/tracking/GTNode.h"

#include "util/Mesh.h"
#include "util/ToIntChecked.h"
#include "util/Triangulator.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

namespace massing {

namespace {

/// Parts, positions and depths closer than this count as equal.
constexpr double kPerimeterEpsilon = 0.0008;
// Given to the proxies of edge lines, parts and remainders alike.
constexpr const char* kPerimeterSuccessorName = "from splitAndSetbackPerimeter";

/// One non-empty perimeter interval handed to the kernel.
struct PerimeterPart {
  // Edge numbers of the face after it has been split, in order along the perimeter.
  GroupEdges mEdges;
  double mDepth = 0.0;
  // Index of the split record the part came from. It can differ from the part's place in the list,
  // since records that are too small or got no edges are left out.
  size_t mRecord = 0;
};

// Only the first child of the remainder pattern is used. Null means there is no remainder to
// derive, and callers test for that.
const GC::SplitNode* firstPerimeterEntry(const GC::SplitNode* pattern) {
  if (pattern == nullptr)
    return nullptr;
  const std::vector<GC::SplitNodePtr>& children = GC::childrenOf(*pattern);
  return children.empty() ? nullptr : children.front().get();
}

void setPerimeterGeometry(Shape& shape, std::unique_ptr<util::Mesh> mesh) {
  util::Mesh* raw = mesh.get();
  // The mesh is released after the proxy has been constructed, so it is still freed if the
  // constructor throws.
  GeometryAssetProxyRef proxy(new GeometryAssetProxy(kPerimeterSuccessorName, std::vector<util::Mesh*>{raw}));
  (void)mesh.release();
  shape.setGeometryProxy(std::move(proxy));
  shape.fitScopeToGeometry(false);
}

/// The copy a part's shapes start from: the part's own shape when splits
/// are tracked (seeded as a child of \p current would be), else a child
/// of \p current.
std::unique_ptr<Shape> partShape(Shape& current, const SplitTracking* tracking, size_t record) {
  if (tracking == nullptr || record >= tracking->mShapes.size() || tracking->mShapes[record] == nullptr)
    return std::make_unique<Shape>(current, true);
  auto copy = std::make_unique<Shape>(*tracking->mShapes[record], false);
  // Drawing from the current shape advances its random state, so successive copies get different
  // seeds and the order of the calls affects the results. A draw of 600000 gives 788179, which
  // wraps to 74154 before the copy's own modulus is applied.
  const uint32_t seed = (current.mRandom.next() + 188179u) % 714025u % copy->mRandom.mModulus;
  copy->mRandom.seed(seed);
  // Seed and state are both set to the new value, whatever the call above leaves in them.
  copy->mRandom.mSeed = copy->mRandom.mState = seed;
  return copy;
}

/// The lines of \p edges of face \p face, pointing out of the face.
std::unique_ptr<util::Mesh> edgeLines(const util::Mesh& mesh, const util::MeshFace& face, const GroupEdges& edges) {
  std::vector<util::Vector3<double>> coords;
  std::vector<util::MeshFace> lines;
  std::map<uint32_t, uint32_t> used;
  // Neighbouring edges share their common corner instead of duplicating it, which keeps the lines
  // connected.
  const auto vertex = [&](uint32_t v) {
    const auto [it, added] = used.emplace(v, static_cast<uint32_t>(coords.size()));
    if (added)
      coords.push_back(mesh.mVertexCoords[v]);
    return it->second;
  };
  const uint32_t n = face.getCornerCount();
  for (uint32_t e : edges) {
    const uint32_t a = face.mVertexIndices[e], b = face.mVertexIndices[(e + 1) % n];
    // Normal cross (a - b) equals edge cross normal, which points outwards. For normal (0,1,0) and
    // an edge from the origin to (0,0,1) it is (-1,0,0); a zero-length edge falls back to +y.
    util::Vector3<double> outward = face.mNormal.cross(mesh.mVertexCoords[a] - mesh.mVertexCoords[b]);
    double length = 0.0;
    if (!outward.normalize(length) || length < 1e-25)
      outward = util::Vector3<double>(0.0, 1.0, 0.0);
    const uint32_t va = vertex(a), vb = vertex(b);
    lines.emplace_back(va, vb, outward);
  }
  return std::make_unique<util::Mesh>(mesh.mName, coords, lines, std::vector<util::MeshFace>(),
                                      util::Material(util::Shader::getDefaultShader()));
}

/// Opens a tracker node of kind 0 and goes back to \p back on destruction.
class PerimeterTrackerNode {
public:
  PerimeterTrackerNode(SRTracker* tracker, SRTrackerNode* back) : mTracker(tracker), mBack(back) {
    if (mTracker != nullptr)
      mTracker->pushNode(SRTracker::KIND_OPERATION);
  }
  ~PerimeterTrackerNode() {
    if (mTracker != nullptr)
      mTracker->mCurrent = mBack;
  }
  PerimeterTrackerNode(const PerimeterTrackerNode&) = delete;
  PerimeterTrackerNode& operator=(const PerimeterTrackerNode&) = delete;

private:
  SRTracker* mTracker;
  SRTrackerNode* mBack;
};

// Handles one face at a time for splitAndSetbackPerimeter. run lays the selected edges end to end,
// splits that length by the pattern, evaluates a depth for each part, lets the setback kernel cut
// the strips, and derives the parts followed by the remainder. The members stay the same from face
// to face; most are references, so the objects behind them must outlive the struct.
struct PerimeterFaceRun {
  Processor& mProcessor;
  Shape& mShape;
  const PerimeterParams& mParams;
  GC::SSplitNode& mPerimeter;
  const GC::SplitNode* mRemainderEntry;
  std::shared_ptr<GTNode> mTracking;
  util::Triangulator& mTriangulator;
  /// The shape has a single face that is not a hole.
  bool mSingleFace = false;

  // A null mesh means the child keeps the geometry of the whole shape. mRemainderEntry must not be
  // null here; callers check it first.
  void deriveRemainder(std::unique_ptr<util::Mesh> mesh) {
    SRTracker* tracker = mProcessor.mSRTracker.get();
    const PerimeterTrackerNode node(tracker, tracker != nullptr ? tracker->mCurrent : nullptr);
    auto child = std::make_unique<Shape>(mShape, true);
    if (mesh)
      setPerimeterGeometry(*child, std::move(mesh));
    GTNode::addChildNode(mTracking, *child);
    mProcessor.deriveChildShape(*child, mRemainderEntry->mOpSeq);
  }

  /// A face without selected edges goes to the remainder as it is: with
  /// one face that is the whole shape, else the face alone with its holes
  /// (a copy of all faces per such face would repeat the others).
  void passUnselected(util::Mesh& mesh, const util::FaceHoleMap& holes, uint32_t f) {
    if (mRemainderEntry == nullptr)
      return;
    if (mSingleFace) {
      deriveRemainder(nullptr);
      return;
    }
    SetbackFace face(mesh, holes, f, 0, 1, mTriangulator);
    // Default parameters and no group edges mean no setback, so the kernel's remainder is the face
    // itself together with its holes.
    face.computeDistances(SetbackParams(), 0.0);
    face.computeStrips(false);
    if (!face.mRemainder)
      return;
    const std::unique_ptr<util::Mesh> polygon = face.polygonSetToMesh(*face.mRemainder);
    std::unique_ptr<util::Mesh> rest = face.remainderMesh(polygon.get());
    if (!rest)
      return;
    face.finish(rest, face.activeEdges(-1), true);
    deriveRemainder(std::move(rest));
  }

  // firstEdge and globalFace are the numbers of this face's first corner and of the face itself
  // across all sources, holes included. They index the mask and the start edges.
  void run(util::Mesh& mesh, const util::FaceHoleMap& holes, uint32_t f, size_t globalFace, int32_t firstEdge) {
    const util::MeshFace& source = mesh.mFaces[f];
    const uint32_t c = source.getCornerCount();
    if (c == 0)
      return;
    // A missing or out-of-range start edge falls back to corner 0.
    int32_t start = globalFace < mParams.mStartEdges.size() ? mParams.mStartEdges[globalFace] : 0;
    if (start < 0 || static_cast<uint32_t>(start) >= c)
      start = 0;

    util::IndexList corners;
    std::vector<double> lengths;
    double total = 0.0;
    for (uint32_t k = 0; k < c; ++k) {
      const uint32_t i = (static_cast<uint32_t>(start) + k) % c;
      // The mask is looked up by the corner's real place in the face, not by its distance from the
      // start edge, so changing the start does not change which edges are selected.
      const size_t global = static_cast<size_t>(firstEdge) + i;
      const bool selected =
          global < mParams.mSelectedEdgesMask.size() ? mParams.mSelectedEdgesMask[global] : mParams.mDefaultSelected;
      if (!selected)
        continue;
      const util::Vector3<double>& a = mesh.mVertexCoords[source.mVertexIndices[i]];
      const util::Vector3<double>& b = mesh.mVertexCoords[source.mVertexIndices[(i + 1) % c]];
      // Running length along the selected edges alone; skipped edges add nothing. A 10 by 5
      // rectangle with all edges selected gives 10, 15, 25, 30.
      total += (b - a).length();
      corners.push_back(i);
      lengths.push_back(total);
    }
    if (corners.empty()) {
      passUnselected(mesh, holes, f);
      return;
    }

    splits::SplitRun split(mProcessor);
    // When the pattern yields no split, the face produces neither parts nor a remainder.
    if (!split.collect(mPerimeter, total, mShape))
      return;
    const std::vector<SplitLeafRecord>& records = split.mRecords;

    // Positions along the perimeter and the record of the part that ends
    // at each; -1 marks an uncovered gap.
    std::vector<double> positions;
    // parts[i] is the record whose interval ends at positions[i]; the interval begins at the
    // position before it, or at 0.
    std::vector<int64_t> parts;
    double cumulative = 0.0;
    for (size_t r = 0; r < records.size(); ++r) {
      // A part that is too small adds nothing to the running position, so the parts after it move
      // up.
      if (records[r].mSize <= kPerimeterEpsilon) {
        mProcessor.reportWarning(
            splits::formatWarning("SplitAndSetbackPerimeter: leaf %d has size %f, too small, ignored",
                                  static_cast<int>(r), records[r].mSize));
        continue;
      }
      cumulative += records[r].mSize;
      const bool last = r + 1 == records.size();
      parts.push_back(static_cast<int64_t>(r));
      // When the last part reaches the end within tolerance, its end is moved past the perimeter,
      // so that rounding cannot cut off a sliver there. With a total of 30, sizes 10 and 20 give
      // 10 and 31.
      positions.push_back(last && std::abs(cumulative - total) <= kPerimeterEpsilon ? total + 1.0 : cumulative);
    }

    const double offset = mParams.mOffsetIsRelative ? mParams.mOffset * total : mParams.mOffset;
    // Wraps the offset into one turn of the perimeter: -5 on a length of 30 becomes 25. A
    // non-finite offset counts as none.
    const double c0 = std::isfinite(offset) ? offset - total * std::floor(offset / total) : 0.0;
    size_t rotation = 0;
    // An offset within tolerance of either end of the turn would change nothing but create
    // slivers, so it is skipped.
    if (!parts.empty() && c0 > kPerimeterEpsilon && total - c0 > kPerimeterEpsilon) {
      // The extra length on the last position is taken back before shifting, as it would otherwise
      // be moved along. If the parts stop short of the end, the gap gets an interval of its own,
      // marked -1.
      if (positions.back() > total) {
        positions.back() = total;
      } else {
        positions.push_back(total);
        parts.push_back(-1);
      }
      // Positions pushed past the end wrap to the front. The list is ascending, so those are its
      // last entries, and rotation counts them. With a total of 30 and an offset of 5, {10, 30}
      // becomes {15, 5} with a rotation of 1.
      for (double& p : positions) {
        p += c0;
        if (std::abs(p - total) <= kPerimeterEpsilon) {
          p = total + 1.0;
        } else if (p > total) {
          p -= total;
          ++rotation;
        }
      }
      const size_t n = positions.size();
      // Brings the wrapped entries to the front so that positions ascend again, and parts must
      // turn by the same amount. The example becomes {5, 15} with parts {1, 0}.
      std::rotate(positions.begin(), positions.begin() + static_cast<std::ptrdiff_t>(n - rotation), positions.end());
      std::rotate(parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(n - rotation), parts.end());
      // The part now at the front began before the start corner, so it also owns the stretch from
      // the last position to the end. The example grows to {5, 15, 31} with parts {1, 0, 1}; a gap
      // at the front needs no such entry.
      if (positions.back() < total && parts.front() != -1) {
        positions.push_back(total + 1.0);
        parts.push_back(parts.front());
      }
    }
    if (parts.empty())
      return;

    std::vector<util::IndexList> stretches;
    mesh.splitFacePerimeter(f, corners, lengths, positions, stretches);
    // Makes one stretch per position, so that the index also works for parts.
    stretches.resize(positions.size());
    // Joins the two halves of a part that runs across the start corner. The front half goes behind
    // the back half, which keeps the edges in order along the perimeter.
    if (stretches.size() >= 2 && parts.front() == parts.back()) {
      stretches.back().insert(stretches.back().end(), stretches.front().begin(), stretches.front().end());
      stretches.front().clear();
    }
    // Edges in a gap belong to no part. They keep a distance of 0 further down.
    for (size_t i = 0; i < stretches.size(); ++i)
      if (parts[i] < 0)
        stretches[i].clear();
    const size_t intervalCount = stretches.size();
    const int32_t nonEmpty = static_cast<int32_t>(
        std::count_if(stretches.begin(), stretches.end(), [](const util::IndexList& s) { return !s.empty(); }));

    SRTracker* tracker = mProcessor.mSRTracker.get();
    SplitTracking* tracking = split.mTracking.get();
    // Read again after the split, because the stretches number the corners of the face as it is
    // now, while the earlier count c is from before.
    const util::MeshFace& face = mesh.mFaces[f];
    std::vector<PerimeterPart> entries;
    for (size_t step = 0; step < intervalCount; ++step) {
      // Starting at rotation visits the parts in pattern order again. In the example that is 1, 2,
      // 0: part 0, then the joined part 1, then the emptied front.
      const size_t i = (rotation + step) % intervalCount;
      if (stretches[i].empty())
        continue;
      const size_t p = static_cast<size_t>(parts[i]);
      PerimeterPart entry;
      entry.mEdges.assign(stretches[i].begin(), stretches[i].end());
      entry.mRecord = p;
      // Built even when the depth is a constant. With tracking this draws from the shape's random
      // state, so skipping it would change the seeds of the shapes that follow.
      std::unique_ptr<Shape> evaluation = partShape(mShape, tracking, p);
      // The depth function runs on a shape made of the part's edge lines, with split index and
      // total set, so it can refer to the stretch it is evaluated for.
      setPerimeterGeometry(*evaluation, edgeLines(mesh, face, entry.mEdges));
      evaluation->mSplitIndex = static_cast<int32_t>(entries.size());
      evaluation->mSplitTotal = nonEmpty;
      const SplitLeafRecord& record = records[p];
      // -1 means the depth is a plain number; otherwise it is the function to call.
      if (record.mValue2Function == -1) {
        entry.mDepth = record.mValue2;
      } else {
        Shape* raw = evaluation.get();
        mProcessor.mShapeStack.push(std::move(evaluation));
        if (tracker != nullptr && tracking != nullptr && p < tracking->mTrackerNodes.size()) {
          tracker->mCurrent = tracking->mTrackerNodes[p];
          // The new node replaces the part's old one, so the later derivation of this part
          // continues below its depth evaluation.
          tracking->mTrackerNodes[p] = tracker->pushNode(SRTracker::KIND_OPERATION);
        }
        // The called function expects the arguments of the current frame on the operand stack.
        if (!mProcessor.mFrameStack.empty())
          mProcessor.mOperandStack.pushFrameArguments(*mProcessor.mFrameStack.back());
        // The evaluation shape has to leave the stack on an exception too, or callers would find
        // it on top in place of their own.
        try {
          entry.mDepth = mProcessor.callFloatFunction(record.mValue2Function);
        } catch (...) {
          mProcessor.mShapeStack.pop();
          throw;
        }
        (void)raw;
        mProcessor.mShapeStack.pop();
      }
      entries.push_back(std::move(entry));
    }
    // The depth evaluations moved the tracker's position, so it is put back before the geometry
    // work.
    split.restoreTracker();

    // The kernel: deeper parts keep the overlaps.
    std::vector<size_t> order(entries.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return entries[a].mDepth > entries[b].mDepth; });
    SetbackFace kernel(mesh, holes, f, 0, entries.size(), mTriangulator);
    SetbackParams params;
    // Sized by the corner count after the split. Edges outside the parts stay at 0, so they are
    // not set back.
    params.mDistances.assign(face.getCornerCount(), 0.0);
    for (size_t g = 0; g < order.size(); ++g) {
      GroupEdges edges = entries[order[g]].mEdges;
      // The kernel gets its edges in ascending order; the copy leaves the entry's own order along
      // the perimeter intact.
      std::sort(edges.begin(), edges.end());
      for (uint32_t e : edges)
        params.mDistances[e] = entries[order[g]].mDepth;
      kernel.mGroupEdges[g] = std::move(edges);
    }
    kernel.computeDistances(params, 0.0);
    kernel.computeStrips(true);
    const std::unique_ptr<util::Mesh> remainderPolygon =
        kernel.mRemainder ? kernel.polygonSetToMesh(*kernel.mRemainder) : nullptr;
    // Kept in entry order, while the groups come by depth, so that the children are derived in
    // pattern order. Strips and remainder are finished before the first child is derived.
    std::vector<std::unique_ptr<util::Mesh>> partMeshes(entries.size());
    for (size_t g = 0; g < order.size(); ++g) {
      std::unique_ptr<util::Mesh> strip = kernel.groupMesh(static_cast<int64_t>(g), remainderPolygon.get());
      if (strip)
        kernel.finish(strip, kernel.activeEdges(static_cast<int64_t>(g)), false);
      partMeshes[order[g]] = std::move(strip);
    }
    std::unique_ptr<util::Mesh> rest;
    if (mRemainderEntry != nullptr && remainderPolygon) {
      rest = kernel.remainderMesh(remainderPolygon.get());
      if (rest)
        kernel.finish(rest, kernel.activeEdges(-1), true);
    }

    SRTrackerNode* operationNode = tracker != nullptr ? tracker->mCurrent : nullptr;
    for (size_t j = 0; j < entries.size(); ++j) {
      // A part without real depth is dropped without a warning. It keeps its number, so the split
      // indices of the children may have gaps.
      if (entries[j].mDepth < kPerimeterEpsilon)
        continue;
      // Deeper parts win where strips overlap, so a shallow part can end up with no area of its
      // own.
      if (!partMeshes[j]) {
        mProcessor.reportWarning(splits::formatWarning(
            "SplitAndSetbackPerimeter: leaf %d is fully covered by others, no geometry, ignored", static_cast<int>(j)));
        continue;
      }
      const size_t p = entries[j].mRecord;
      // A fresh copy is made, because the shape used for the depth carried edge lines as its
      // geometry.
      std::unique_ptr<Shape> child = partShape(mShape, tracking, p);
      GTNode::addChildNode(mTracking, *child);
      setPerimeterGeometry(*child, std::move(partMeshes[j]));
      child->mSplitIndex = static_cast<int32_t>(j);
      child->mSplitTotal = nonEmpty;
      // Parts are derived below their own tracker node. The position is reset after the loop so
      // that the remainder does not end up below the last part.
      if (tracker != nullptr && tracking != nullptr && p < tracking->mTrackerNodes.size())
        tracker->mCurrent = tracking->mTrackerNodes[p];
      mProcessor.deriveChildShape(*child, records[p].mOpSeq);
    }
    if (tracker != nullptr)
      tracker->mCurrent = operationNode;
    if (rest)
      deriveRemainder(std::move(rest));
  }
};

} // namespace

// Prepares the data shared by all faces and then runs PerimeterFaceRun on each face that is not a
// hole. A null remainder is allowed, and the parts are then derived without one. The shape to work
// on must be on top of the stack.
void splitAndSetbackPerimeter(Processor& processor, const PerimeterParams& params, GC::SSplitNode& perimeter,
                              const GC::SplitNode* remainder) {
  Shape& shape = *processor.mShapeStack.top(true);
  const std::shared_ptr<GTNode> tracking = shape.addGTNode();
  if (tracking != nullptr)
    processor.reportWarning(L"splitAndSetbackPerimeter operation not supported with geometry tracking yet, result "
                            L"will be simply appended.");
  auto data = std::make_shared<ComponentData>();
  applyComponentGeometry(shape, data->mSources);

  // Counted up front because a shape with one outer face can pass itself whole to the remainder
  // when no edge is selected.
  size_t faceCount = 0;
  for (const std::unique_ptr<ComponentSource>& source : data->mSources) {
    const util::FaceHoleMap& holes = source->getHoleMap();
    for (uint32_t f = 0; f < source->mMesh->mFaces.size(); ++f)
      faceCount += holes.isHole(f) ? 0 : 1;
  }
  PerimeterFaceRun run{processor,
                       shape,
                       params,
                       perimeter,
                       firstPerimeterEntry(remainder),
                       tracking,
                       processor.mRunCache->getOrCreateTriangulator(),
                       faceCount == 1};

  SRTracker* tracker = processor.mSRTracker.get();
  SRTrackerNode* operationNode = tracker != nullptr ? tracker->mCurrent : nullptr;
  int32_t firstEdge = 0;
  size_t globalFace = 0;
  for (const std::unique_ptr<ComponentSource>& source : data->mSources) {
    const util::FaceHoleMap& holes = source->getHoleMap();
    util::Mesh& mesh = *source->mMesh;
    const uint32_t count = static_cast<uint32_t>(mesh.mFaces.size());
    for (uint32_t f = 0; f < count; ++f) {
      // The corner count is read before run splits the face and adds corners. Counting afterwards
      // would shift the mask for the faces that follow.
      const int32_t faceEdge = firstEdge;
      firstEdge += static_cast<int32_t>(mesh.mFaces[f].getCornerCount());
      if (!holes.isHole(f)) {
        // Each face gets an operation node of its own, and the tracker returns to the common node
        // when the face is done.
        const PerimeterTrackerNode node(tracker, operationNode);
        run.run(mesh, holes, f, globalFace, faceEdge);
      }
      // Holes are counted as well, matching the list of start edges, which has an entry for them
      // too.
      ++globalFace;
    }
  }
}

// Counts the corners from the same component geometry the operation walks, holes included, so the
// warning fits the way the mask is indexed. It does not change or refuse the mask.
void checkSelectedEdgesMask(Processor& processor, size_t maskSize) {
  Shape& shape = *processor.mShapeStack.top(true);
  auto data = std::make_shared<ComponentData>();
  applyComponentGeometry(shape, data->mSources);
  size_t edges = 0;
  for (const std::unique_ptr<ComponentSource>& source : data->mSources)
    for (const util::MeshFace& face : source->mMesh->mFaces)
      edges += face.getCornerCount();
  if (maskSize < edges)
    processor.reportWarning(
        L"Provided array (selectedEdgesMask) size smaller than face edge count, using default value (false).");
  else if (maskSize > edges)
    processor.reportWarning(
        L"Provided array (selectedEdgesMask) size larger than face edge count, ignoring some values.");
}

int32_t perimeterStartEdge(double value) {
  // Halves round to the even number in the default mode, so 2.5 gives 2. NaN and values beyond
  // int32 give edge 0; wrapping to the corner count is left to the caller.
  return util::toIntChecked<int32_t>(std::nearbyint(value)).value_or(0);
}

} // namespace massing
