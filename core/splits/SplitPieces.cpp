//===- core/splits/SplitPieces.cpp - What the axis and uv splits share ---===//
#include "core/splits/SplitPieces.h"

#include "core/derivation/DerivationContext.h"
#include "core/processor/Processor.h"
#include "core/processor/SRTracker.h"
#include "core/shapes/Shape.h"
#include "core/tracking/GTNSubdivision.h"
#include "core/tracking/GTNode.h"
#include "core/tracking/MeshTracker.h"

#include "util/GeometryUtils.h"
#include "util/cutting/SplitTrackingRecord.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace splits {

// Shared steps of a split run in a fixed order. SplitRun::collect lays the pattern out and fills
// the records, the caller drops short parts through keepsPart and cuts the geometry, and
// deriveSplitChildren turns the kept pieces into child shapes. When geometry is tracked,
// createSplitRootNode comes between the cut and the children, which hang their own nodes under its
// result. SplitRun carries the records and the tracker state between these steps, and the caller
// ends with restoreTracker.
std::wstring formatWarning(const char* format, ...) {
  char text[512];
  va_list arguments;
  va_start(arguments, format);
  const int n = std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  if (n < 0)
    return std::wstring();
  // vsnprintf answers the full length even when it had to cut the text, so the copy is capped: a
  // text of 600 characters yields its first 511.
  return std::wstring(text, text + std::min<std::size_t>(static_cast<std::size_t>(n), sizeof text - 1));
}

void setGeometryFrame(Shape& child, const util::Vector3<double>& scale, const util::Vector3<double>& offset) {
  if (child.mGeometry->mFrameScale == scale && child.mGeometry->mFrameOffset == offset)
    return;
  // Must come before the writes, so that other holders of the same proxy keep their old frame.
  GeometryAssetProxy::detach(child.mGeometry);
  child.mGeometry->mFrameScale = scale;
  child.mGeometry->mFrameOffset = offset;
}

bool keepsPart(Processor& processor, const char* operation, std::size_t i, double size, double limit) {
  // A size equal to the limit is dropped, and so is NaN, since the comparison is then false.
  if (size > limit)
    return true;
  processor.reportWarning(
      formatWarning("%s: leaf %d has size %f, too small, ignored", operation, static_cast<int>(i), size));
  return false;
}

SplitRun::SplitRun(Processor& processor) : mProcessor(processor) {
  if (SRTracker* tracker = processor.mSRTracker.get())
    mSavedNode = tracker->mCurrent;
}

// Does not restore the tracker; the caller has to call restoreTracker once its children are
// derived.
SplitRun::~SplitRun() = default;

void SplitRun::restoreTracker() {
  if (SRTracker* tracker = mProcessor.mSRTracker.get())
    tracker->mCurrent = mSavedNode;
}

bool SplitRun::collect(GC::SSplitNode& pattern, double extent, Shape& current) {
  return collect(pattern, extent, current,
                 "Split results in more shapes (%lld) than maximum derivation width (%lld), aborting operation!");
}

bool SplitRun::collect(GC::SSplitNode& pattern, double extent, Shape& current, const char* widthWarning) {
  // The member keeps a rewritten copy alive as long as the run; from here on only root may be
  // read, since it names whichever tree was really laid out.
  mReplacement = GC::layoutSplitPattern(mProcessor, pattern, extent);
  GC::SSplitNode& root = mReplacement ? *mReplacement : pattern;
  const int64_t width = mProcessor.mDerivationContext ? mProcessor.mDerivationContext->mSettings.maxDerivationWidth
                                                      : int64_t{100000};
  // A repeat of tiny parts over a long extent would build millions of
  // records only to refuse them: the layout's own count decides first.
  const int64_t count = root.countRecords();
  // A count equal to the width still passes. On refusal mRecords stays untouched.
  if (count > width) {
    mProcessor.reportWarning(
        formatWarning(widthWarning, static_cast<long long>(count), static_cast<long long>(width)));
    return false;
  }
  if (SRTracker* tracker = mProcessor.mSRTracker.get()) {
    mTracking = std::make_unique<SplitTracking>();
    mTracking->mProcessor = &mProcessor;
    mTracking->mTracker = tracker;
    mTracking->mCurrentShape = &current;
  }
  // Appends to mRecords, so a run is good for one successful collect.
  root.collectLeaves(mRecords, mTracking.get());
  return true;
}

