//===- core/massing/SetbackOperation.cpp - setback and setbackToArea -----===//
#include "core/massing/SetbackOperation.h"

#include "core/components/ComponentData.h"
#include "core/components/ComponentGeometry.h"
#include "core/components/SetbackGeometry.h"
#include "core/components/SplitNodeValues.h"
#include "core/massing/SetbackFace.h"
#include "core/processor/Processor.h"
#include "core/processor/SRTracker.h"
#include "core/shapes/Shape.h"
#include "core/splits/SplitNode.h"
#include "core/tracking/GTNode.h"

#include "util/Mesh.h"
#include "util/Triangulator.h"

#include <algorithm>
#include <cmath>

namespace massing {

namespace {

/// The single-precision 0.02 the edge selection absorbs gaps up to.
constexpr double kGapLength = static_cast<double>(0.02f);
// Two consecutive steps of the area search at least halve its bracket, so fifty shrink it by 2^25
// or more unless the tolerance ends the search sooner.
constexpr int kMaxSearchSteps = 50;
// Growth bracket width, in units, below which the search settles on one of the two ends.
constexpr double kGrowthTolerance = 0.00034526698300124393;
constexpr const char* kSuccessorName = "from Setback";

double remainderSum(const std::vector<std::unique_ptr<SetbackFace>>& faces) {
  double sum = 0.0;
  for (const std::unique_ptr<SetbackFace>& face : faces)
    sum += face->remainderArea();
  return sum;
}

/// The largest remainder extent of any face, in units: the diagonal of the
/// box around the outer rings.
double largestRemainderDiagonal(const std::vector<std::unique_ptr<SetbackFace>>& faces) {
  double largest = 0.0;
  for (const std::unique_ptr<SetbackFace>& face : faces) {
    if (!face->mRemainder)
      continue;
    bool any = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (const util::BoostPolygonUtils::GridPolygon& polygon : *face->mRemainder)
      for (const util::BoostPolygonUtils::GridPoint& p : polygon.mOuter) {
        const double x = p.x, y = p.y;
        // The first point seeds the box; starting from the zeros would stretch it to the frame's
        // origin.
        if (!any) {
          x0 = x1 = x;
          y0 = y1 = y;
          any = true;
        }
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
    if (any)
      largest = std::max(largest, std::hypot(x1 - x0, y1 - y0));
  }
  // Grid coordinates become units here: a 24576 by 32768 box has the diagonal 40960, which is 5
  // units at 8192 steps per unit.
  return largest / util::BoostPolygonUtils::kGridScale;
}

/// One pattern entry as the operation sees it.
struct Entry {
  const GC::CSplitNode* mNode = nullptr;
  double mIndexValue = 0.0;
  SRTrackerNode* mTrackerNode = nullptr;
  std::vector<std::unique_ptr<util::Mesh>> mMeshes;
};

// Works in phases: read the entries, select and cut the faces at growth 0, let the area search
// recut them, build the meshes, and only then derive successors. An entry's position in entries is
// also its group number in the faces, so the two must stay aligned.
void runSetback(Processor& processor, const SetbackParams& params, int32_t uvSet, const GC::CSplitNode& pattern) {
  Shape& shape = *processor.mShapeStack.top(true);
  const std::shared_ptr<GTNode> tracking = shape.addGTNode();
  if (tracking != nullptr)
    processor.reportWarning(
        L"setback operation not supported with geometry tracking yet, result will be simply appended.");

  SRTracker* tracker = processor.mSRTracker.get();
  SRTrackerNode* operationNode = tracker != nullptr ? tracker->mCurrent : nullptr;
  std::vector<Entry> entries;
  bool hasPredicates = false;
  for (const GC::SplitNodePtr& child : pattern.mChildren) {
    const auto* node = dynamic_cast<const GC::CSplitNode*>(child.get());
    if (node == nullptr)
      continue;
    Entry entry;
    entry.mNode = node;
    if (tracker != nullptr)
      entry.mTrackerNode = tracker->pushNode(SRTracker::KIND_OPERATION);
    // The index is evaluated once per entry rather than once per face, before the tracker goes
    // back to the operation's node.
    if (node->mSelector == kSetbackSelectorIdx)
      entry.mIndexValue = evaluateValue(*node, processor);
    else if (node->mSelector == kSetbackSelectorPred)
      hasPredicates = true;
    if (tracker != nullptr)
      tracker->mCurrent = operationNode;
    entries.push_back(std::move(entry));
  }

  // The faces refer to the meshes in data without owning them; data is declared before faces and
  // is therefore destroyed after them.
  auto data = std::make_shared<ComponentData>();
  applyComponentGeometry(shape, data->mSources);
  SetbackGeometry::collectFaces(data->mSources, static_cast<uint64_t>(uvSet), data->mEdges);

  bool pushedPredicateShape = false;
  if (hasPredicates) {
    auto copy = std::make_unique<Shape>(shape, false);
    // The copy, not the shape itself, is reseeded and lies on top of the stack while the
    // predicates are asked. The modulo keeps the seed below the generator's modulus.
    const uint32_t seed = copy->mRandom.derivedSeed() % copy->mRandom.mModulus;
    copy->mRandom.seed(seed);
    copy->mRandom.mSeed = copy->mRandom.mState = seed;
    processor.mShapeStack.push(std::move(copy));
    pushedPredicateShape = true;
  }
  util::Triangulator* triangulator = &processor.mRunCache->getOrCreateTriangulator();

  std::vector<std::unique_ptr<SetbackFace>> faces;
  std::vector<size_t> sourceOfFace;
  try {
    forEachSetbackFace(*data, entries.size(), *triangulator, [&](std::unique_ptr<SetbackFace> face, size_t source) {
      // Entries must be visited in pattern order: the testing selectors are asked only about edges
      // that no earlier group has taken.
      for (size_t k = 0; k < entries.size(); ++k) {
        const GC::CSplitNode& node = *entries[k].mNode;
        // A remainder entry keeps its group number but selects no edges.
        if (node.mSelector == kSetbackSelectorRemainder)
          continue;
        face->selectEdges(processor, k, node.mSelector, entries[k].mIndexValue, data, &node, kGapLength);
      }
      // Distances come from the groups' edges and strips from the distances, so the three calls
      // cannot be reordered. The cut at growth 0 also serves as the area search's first sample.
      face->computeDistances(params, 0.0);
      face->computeStrips(false);
      faces.push_back(std::move(face));
      sourceOfFace.push_back(source);
    });
  } catch (...) {
    // The pushed copy has to leave the stack on this path too, or the caller would find it on top
    // in place of its own shape.
    if (pushedPredicateShape)
      processor.mShapeStack.pop();
    throw;
  }
  if (pushedPredicateShape)
    processor.mShapeStack.pop();

  // Must run before any mesh is built, because it recuts the faces and groupMesh takes the strips
  // out of them.
  if (params.mIsArea)
    searchSetbackArea(faces, params);

  const size_t slotCount = data->mSources.size();
  // entries.size() equals no entry index, so it stands for a pattern without a remainder entry.
  size_t firstRemainder = entries.size();
  for (size_t k = 0; k < entries.size(); ++k)
    if (entries[k].mNode->mSelector == kSetbackSelectorRemainder) {
      firstRemainder = k;
      break;
    }
  for (size_t i = 0; i < faces.size(); ++i) {
    SetbackFace& face = *faces[i];
    const std::unique_ptr<util::Mesh> remainderPolygon =
        face.mRemainder ? face.polygonSetToMesh(*face.mRemainder) : nullptr;
    for (size_t k = 0; k < entries.size(); ++k) {
      const bool isRemainder = entries[k].mNode->mSelector == kSetbackSelectorRemainder;
      std::unique_ptr<util::Mesh> mesh;
      if (isRemainder) {
        // Only the first remainder entry receives the remainder; further ones stay empty, so it is
        // not output twice.
        if (k != firstRemainder)
          continue;
        mesh = face.remainderMesh(remainderPolygon.get());
      } else {
        mesh = face.groupMesh(static_cast<int64_t>(k), remainderPolygon.get());
      }
      if (!mesh)
        continue;
      // This may follow groupMesh although the strips are gone by then, since activeEdges reports
      // the edges as computeStrips left them. The remainder can border the strips of several
      // groups, hence -1 for all.
      face.finish(mesh, face.activeEdges(isRemainder ? -1 : static_cast<int64_t>(k)), isRemainder);
      addEntryMesh(entries[k].mMeshes, std::move(mesh), *entries[k].mNode, sourceOfFace[i], slotCount);
    }
  }

  bool produced = false;
  for (Entry& entry : entries) {
    if (tracker != nullptr)
      tracker->mCurrent = entry.mTrackerNode;
    // The call stands left of the || on purpose: the other way round, the first success would keep
    // the remaining entries from being derived.
    produced = deriveEntry(processor, *entry.mNode, entry.mMeshes, tracking) || produced;
  }
  if (hasPredicates && !produced) {
    // The random sequence goes on as if the predicates had drawn once.
    processor.mShapeStack.top(true)->mRandom.next();
  }
  if (tracker != nullptr)
    tracker->mCurrent = operationNode;
}

} // namespace

void forEachSetbackFace(ComponentData& data, size_t groupCount, util::Triangulator& triangulator,
                        const std::function<void(std::unique_ptr<SetbackFace>, size_t source)>& visit) {
  int32_t firstEdge = 0;
  for (size_t s = 0; s < data.mSources.size(); ++s) {
    ComponentSource& source = *data.mSources[s];
    const util::FaceHoleMap& holes = source.getHoleMap();
    const std::vector<util::MeshFace>& meshFaces = source.mMesh->mFaces;
    for (uint32_t f = 0; f < meshFaces.size(); ++f) {
      // The count runs on across faces and sources, because SetbackParams indexes its distances by
      // global edge. Faces with 4, 3 and 4 corners start at 0, 4 and 7 even if the second is a
      // hole and is not visited.
      const int32_t faceEdge = firstEdge;
      // The global edge index counts the corners of holes too.
      firstEdge += static_cast<int32_t>(meshFaces[f].getCornerCount());
      if (!holes.isHole(f))
        visit(std::make_unique<SetbackFace>(*source.mMesh, holes, f, faceEdge, groupCount, triangulator), s);
    }
  }
}

void addEntryMesh(std::vector<std::unique_ptr<util::Mesh>>& list, std::unique_ptr<util::Mesh> mesh,
                  const GC::CSplitNode& entry, size_t source, size_t sourceCount) {
  if (entry.mCombineOperator == GC::COMBINE_COMBINE)
    util::Mesh::appendFaceAsMesh(list, std::move(mesh), source, sourceCount, true);
  else
    list.push_back(std::move(mesh));
}

bool deriveEntry(Processor& processor, const GC::CSplitNode& entry, std::vector<std::unique_ptr<util::Mesh>>& meshes,
                 const std::shared_ptr<GTNode>& tracking) {
  // A combining entry's list has one slot per source, and slots without a mesh must go before the
  // emptiness test.
  meshes.erase(std::remove(meshes.begin(), meshes.end(), nullptr), meshes.end());
  if (meshes.empty())
    return false;
  if (entry.mCombineOperator == GC::COMBINE_COMBINE) {
    processor.replaceShapeGeometry(entry.mOpSeq, meshes, kSuccessorName, tracking);
  } else {
    for (std::unique_ptr<util::Mesh>& mesh : meshes) {
      std::vector<std::unique_ptr<util::Mesh>> one;
      one.push_back(std::move(mesh));
      processor.replaceShapeGeometry(entry.mOpSeq, one, kSuccessorName, tracking);
    }
  }
  return true;
}

// Expects faces already computed at growth 0. It samples the area there and at the largest
// remainder diagonal, then narrows the bracket between them. Each evaluation recuts all faces, so
// they hold the state of the latest growth tried.
AreaSearchResult searchSetbackArea(std::vector<std::unique_ptr<SetbackFace>>& faces, const SetbackParams& params) {
  AreaSearchResult result;
  const double target = params.mArea;
  // Scales with the side of a square of the target area: a target of 100 gives 10 * 2.828 / 8192,
  // about 0.0035.
  const double tol = std::sqrt(target) * 2.0 * std::sqrt(2.0) / util::BoostPolygonUtils::kGridScale;
  double lastGrowth = 0.0;
  auto evaluate = [&](double growth) {
    for (std::unique_ptr<SetbackFace>& face : faces) {
      face->computeDistances(params, growth);
      face->computeStrips(false);
    }
    lastGrowth = growth;
    ++result.mEvaluations;
    return remainderSum(faces);
  };
  const double f0 = remainderSum(faces);
  result.mEvaluations = 1;
  // A remainder already at or below the target stays at growth 0; the search does not make strips
  // shallower.
  if (f0 < target + tol)
    return result;
  const double xMax = largestRemainderDiagonal(faces);
  double fMax = evaluate(xMax);
  result.mGrowth = xMax;
  // Even the largest growth leaves at least the target, within tol, so there is nothing to bracket
  // and the faces stay at xMax.
  if (fMax > target - tol)
    return result;

  // From here on fLo >= target > fHi holds, which keeps the divisor fLo - fHi positive.
  double lo = 0.0, hi = xMax, fLo = f0, fHi = fMax;
  bool bisect = true;
  for (int step = 0; step < kMaxSearchSteps; ++step) {
    const double width = hi - lo;
    if (width < kGrowthTolerance) {
      // The end whose area is nearer to the target wins, a tie going to lo. If the last evaluation
      // was at another growth, the faces must be recut to match.
      const double choice = (fLo - target <= target - fHi) ? lo : hi;
      if (choice != lastGrowth)
        evaluate(choice);
      result.mGrowth = choice;
      return result;
    }
    // Interpolation places the trial by area: with lo 0, hi 8, areas 100 and 20 and target 80, it
    // is 20 / 80 * 8 = 2.
    const double trial = bisect ? 0.5 * (lo + hi) : lo - (fLo - target) / (fLo - fHi) * (lo - hi);
    const double f = evaluate(trial);
    result.mGrowth = trial;
    if (f < target) {
      hi = trial;
      fHi = f;
    } else {
      lo = trial;
      fLo = f;
    }
    // A midpoint step is followed by interpolation, which continues only while it halves the
    // bracket; shrinking from 8 to 5 brings a midpoint step next.
    bisect = !(bisect || hi - lo <= 0.5 * width);
  }
  // Out of steps, the faces and mGrowth both stand at the last trial.
  return result;
}

void setbackOperation(Processor& processor, const SetbackParams& params, int32_t uvSet,
                      const GC::CSplitNode& pattern) {
  try {
    runSetback(processor, params, uvSet, pattern);
  } catch (...) {
    processor.reportError(L"Setback failed.");
    throw;
  }
}

} // namespace massing
