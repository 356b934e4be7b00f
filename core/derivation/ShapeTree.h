//===- core/derivation/ShapeTree.h - The shapes of one derivation ---------===//
#ifndef VRD_CORE_DERIVATION_SHAPETREE_H
#define VRD_CORE_DERIVATION_SHAPETREE_H

#include "core/derivation/ShapeRecordGroup.h"
#include "vrdx/ReportEntries.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class DerivationContext;
struct SRData;
class Shape;
class ShapeVisitor;
class CollectSelectedShapesVisitor;

namespace vrdx {
struct SRLError;
} // namespace vrdx

/// Everything the derivation of one initial shape produced: the shapes
/// (owned through the id table: entry i is the shape with id i, or null), the
/// pending and leaf lists, the occluder shapes that rules labelled, the
/// per-depth counts and the rule output of each shape. Built and changed only
/// on the thread that derives it; read-only, and readable from any thread,
/// once finishIds has run. Lists and children vectors never own.
class ShapeTree {
public:
  using ErrorList = std::vector<std::shared_ptr<vrdx::SRLError>>;
  using LabelText = std::shared_ptr<const std::wstring>;

  /// The root is a copy (not as a child) of the context's root shape; it is
  /// entered and made pending.
  explicit ShapeTree(std::shared_ptr<DerivationContext> context);
  /// The same with \p startShape as the root: the tree owns it from now on.
  ShapeTree(std::shared_ptr<DerivationContext> context, Shape* startShape);
  ShapeTree(const ShapeTree&) = delete;
  ShapeTree& operator=(const ShapeTree&) = delete;
  /// Deletes every shape of the id table once, then lets the context go.
  ~ShapeTree();

  // Building (the derivation's thread only).

  /// Gives \p shape the next id and stores it in the id table. Throws
  /// util::RuntimeErrorST "ShapeTree::setIdAndAddToMap() : ran out of ids!"
  /// when no id is left; the shape is then not entered (the caller still owns
  /// it).
  void setIdAndAddToMap(Shape* shape);
  /// Enters \p shape as a node under \p parent (null for the root): id,
  /// parent link, children entry, depth and the per-depth counts. The tree
  /// owns the shape from now on.
  void addShape(Shape* parent, Shape* shape);
  /// Makes \p shape pending and appends it to the pending list.
  void addPending(Shape* shape);
  /// Removes and answers the first pending shape; null when none is left.
  Shape* popPending();
  /// Closes the shape's tracking branch, makes it a leaf and appends it to
  /// the leaf list.
  void addLeaf(Shape* shape);
  /// Enters a copy that the rule of \p parent labelled: an id, the parent
  /// link (not a child entry, no depth count) and, for a non-empty text, its
  /// label. The tree owns the shape from now on.
  void addOccluderShape(Shape* parent, Shape* shape, const LabelText& label);
  void addOcclusionAsker(int32_t id) { mOcclusionAskers.insert(id); }
  void addReadAttribute(int32_t attributeId) { mReadAttributes.insert(attributeId); }

  // Rule output of the shape with an id; an empty value removes the entry.
  // Throws std::out_of_range for an id without a shape.
  void setErrors(int32_t id, ErrorList errors);
  void setPrintOutput(int32_t id, std::wstring text);
  void setBoolReports(int32_t id, vrdx::BoolReportEntries entries);
  void setFloatReports(int32_t id, vrdx::FloatReportEntries entries);
  void setStringReports(int32_t id, vrdx::StringReportEntries entries);
  void setSRData(int32_t id, std::shared_ptr<SRData> data);
  /// Removes the shape's errors, print text, reports and split/repeat data
  /// (labels, read attributes and occlusion askers stay). An id without
  /// records changes nothing.
  void clearRecords(int32_t id);

