//===- core/splits/SplitPieces.h - What the axis and uv splits share -----===//
//
// Both splits lay their pattern out over one length, cut the shape's
// geometry at the parts' ends and hand every non-empty piece to its part's
// successor as the geometry of a child. They differ in where the cuts lie
// and in how a child's scope follows its piece; the rest lives here.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_SPLITS_SPLITPIECES_H
#define VRD_CORE_SPLITS_SPLITPIECES_H

#include "core/splits/SplitNode.h"

#include "util/mesh/GeometryAssetProxy.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class GTNode;
class Processor;
class Shape;
struct SplitTrackingRecord;

namespace splits {

/// Laid-out parts of one split, and the tracker state the split restores.
class SplitRun {
public:
  /// Remembers the split/repeat tracker's current node.
  explicit SplitRun(Processor& processor);
  SplitRun(const SplitRun&) = delete;
  SplitRun& operator=(const SplitRun&) = delete;
  ~SplitRun();

  /// Lays \p pattern out over \p extent for \p current and collects its
  /// records. False, after the width warning, when there would be more
  /// records than maxDerivationWidth; the count is taken from the layout
  /// before a single record is built.
  bool collect(GC::SSplitNode& pattern, double extent, Shape& current);
  /// The same with \p widthWarning (a format of the count and the limit,
  /// both long long) in place of the axis split's text.
  bool collect(GC::SSplitNode& pattern, double extent, Shape& current, const char* widthWarning);
  /// Sets the tracker's current node back to the remembered one.
  void restoreTracker();

  Processor& mProcessor;
  std::vector<SplitLeafRecord> mRecords;
  std::unique_ptr<SplitTracking> mTracking;

private:
  SRTrackerNode* mSavedNode = nullptr;
  std::shared_ptr<GC::SSplitNode> mReplacement;
};

/// The pieces and the kept records of one split, for deriveSplitChildren.
struct SplitCutResult {
  /// The kernel's pieces; the one beyond the last cut is not used.
  std::vector<GeometryAssetProxyRef> mPieces;
  /// Per cut, in order, the index of its record.
  std::vector<std::size_t> mKept;
  /// The kernel's tracking output; set only while geometry is tracked.
  std::unique_ptr<SplitTrackingRecord> mTrackingOutput;
};

/// Runs the successor \p opSeq on \p child; Processor::deriveChildShape
/// when a rule splits, a recorder in the tests.
using ChildDeriver = std::function<void(Shape& child, int32_t opSeq)>;

/// Places \p child's scope around piece \p j, whose geometry it holds.
using ScopeFitter = std::function<void(Shape& child, std::size_t j)>;

/// One child per non-empty kept piece, in cut order: copied from the part's
/// shape, given its piece and scope, numbered among the derived children
/// and run through the part's successor. \p current's generator advances
/// once per kept record, an empty piece included.
void deriveSplitChildren(SplitRun& run, Shape& current, SplitCutResult& cut, const ScopeFitter& fit,
                         const std::shared_ptr<GTNode>& splitNode, const ChildDeriver& derive);

/// The subdivision node of a tracked split of \p current: its meshes are
/// \p output's tracking meshes placed by the shape's pivot and scope
/// (mirrored on \p mirrorAxis when given). Null without a tracking node.
std::shared_ptr<GTNode> createSplitRootNode(Shape& current, SplitTrackingRecord& output,
                                            std::optional<int> mirrorAxis);

/// False, after the warning "<operation>: leaf <i> has size <size>, too
/// small, ignored", for a part of at most \p limit: it is skipped.
bool keepsPart(Processor& processor, const char* operation, std::size_t i, double size, double limit);

/// Stores \p scale and \p offset as the frame of \p child's geometry,
/// detaching the proxy first when they differ from the stored ones.
void setGeometryFrame(Shape& child, const util::Vector3<double>& scale, const util::Vector3<double>& offset);

/// A printf-style text for a warning.
std::wstring formatWarning(const char* format, ...);

} // namespace splits

#endif // VRD_CORE_SPLITS_SPLITPIECES_H
