//===- core/splits/UVSplit.cpp - split along a texture coordinate ---------===//
//
// The pattern is laid out over the coordinate's range, or over the
// unwarped surface length in unit space; the cuts are uv values either way
// (unit-space positions are mapped back through the unwarper). Only faces
// carry texture coordinates to cut along, so lines and points refuse the
// whole operation.
//
//===----------------------------------------------------------------------===//
#include "core/splits/UVSplit.h"

#include "core/processor/Processor.h"
#include "core/shapes/Shape.h"
#include "core/splits/SplitPieces.h"

#include "util/Mesh.h"
#include "util/ToIntChecked.h"
#include "util/cutting/MeshSplits.h"
#include "util/cutting/SplitTrackingRecord.h"
#include "util/triangulation/UVUnwarper.h"

#include <cmath>
#include <memory>
#include <optional>

namespace splits {

namespace {

/// Parts this short are skipped: below it uv layout counts as zero.
constexpr double kSmallestUVPart = 1e-8;

/// The rounded set as the warning prints it: saturated to int32, NaN -1.
int printedUVSet(double rounded) {
  if (std::isnan(rounded))
    return -1;
  if (rounded >= 2147483647.0)
    return 2147483647;
  if (rounded <= -2147483648.0)
    return -2147483647 - 1;
  return static_cast<int>(rounded);
}

} // namespace

bool uvSetOfSplit(double value, uint64_t& set) {
  // Converting a negative, NaN or huge double to an unsigned index is
  // undefined: the range is checked first.
  const std::optional<uint64_t> checked = util::toIntChecked<uint64_t>(std::nearbyint(value), 0, 9);
  if (!checked)
    return false;
  set = *checked;
  return true;
}

void splitUV(Processor& processor, double uvSetValue, bool unitSpace, int direction, GC::SSplitNode& pattern) {
  splitUV(processor, uvSetValue, unitSpace, direction, pattern,
          [&processor](Shape& child, int32_t opSeq) { processor.deriveChildShape(child, opSeq); });
}

void splitUV(Processor& processor, double uvSetValue, bool unitSpace, int direction, GC::SSplitNode& pattern,
             const ChildDeriver& derive) {
  SplitRun run(processor);
  Shape& current = *processor.mShapeStack.top(true);
  if (current.isGeometryEmpty())
    return;
  uint64_t set = 0;
  if (!uvSetOfSplit(uvSetValue, set)) {
    processor.reportWarning(formatWarning("splitUV operation: illegal uv set %d,  aborting execution of operation.",
                                          printedUVSet(std::nearbyint(uvSetValue))));
    return;
  }
  const std::vector<util::Mesh*>& meshes = current.mGeometry->mMeshes;
  for (std::size_t i = 0; i < meshes.size(); ++i) {
    const util::Mesh* mesh = meshes[i];
    if (mesh == nullptr)
      continue;
    if (set >= mesh->mUVSets.size() || mesh->mUVSets[set].empty()) {
      processor.reportWarning(formatWarning(
          "splitUV operation: mesh %d has no texture coords on uv set %d,  aborting execution of operation.",
          static_cast<int>(i), static_cast<int>(set)));
      return;
    }
    if (!mesh->mLines.empty()) {
      processor.reportWarning(L"split operation on edges not supported yet, aborting execution of operation.");
      return;
    }
    if (!mesh->mPoints.empty()) {
      processor.reportWarning(L"split operation on vertices not supported yet, aborting execution of operation.");
      return;
    }
  }
  double min = 0.0, max = 0.0;
  GeometryAssetProxy::getUVRange(*current.mGeometry, set, direction, &min, &max);
  if (min > max) {
    processor.reportWarning(L"splitUV operation did not find any uv coordinates, aborting execution of operation.");
    return;
  }
  const double range = max - min;
  std::unique_ptr<util::UVUnwarper> unwarper;
  double start = min, end = max;
  if (unitSpace) {
    unwarper = std::make_unique<util::UVUnwarper>(*current.mGeometry, current.mScopeSize, static_cast<uint32_t>(set),
                                                  direction);
    start = unwarper->unwarpedStart();
    end = unwarper->unwarpedEnd();
  }
  if (!run.collect(pattern, end - start, current))
    return;

  SplitCutResult cut;
  std::vector<double> positions;
  double pos = start;
  const std::size_t count = run.mRecords.size();
  for (std::size_t i = 0; i < count; ++i) {
    const double part = run.mRecords[i].mSize;
    if (!keepsPart(processor, "SplitUV", i, part, kSmallestUVPart))
      continue;
    cut.mKept.push_back(i);
    pos += part;
    if (i + 1 == count && !(end - pos > kSmallestUVPart))
      positions.push_back(max + 1.0);
    else
      positions.push_back(unwarper && unwarper->hasRanges() ? unwarper->toUV(pos) : pos);
  }
  if (positions.empty()) {
    run.restoreTracker();
    return;
  }

  if (current.mGTNode)
    cut.mTrackingOutput = std::make_unique<SplitTrackingRecord>();
  util::splitMeshesAlongUV(*current.mGeometry, current.mScopeSize, static_cast<uint32_t>(set), direction, positions,
                           range, cut.mPieces, cut.mTrackingOutput.get());
  std::shared_ptr<GTNode> splitNode;
  if (cut.mTrackingOutput)
    splitNode = createSplitRootNode(current, *cut.mTrackingOutput, std::nullopt);
  const ScopeFitter fit = [](Shape& child, std::size_t) { child.fitScopeToGeometry(false); };
  deriveSplitChildren(run, current, cut, fit, splitNode, derive);
  run.restoreTracker();
}

} // namespace splits