  /// Deletes the occluder shapes labelled by the shape with \p id (with their
  /// labels and id-table slots) and drops \p id from the occlusion askers.
  void removeOccluderShapesOf(int32_t id);
  /// Takes a shape that never got derived out of the tree: out of its
  /// parent's children and the id table (its id is not given again), then
  /// deletes it. The per-depth counts stay.
  void deleteShape(Shape* shape);
  /// Deletes the given shapes (all descendants of shapes that are derived
  /// again) with their records and the occluder shapes they labelled. Their
  /// ids are never given again; the number of depth levels and the maximum
  /// width stay. Surviving leaves keep the order in which they became leaves.
  void removeShapes(const std::vector<Shape*>& shapes);

  // Walks of a tree nobody changes.

  /// Root first, then level by level, each level in children order.
  void visitBreadthFirst(ShapeVisitor& visitor) const;
  /// Pre-order: a shape before its descendants, a whole subtree before the
  /// next sibling. Iterative, so any derivation depth is safe.
  void visitDepthFirst(ShapeVisitor& visitor) const;
  /// The leaf list, in the order the shapes became leaves.
  void visitLeaves(ShapeVisitor& visitor) const;
  /// The shapes with the given ids in list order into \p target (repeats
  /// included, id 0 skipped); the visitor's target is reset to null at the
  /// end. Throws util::RuntimeErrorST "ShapeTree::visitSelectedShapes :
  /// illegal id <id>" for a negative, too large or removed id: what was
  /// collected stays in \p target and the visitor's target stays set.
  void visitSelectedShapes(const std::vector<int32_t>& ids, CollectSelectedShapesVisitor& visitor,
                           std::vector<const Shape*>& target) const;

  // Records by shape id. Ids without an entry (0, negative, beyond the table)
  // answer one process-wide empty value. References stay valid while the tree
  // lives and neither finishIds nor a re-derivation runs.
  const ErrorList& getErrors(int32_t id) const;
  const std::wstring& getPrintOutput(int32_t id) const;
  const vrdx::BoolReportEntries& getBoolReports(int32_t id) const;
  const vrdx::FloatReportEntries& getFloatReports(int32_t id) const;
  const vrdx::StringReportEntries& getStringReports(int32_t id) const;
  /// Null when the shape has none.
  std::shared_ptr<SRData> getSRData(int32_t id) const;

  /// Clears \p names, then appends the names of the attributes the rules
  /// read, closed over the context's dependency table, in ascending id order:
  /// only names the rule class declares, with dynamic import counts removed
  /// when the rule class records dependencies. Throws util::RuntimeErrorST
  /// "id not found" for an id without a name; \p names keeps what was found.
  void getReadAttributeNames(std::vector<std::wstring>& names) const;
  /// Drops every occlusion asker that has an ancestor among the askers.
  void keepTopmostOcclusionAskers();
  /// Renumbers every shape breadth first from the root (root 1, occluder
  /// shapes after all tree nodes, no gaps), re-keys the id sets and labels,
  /// and numbers the rule owners: shapes whose owners have equal import
  /// prefixes share an index, indices ascend with the prefix text, and a
  /// shape without an owner gets 0. A tree whose shapes were all entered in
  /// breadth-first order (as the derivation enters them) already has those
  /// ids: its ids, sets, labels and table stay as they are.
  void finishIds();
  /// Tests only: finishIds by the full walk, whatever order the shapes were
  /// entered in.
  void finishIdsByWalkForTesting() { renumberBreadthFirst(); }
  /// Replaces every id of \p ids by the current id of the shape the id table
  /// holds under it.
  void remapIdSet(std::set<int32_t>& ids) const;

