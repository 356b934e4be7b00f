//===- core/splits/AxisSplit.cpp - split along a scope axis ---------------===//
//
// The pattern is laid out over |size| along the axis; a mirrored scope
// (negative size) is cut as if it were not and its children's frames are
// mirrored back. The last cut is moved beyond the geometry when the parts
// reach its end within the welding tolerance, so that rounding leaves no
// sliver behind.
//
//===----------------------------------------------------------------------===//
#include "core/splits/AxisSplit.h"

#include "core/processor/Processor.h"
#include "core/shapes/Shape.h"
#include "core/splits/SplitPieces.h"

#include "util/cutting/MeshSplits.h"
#include "util/cutting/SplitTrackingRecord.h"

#include <cmath>
#include <optional>

namespace splits {

namespace {

/// Parts this short are not cut off: the kernel welds vertices closer.
constexpr double kSmallestAxisPart = 8e-4;

/// Sizes at most this count as zero when the stored frame is derived.
constexpr double kDegenerateSize = 1e-25;

} // namespace

void splitXYZ(Processor& processor, int axis, bool adjust, GC::SSplitNode& pattern) {
  splitXYZ(processor, axis, adjust, pattern,
           [&processor](Shape& child, int32_t opSeq) { processor.deriveChildShape(child, opSeq); });
}

void splitXYZ(Processor& processor, int axis, bool adjust, GC::SSplitNode& pattern, const ChildDeriver& derive) {
  SplitRun run(processor);
  Shape& current = *processor.mShapeStack.top(true);
  if (current.isGeometryEmpty())
    return;
  const double size = current.mScopeSize[axis];
  const bool mirrored = size < 0.0;
  const double extent = std::abs(size);
  if (!run.collect(pattern, extent, current))
    return;

  SplitCutResult cut;
  std::vector<double> positions;
  double sum = 0.0;
  const std::size_t count = run.mRecords.size();
  for (std::size_t i = 0; i < count; ++i) {
    const double part = run.mRecords[i].mSize;
    if (!keepsPart(processor, "SplitXYZ", i, part, kSmallestAxisPart))
      continue;
    cut.mKept.push_back(i);
    sum += part;
    positions.push_back(i + 1 == count && !(extent - sum > kSmallestAxisPart) ? extent + 1.0 : sum);
  }
  if (positions.empty()) {
    run.restoreTracker();
    return;
  }

  util::Vector3<double> frame = current.mScopeSize;
  if (mirrored)
    frame[axis] = -frame[axis];
  if (current.mGTNode)
    cut.mTrackingOutput = std::make_unique<SplitTrackingRecord>();
  util::splitMeshesAlongAxis(*current.mGeometry, frame, axis, positions, cut.mPieces, cut.mTrackingOutput.get());
  std::shared_ptr<GTNode> splitNode;
  if (cut.mTrackingOutput)
    splitNode = createSplitRootNode(current, *cut.mTrackingOutput, mirrored ? std::optional<int>(axis) : std::nullopt);

  const ScopeFitter fit = [&](Shape& child, std::size_t j) {
    const util::BoundingBox box = child.mGeometry->getBoundingBox();
    util::Vector3<double> min(box[0], box[1], box[2]);
    util::Vector3<double> ext(box[3] - box[0], box[4] - box[1], box[5] - box[2]);
    if (adjust) {
      if (mirrored) {
        min[axis] = -min[axis];
        ext[axis] = -ext[axis];
      }
      child.translateScopeLocal(min);
      child.mScopeSize = ext;
      setGeometryFrame(child, util::Vector3<double>(1.0, 1.0, 1.0), util::Vector3<double>(0.0, 0.0, 0.0));
      return;
    }
    const double start = j == 0 ? 0.0 : positions[j - 1];
    const double end = j + 1 == positions.size() ? extent : positions[j];
    const double sign = mirrored ? -1.0 : 1.0;
    child.mScopeSize[axis] = sign * (end - start);
    util::Vector3<double> move(0.0, 0.0, 0.0);
    move[axis] = sign * start;
    child.translateScopeLocal(move);
    min[axis] -= start;
    util::Vector3<double> scale, offset;
    for (int k = 0; k < 3; ++k) {
      const double s = k == axis ? std::abs(child.mScopeSize[k]) : child.mScopeSize[k];
      const bool usable = std::abs(s) > kDegenerateSize;
      offset[k] = usable ? min[k] / s : 0.0;
      scale[k] = usable ? ext[k] / s : 1.0;
    }
    setGeometryFrame(child, scale, offset);
  };
  deriveSplitChildren(run, current, cut, fit, splitNode, derive);
  run.restoreTracker();
}

} // namespace splits