void deriveSplitChildren(SplitRun& run, Shape& current, SplitCutResult& cut, const ScopeFitter& fit,
                         const std::shared_ptr<GTNode>& splitNode, const ChildDeriver& derive) {
  const std::size_t used = cut.mKept.size();
  int32_t total = 0;
  // Counted ahead of the main loop because the first child's successor already needs the final
  // total. With pieces full, empty, full the total is 2 and the children get indices 0 and 1.
  for (std::size_t j = 0; j < used && j < cut.mPieces.size(); ++j) {
    const GeometryAssetProxyRef& piece = cut.mPieces[j];
    bool holds = false;
    if (piece)
      for (const util::Mesh* mesh : piece->mMeshes)
        holds = holds || (mesh != nullptr && !mesh->isEmpty());
    total += holds ? 1 : 0;
  }

  SRTracker* const tracker = run.mProcessor.mSRTracker.get();
  int32_t index = 0;
  for (std::size_t j = 0; j < used; ++j) {
    // j counts cuts and r counts records. If record 1 of three was too small, mKept is {0, 2} and
    // cut 1 belongs to record 2.
    const std::size_t r = cut.mKept[j];
    std::unique_ptr<Shape> child;
    // Made before the piece is checked, so an empty piece still uses up its random seed and later
    // siblings keep theirs.
    if (run.mTracking) {
      child = std::make_unique<Shape>(*run.mTracking->mShapes[r], false);
      child->mRandom.seed(current.mRandom.childSeed());
    } else {
      child = std::make_unique<Shape>(current, true);
    }
    if (j >= cut.mPieces.size() || !cut.mPieces[j])
      continue;
    child->setGeometryProxy(cut.mPieces[j]);
    if (child->isGeometryEmpty())
      continue;
    fit(*child, j);
    child->mSplitIndex = index++;
    child->mSplitTotal = total;
    // Set just before the successor runs, so that it works under its own part's node.
    if (run.mTracking && tracker)
      tracker->mCurrent = run.mTracking->mTrackerNodes[r];
    if (splitNode && cut.mTrackingOutput && j < cut.mTrackingOutput->mSlabs.size())
      GTNode::createForShape(splitNode, *child, MeshTrackerPtr(new MeshTracker(cut.mTrackingOutput->mSlabs[j])));
    derive(*child, run.mRecords[r].mOpSeq);
  }
}

std::shared_ptr<GTNode> createSplitRootNode(Shape& current, SplitTrackingRecord& output,
                                            std::optional<int> mirrorAxis) {
  util::Matrix<double> placement = current.getPivotMatrix();
  util::translateMatrix4(placement, current.mScopePosition);
  util::rotateMatrix4XYZ(placement, current.mScopeRotation);
  if (mirrorAxis) {
    util::Matrix<double> mirror;
    mirror.at(static_cast<std::size_t>(*mirrorAxis), static_cast<std::size_t>(*mirrorAxis)) = -1.0;
    util::multiplyMatrix4InPlace(placement, mirror);
  }
  MeshTrackerPtr tracker = current.mGTNode ? current.mGTNode->mMeshTracker : MeshTrackerPtr();
  const bool tracksVertices = tracker && tracker->hasComponentTrackers();
  const util::Matrix<double> identity;
  const std::vector<util::Mesh*>& sources = current.mGeometry->mMeshes;
  std::vector<util::Mesh*> meshes;
  meshes.reserve(output.mSources.size());
  for (std::size_t i = 0; i < output.mSources.size(); ++i) {
    // An output mesh without a source at its index gets an empty name.
    const std::string name = i < sources.size() && sources[i] != nullptr ? sources[i]->mName : std::string();
    std::unique_ptr<util::Mesh> mesh = output.mSources[i].toMesh(name);
    mesh->transform(placement);
    if (tracksVertices) {
      MeshTracker::updateMesh(tracker, i, *mesh);
      // The mesh has already been moved by placement, hence the identity here.
      MeshTracker::transformMeshVertices(tracker, i, *mesh, identity);
      MeshTracker::recordEdgeSplits(tracker, i, *mesh, output.mSources[i].mEdgeSplits);
    }
    meshes.push_back(mesh.release());
  }
  GeometryAssetProxyRef root(new GeometryAssetProxy("split root", meshes));
  if (!current.mGTNode)
    return nullptr;
  if (tracker)
    current.mGTNode->mMeshTracker = tracker;
  current.updateTrackedVertices();
  auto node = std::make_shared<GTNSubdivision>(current.mGTNode->mMeshTracker, std::move(root), current.mMaterial, false);
  current.mGTNode->mChildren.push_back(node);
  return node;
}

} // namespace splits