  // Reading the tree.
  Shape* getRoot() const { return mRoot; }
  const std::vector<Shape*>& getIdTable() const { return mIdTable; }
  const std::deque<Shape*>& getPendingShapes() const { return mPending; }
  const std::vector<Shape*>& getLeaves() const { return mLeaves; }
  const std::vector<Shape*>& getOccluderShapes() const { return mOccluderShapes; }
  const std::unordered_map<uint32_t, LabelText>& getLabels() const { return mLabels; }
  const std::set<int32_t>& getOcclusionAskers() const { return mOcclusionAskers; }
  const std::vector<uint32_t>& getShapesPerDepth() const { return mShapesPerDepth; }
  uint32_t getMaxWidth() const { return mMaxWidth; }
  int32_t getNextId() const { return mNextId; }
  const std::unordered_set<int32_t>& getReadAttributes() const { return mReadAttributes; }
  const std::shared_ptr<DerivationContext>& getDerivationContext() const { return mContext; }
  const ShapeRecordGroup<ErrorList>& getErrorGroup() const { return mErrors; }
  const ShapeRecordGroup<std::wstring>& getPrintGroup() const { return mPrintOutput; }
  const ShapeRecordGroup<vrdx::BoolReportEntries>& getBoolReportGroup() const { return mBoolReports; }
  const ShapeRecordGroup<vrdx::FloatReportEntries>& getFloatReportGroup() const { return mFloatReports; }
  const ShapeRecordGroup<vrdx::StringReportEntries>& getStringReportGroup() const { return mStringReports; }
  const ShapeRecordGroup<std::shared_ptr<SRData>>& getSRDataGroup() const { return mSRData; }

  /// The box the host's export holds for \p shape: every stored vertex of
  /// its geometry placed by the initial shape's origin, the pivot, the scope
  /// and the geometry's scope transform, as minimum x, y, z and maximum x,
  /// y, z, each minus \p referencePoint (three values). Without vertices the
  /// minimum is +DBL_MAX and the maximum -DBL_MAX before the subtraction.
  void computeExportBoundingBox(const Shape& shape, const double* referencePoint, double box[6]) const;

  /// Hands every shape of the id table (with null slots) to the caller, who
  /// deletes them on any thread in any order; the tree is then empty and fit
  /// only for destruction. Lets a large tree be released by several threads.
  std::vector<Shape*> takeShapes();

  /// Tests only: the id the next entered shape would get.
  void setNextIdForTesting(int32_t id) {
    mNextId = id;
    mEnteredBreadthFirst = false;
  }

private:
  /// The shape with \p id; throws std::out_of_range when there is none.
  Shape* shapeWithId(int32_t id) const;
  /// setIdAndAddToMap without ending the breadth-first entry order.
  void enterWithNextId(Shape* shape);
  /// finishIds' walk: new ids, re-keyed sets and labels, a new table, and
  /// the rule-owner numbers in the walk's order.
  void renumberBreadthFirst();
  /// finishIds of a tree entered breadth first: only the rule-owner numbers,
  /// met in id order.
  void numberRuleOwnersInIdOrder();

  int32_t mNextId = 1;
  /// The id of the parent of the last shape addShape entered.
  int32_t mLastParentId = 0;
  /// True while the tree holds exactly what addShape entered: the root
  /// first, then every shape with the next id under a parent whose id is not
  /// below the previous shape's parent. Children then follow their parents
  /// level by level, in children order, so the ids are already the
  /// breadth-first ones. Every other change to the table ends it for good,
  /// and so does removeShapes, the one change that comes with the callers'
  /// own cuts of children lists.
  bool mEnteredBreadthFirst = true;
  Shape* mRoot = nullptr;
  std::deque<Shape*> mPending;
  std::vector<Shape*> mLeaves;
  std::vector<Shape*> mOccluderShapes;
  std::unordered_map<uint32_t, LabelText> mLabels;
  std::vector<Shape*> mIdTable;
  std::set<int32_t> mOcclusionAskers;
  std::vector<uint32_t> mShapesPerDepth;
  uint32_t mMaxWidth = 0;
  ShapeRecordGroup<ErrorList> mErrors;
  ShapeRecordGroup<std::wstring> mPrintOutput;
  ShapeRecordGroup<vrdx::BoolReportEntries> mBoolReports;
  ShapeRecordGroup<vrdx::FloatReportEntries> mFloatReports;
  ShapeRecordGroup<vrdx::StringReportEntries> mStringReports;
  ShapeRecordGroup<std::shared_ptr<SRData>> mSRData;
  std::unordered_set<int32_t> mReadAttributes;
  std::shared_ptr<DerivationContext> mContext;
};

#endif // VRD_CORE_DERIVATION_SHAPETREE_H
